/*
 * The shelf list that the search window shows in place of the results. A ShelfViewState held by
 * the client records the window it belongs to, whether the shelf is showing, the books last read
 * from the shelf file and the image list of row pictures. State() starts the shelf hidden and
 * empty whenever the search window's handle changes. ShowShelf and RefreshShelfView go through
 * FillShelf, which rereads the file and rebuilds the rows and pictures in the file's order. The
 * selection handlers map a row back to its book through ShownShelf, so they rely on row i being
 * books[i]. FollowBook fetches a book's page and cover, then updates or adds its shelf entry and
 * refills the list.
 */
#include "catalogue/shelf_view.h"

#include <algorithm>

#include "catalogue/book_page.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "platform/win/controls.h"
#include "platform/win/dialogs.h"
#include "player/artwork.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "state/audio_cache.h"
#include "state/program_exit.h"
#include "state/settings.h"

// What the window's shelf list shows, and its pictures; made with the first shelf
// shown, the pictures freed with the client or the next fill.
struct ShelfViewState {
    // The state owns the image list, so it is destroyed when the client drops the state; FillShelf
    // swaps in a new one on each fill.
    ~ShelfViewState() {
        if (covers) win::ImageList_Destroy(covers);
    }
    win::HWND window = nullptr;  // the search window the state is of
    // Set by ShowShelf; ShelfShown also requires that `window` still matches the current search
    // window.
    bool shown = false;
    // The same order as the list's rows: row i is books[i].
    std::vector<ShelfBook> books;
    // Null until the first fill, then one picture per book, with the picture's index equal to its
    // row.
    win::HIMAGELIST covers = nullptr;
};

namespace {

// Wide enough for "第120集 / 共1200集 · 01:02:03" (pixels).
constexpr int kShelfPlaceColumnWidth = 190;

ShelfViewState& State(CatalogueClient& client) {
    if (!client.shelfView) client.shelfView = std::make_shared<ShelfViewState>();
    SearchWindow* window = client.searchWindow.get();
    // A window made afresh starts with the results.
    if (window && client.shelfView->window != window->Handle()) {
        // When the window has changed, the shelf starts hidden and the old books are dropped. The
        // pictures stay until the next fill replaces them.
        client.shelfView->window = window->Handle();
        client.shelfView->shown = false;
        client.shelfView->books.clear();
    }
    return *client.shelfView;
}

win::HWND ShelfList(const SearchWindow& window) {
    return win::GetDlgItem(window.Handle(), kShelfListId);
}

// The picture of a row: the book's cover when one is kept, else its badge.
win::HICON RowPicture(const ShelfBook& book) {
    // A missing or empty cover file, or bytes that CreateIconFromResourceEx cannot turn into an
    // icon, fall back to the badge.
    std::optional<std::string> bytes =
        fs::ReadWholeFile(CachePath(ShelfCoverFile(book.id)), kMaxShelfCoverBytes);
    win::HICON icon = nullptr;
    if (bytes && !bytes->empty())
        icon = win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(bytes->data()),
                                             static_cast<win::DWORD>(bytes->size()), 1,
                                             0x00030000, kShelfCoverWidth, kShelfCoverHeight, 0);
    if (icon) return icon;
    // A finished book gets the finished badge and any other book the ongoing one, both at the
    // cover size.
    const std::string badge =
        ArtworkBytes(book.finished ? "badge_finished.png" : "badge_ongoing.png");
    // The caller owns the returned icon; FillShelf destroys it once it has been added to the image
    // list.
    return win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(badge.data()),
                                         static_cast<win::DWORD>(badge.size()), 1, 0x00030000,
                                         kShelfCoverWidth, kShelfCoverHeight, 0);
}

// "12:30" or "1:02:03".
std::string Clock(std::int64_t ms) {
    // Truncated to whole seconds: 59999 ms is 59 s, which shows as "00:59".
    const std::int64_t seconds = ms / 1000;
    char text[32];
    // An hour or more shows unpadded hours: 3723000 ms is 3723 s, giving "1:02:03". Below an hour
    // both fields are two digits: 750000 ms is 750 s, giving "12:30".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld",
                      static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

void FillShelf(CatalogueClient& client, SearchWindow& window) {
    ShelfViewState& state = State(client);
    const win::HWND list = ShelfList(window);
    // The id column hidden, the place's text whole, the title taking the rest.
    win::ListView_SetColumnWidth(list, kShelfIdColumn, 0);
    win::ListView_SetColumnWidth(list, kShelfPlaceColumn, kShelfPlaceColumnWidth);
    win::ListView_SetColumnWidth(list, kShelfTitleColumn, win::LVSCW_AUTOSIZE_USEHEADER);
    // The shelf file is reread on every fill, so titles, counts and places are current and the
    // rows follow the file's order.
    state.books = ReadShelf();
    win::ListView_DeleteAllItems(list);
    // One initial slot per book; 32-bit colour keeps the covers' alpha.
    const win::HIMAGELIST covers = win::ImageList_Create(
        kShelfCoverWidth, kShelfCoverHeight, win::ILC_COLOR32, static_cast<int>(state.books.size()), 0);
    RowFill rows(list);
    // The audio cache folder is listed once for all the rows; a book with chapters there gets the
    // "↓ " mark.
    const AudioCacheListing onDisk(AudioCacheFolder());
    for (const ShelfBook& book : state.books) {
        // ImageList_AddIcon copies the icon, so it can be destroyed right away. Pictures are added
        // in book order, so picture i goes with row i.
        const win::HICON icon = RowPicture(book);
        const int picture = win::ImageList_AddIcon(covers, icon);
        win::DestroyIcon(icon);
        // The row's cells are the hidden id, the title text and the place from the saved progress.
        rows.Add({book.id, ShelfTitleText(book, onDisk.Of(book.id).chapters),
                  ShelfPlaceText(book, ReadBookPlace(book.id))});
        (void)picture;
    }
    // All rows are flushed before the pictures are assigned to row indices below.
    rows.Flush();
    // The state owns the pictures: the last fill's go, whether they were this list's or
    // that of a search window since closed.
    win::ListView_SetImageList(list, covers, win::LVSIL_SMALL);
    if (state.covers && state.covers != covers) win::ImageList_Destroy(state.covers);
    state.covers = covers;
    // Row i shows picture i: every row has one (a cover or a badge).
    for (int row = 0; row < static_cast<int>(state.books.size()); ++row)
        SetCellPicture(list, row, kShelfTitleColumn, row);
}

}  // namespace

// Example: title "书名" with 3 new chapters and 5 chapters on disk gives "+3  ↓ 书名". An empty title
// falls back to the id.
std::string ShelfTitleText(const ShelfBook& book, std::int32_t chaptersOnDisk) {
    const std::string title = (chaptersOnDisk > 0 ? "↓ " : "") +
                              OneLineTitle(book.title.empty() ? book.id : book.title);
    // The mark first, where a title cut short by the column cannot hide it.
    return book.newChapters > 0 ? "+" + std::to_string(book.newChapters) + "  " + title : title;
}

// Example: 120 known chapters and a place at chapterIndex 11, 750000 ms gives "第12集 / 共120集 ·
// 12:30".
std::string ShelfPlaceText(const ShelfBook& book, const std::optional<BookPlace>& place) {
    const std::string total = "共" + std::to_string(book.knownChapters) + "集";
    // Only a book never listened to and with no saved place reads, for example, "未收听 / 共120集".
    if (book.lastListened == 0 && !place) return "未收听 / " + total;
    // A book listened to but with no saved place shows chapter 1 at "00:00".
    const std::int32_t chapter = place ? place->chapterIndex + 1 : 1;
    return "第" + std::to_string(chapter) + "集 / " + total + " · " +
           Clock(place ? place->positionMs : 0);
}

// The flag is recorded before the fill. Showing the shelf always refills it; hiding it only swaps
// the lists and keeps the books.
void ShowShelf(CatalogueClient& client, bool shown) {
    SearchWindow* window = client.searchWindow.get();
    if (!window) return;
    ShelfViewState& state = State(client);
    state.shown = shown;
    if (shown) FillShelf(client, *window);
    // The two lists share one place, and exactly one of them is visible.
    win::ShowWindow(window->bookList, shown ? win::SW_HIDE : win::SW_SHOW);
    win::ShowWindow(ShelfList(*window), shown ? win::SW_SHOW : win::SW_HIDE);
}

// A state left over from a closed window counts as hidden, even before State() resets it.
bool ShelfShown(const CatalogueClient& client) {
    const SearchWindow* window = client.searchWindow.get();
    return window && client.shelfView && client.shelfView->window == window->Handle() &&
           client.shelfView->shown;
}

void RefreshShelfView(CatalogueClient& client) {
    if (ShelfShown(client)) FillShelf(client, *client.searchWindow);
}

// An empty static vector while the shelf is hidden, so callers need only check the row against its
// size.
const std::vector<ShelfBook>& ShownShelf(const CatalogueClient& client) {
    static const std::vector<ShelfBook> none;
    return ShelfShown(client) ? client.shelfView->books : none;
}

void OpenShelfBook(CatalogueClient& client, const std::string& bookId) {
    const std::optional<ShelfBook> shelved = FindShelfBook(bookId);
    // A book no longer on the shelf, or a client without a session, does nothing.
    if (!shelved || !client.session) return;
    PlayerSession& player = client.Player();
    // "albumid" holds the open book's id; only a different book is opened through the site.
    if (bookId != ReadSetting("albumid")) {
        // The site base is filled on demand when nothing has read it yet.
        if (client.siteBase.empty()) ReadSiteBase(client);
        const BookEntry book{shelved->id, shelved->title, shelved->author, shelved->narrator};
        OpenBook(client, book, client.siteBase + "/", -1);
        // The page did not come, or another book was opened meanwhile.
        if (ReadSetting("albumid") != bookId) return;
    }
    // The open book plays on from where it is; nothing happens when play is already requested.
    if (!player.playRequested) PlayPressed(player);
}

void OpenSelectedShelfBook(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!window || !ShelfShown(client)) return;
    const int row = SelectedRow(ShelfList(*window));
    const std::vector<ShelfBook>& books = ShownShelf(client);
    // -1, meaning no selection, and a row beyond the shown books are both rejected.
    if (row < 0 || row >= static_cast<int>(books.size())) return;
    const std::string id = books[row].id;
    OpenShelfBook(client, id);
}

void RemoveSelectedShelfBook(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!window || !ShelfShown(client)) return;
    const win::HWND list = ShelfList(*window);
    const int row = SelectedRow(list);
    const std::vector<ShelfBook>& books = ShownShelf(client);
    if (row < 0 || row >= static_cast<int>(books.size())) return;
    // The id is copied because the FillShelf below replaces the vector that `books` refers to.
    const std::string id = books[row].id;
    RemoveFromShelf(id);
    // The cached cover goes with the entry; following the book again fetches a new one.
    fs::RemoveFile(CachePath(ShelfCoverFile(id)));
    FillShelf(client, *window);
    // The row that took its place is the current one, so Delete can go on down the list.
    const int rows = static_cast<int>(ShownShelf(client).size());
    if (rows > 0) {
        // Example: removing row 4 of 5 leaves 4 rows, and min(4, 3) selects row 3, the new last
        // row. Removing row 1 of 5 selects row 1, the book that moved up.
        const int next = std::min(row, rows - 1);
        win::ListView_SetItemState(list, next, win::LVIS_FOCUSED | win::LVIS_SELECTED,
                                   win::LVIS_FOCUSED | win::LVIS_SELECTED);
    }
}

void FollowSelectedBook(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!window) return;
    const int row = window->SelectedBookRow();
    // At() gives null for a row without a book.
    if (row < 0 || !window->Books().At(row)) return;
    const BookEntry book = *window->Books().At(row);
    FollowBook(client, book);
}

void FollowBook(CatalogueClient& client, const BookEntry& book) {
    // A book without an id cannot be followed.
    if (book.id.empty()) return;
    if (client.siteBase.empty()) ReadSiteBase(client);
    // The window may close during the requests, so every use after them is guarded by
    // SearchWindowStillOpen.
    const SearchWindowRef window(client);
    const std::string bookAddress = book.PageAddress(client.siteBase);
    // Held in an optional so the busy status ends before the outcome goes to the status line.
    std::optional<BusyStatus> busy;
    busy.emplace(window, "正在加入书架 " + book.title + "…");
    web::RequestFailure failure;
    const BookPage page = ReadBookPage(FetchPage(bookAddress, client.siteBase + "/", &failure));
    // If the program is closing, nothing is stored or shown.
    if (ProgramEnding()) return;
    // A failed page leaves the shelf as it was, and the reason shows only while the window is
    // open.
    if (failure) {
        busy.reset();
        if (SearchWindowStillOpen(window))
            window->ShowStatus(FailureText(client.siteBase, failure));
        return;
    }
    // The cover for the shelf's row; a book without one shows its badge.
    if (!page.coverAddress.empty()) {
        // The book page is sent as the referer and the longer cover deadline applies.
        // KeepShelfCover receives whatever bytes arrive, possibly none.
        const std::string cover = FetchBytes(page.coverAddress, bookAddress, web::kCoverDeadline);
        if (ProgramEnding()) return;
        KeepShelfCover(book.id, cover);
    }
    if (std::optional<ShelfBook> kept = FindShelfBook(book.id)) {
        // Its count stays: chapters beyond it are the watch's to find and announce.
        kept->followed = true;
        // Only the publication state is refreshed from the page.
        kept->finished = page.finished;
        UpdateShelfBook(*kept);
    } else {
        // A new entry goes first on the shelf with the page's stated chapter count, never listened
        // to and with no new chapters.
        PutBookFirst({.id = book.id,
                      .title = book.title,
                      .author = book.author,
                      .narrator = book.narrator,
                      .finished = page.finished,
                      .followed = true,
                      .knownChapters = page.statedCount,
                      .lastListened = 0,
                      .newChapters = 0});
    }
    busy.reset();
    // If the window has closed, the shelf is still updated but nothing is shown.
    if (!SearchWindowStillOpen(window)) return;
    window->ShowStatus("已加入书架：" + OneLineTitle(book.title));
    window->ShowHint(kStatusLinger);
    // The list is refilled only when the shelf is the visible one.
    RefreshShelfView(client);
}

void ShowNewChaptersInSearchWindow(CatalogueClient& client, const std::string& bookId,
                                   const std::vector<ChapterEntry>& chapters, int listed) {
    SearchWindow* window = client.searchWindow.get();
    // Only while that book is open and no chapter list is still loading into the window.
    if (!window || client.chapterListLoading || ReadSetting("albumid") != bookId) return;
    // The window must show exactly the list the watch extended. For example, with 120 listed rows,
    // 3 new chapters become rows 121 to 123; any other count leaves the list alone.
    if (window->Chapters().Count() != listed) return;
    for (const ChapterEntry& chapter : chapters) window->AddChapter(chapter);
}
