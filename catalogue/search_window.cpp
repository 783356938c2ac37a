#include "catalogue/search_window.h"

#include <optional>

#include "catalogue/busy_cursor.h"
#include "catalogue/search_cache.h"
#include "catalogue/window_placement.h"
#include "platform/fs/files.h"
#include "platform/win/compositor.h"
#include "platform/win/controls.h"
#include "platform/win/dialogs.h"
#include "platform/win/input.h"
#include "platform/win/keyboard.h"
#include "platform/win/menus.h"
#include "platform/win/screen.h"
#include "platform/win/timers.h"
#include "player/artwork.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "state/settings.h"

namespace {

// With a compositor and the setting "translucent" = "1", the window is see-through to
// this degree (of 255); otherwise it is opaque, so the lists stay legible.
constexpr int kWindowAlpha = 200;

// Column widths in pixels; the id and address columns are hidden. The title column
// takes the room the window's width gives the list.
constexpr int kBookColumnWidths[] = {0, 170, 60, 60};
constexpr int kChapterColumnWidths[] = {290, 0};

// The pictures of a cell, as the record's lists show them (pixels).
constexpr int kCellPictureSize = 14;

// The timer that brings the hint back after a status.
constexpr win::UINT_PTR kHintTimer = 1;

void SetColumnWidths(win::HWND list, const int* widths, int count, int stretchedColumn) {
    for (int column = 0; column < count; ++column)
        win::ListView_SetColumnWidth(list, column, widths[column]);
    win::ListView_SetColumnWidth(list, stretchedColumn, win::LVSCW_AUTOSIZE_USEHEADER);
}

// An image list of the artwork pictures `fileNames`, in order.
win::HIMAGELIST PictureList(std::initializer_list<std::string_view> fileNames) {
    const win::HIMAGELIST list =
        win::ImageList_Create(kCellPictureSize, kCellPictureSize, win::ILC_COLOR32,
                              static_cast<int>(fileNames.size()), 0);
    for (std::string_view fileName : fileNames) {
        const std::string bytes = ArtworkBytes(fileName);
        const win::HICON icon = win::CreateIconFromResourceEx(
            reinterpret_cast<const win::BYTE*>(bytes.data()), static_cast<win::DWORD>(bytes.size()),
            1, 0x00030000, 0, 0, 0);
        win::ImageList_AddIcon(list, icon);
        win::DestroyIcon(icon);
    }
    return list;
}

SearchWindow* WindowOf(CatalogueClient& client, win::HWND hwnd) {
    SearchWindow* window = client.searchWindow.get();
    return window && window->Handle() == hwnd ? window : nullptr;
}

// Runs a handler of the window's from a copy: the handler may close the window, and the
// window's handlers with it.
template <typename Handler>
void Run(const Handler& handler) {
    const Handler copy = handler;
    if (copy) copy();
}

// The menu of the selected row of the books or the shelf, at the cursor; the command
// chosen, 0 for none. A list without a selected row shows none.
win::UINT ChooseFromRowMenu(SearchWindow& window, win::HWND list, bool shelf) {
    if (SelectedRow(list) < 0) return 0;
    const win::HMENU menu = win::CreatePopupMenu();
    if (shelf) {
        win::AppendMenu(menu, win::MF_STRING, kOpenRowCommand, "播放\tEnter");
        win::AppendMenu(menu, win::MF_SEPARATOR, 0, "");
        win::AppendMenu(menu, win::MF_STRING, kRemoveFromShelfCommand, "从书架移除\tDel");
    } else {
        win::AppendMenu(menu, win::MF_STRING, kOpenRowCommand, "打开\tEnter");
        win::AppendMenu(menu, win::MF_STRING, kFollowBookCommand, "加入书架");
    }
    win::POINT at{};
    win::GetCursorPos(&at);
    const auto command = static_cast<win::UINT>(
        win::TrackPopupMenu(menu, win::TPM_LEFTALIGN | win::TPM_TOPALIGN | win::TPM_RETURNCMD, at.x,
                            at.y, 0, window.Handle(), nullptr));
    win::DestroyMenu(menu);
    return command;
}

// A right-click on a row of the books or the shelf: its menu, then what was chosen.
void OnRowMenu(SearchWindow& window, win::HWND list, bool shelf) {
    // The window may close while the menu is open; the actions are taken as they were.
    const SearchWindowActions actions = window.actions;
    switch (ChooseFromRowMenu(window, list, shelf)) {
        case kOpenRowCommand:
            Run(shelf ? actions.openShelfBook : actions.openBook);
            break;
        case kFollowBookCommand:
            Run(actions.followBook);
            break;
        case kRemoveFromShelfCommand:
            Run(actions.removeShelfBook);
            break;
        default:
            break;
    }
}

win::LRESULT OnNotify(SearchWindow& window, const win::NMHDR& header) {
    const bool books = header.hwndFrom == window.bookList;
    const bool chapters = header.hwndFrom == window.chapterListView;
    const bool shelf = header.hwndFrom == win::GetDlgItem(window.Handle(), kShelfListId);
    if (header.code == win::NM_RCLICK) {
        if (books || shelf) OnRowMenu(window, header.hwndFrom, shelf);
        return 0;
    }
    if (shelf && header.code == win::NM_KEYDOWN &&
        reinterpret_cast<const win::NMKEY&>(header).nVKey == win::VK_DELETE) {
        if (window.SelectCurrentRow(header.hwndFrom)) Run(window.actions.removeShelfBook);
        return 1;
    }
    if (shelf && (header.code == win::NM_DBLCLK ||
                  (header.code == win::NM_KEYDOWN &&
                   (reinterpret_cast<const win::NMKEY&>(header).nVKey == win::VK_RETURN ||
                    reinterpret_cast<const win::NMKEY&>(header).nVKey == win::VK_SPACE)))) {
        if (header.code == win::NM_DBLCLK || window.SelectCurrentRow(header.hwndFrom))
            Run(window.actions.openShelfBook);
        return header.code == win::NM_DBLCLK ? 0 : 1;
    }
    if (header.code == win::NM_DBLCLK) {
        // A double-click reaches the handler wherever it lands, on a row or not; the
        // handler acts on the selected row, which the first press has chosen.
        if (books) Run(window.actions.openBook);
        if (chapters) Run(window.actions.playChapter);
        return 0;
    }
    if (header.code != win::NM_KEYDOWN) return 0;
    const win::UINT key = reinterpret_cast<const win::NMKEY&>(header).nVKey;
    if (key == win::VK_ESCAPE) {
        win::SendMessage(window.Handle(), win::WM_CLOSE, 0, 0);
        return 1;
    }
    if (header.hwndFrom == window.keywordBox && key == win::VK_DOWN) {
        window.MoveIntoResults();
        return 1;
    }
    // Enter or Space on a list opens the current book or plays the current chapter.
    if ((books || chapters) && (key == win::VK_RETURN || key == win::VK_SPACE)) {
        if (window.SelectCurrentRow(header.hwndFrom))
            Run(books ? window.actions.openBook : window.actions.playChapter);
        return 1;
    }
    return 0;
}

win::LRESULT SearchWindowProcedure(CatalogueClient& client, win::HWND hwnd, win::UINT message,
                                   win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_INITDIALOG) {
        client.searchWindow = std::make_unique<SearchWindow>(client, hwnd);
        return 1;
    }
    SearchWindow* window = WindowOf(client, hwnd);
    if (!window) return win::DefDlgProc(hwnd, message, wParam, lParam);
    switch (message) {
        case win::WM_COMMAND:
            switch (win::LOWORD(wParam)) {
                case kSearchButtonId:
                    Run(window->actions.search);
                    break;
                case kNextPageButtonId:
                    Run(window->actions.nextPage);
                    break;
                case kCloseButtonId:
                    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
                    break;
                case kShelfButtonId:
                    Run(window->actions.showShelf);
                    break;
                case kKeywordBoxId:
                    if (win::HIWORD(wParam) == win::EN_CHANGE) Run(window->actions.keywordChanged);
                    if (win::HIWORD(wParam) == win::EN_SETFOCUS) window->OnKeywordFocus(true);
                    if (win::HIWORD(wParam) == win::EN_KILLFOCUS) window->OnKeywordFocus(false);
                    break;
                default:
                    break;
            }
            return 0;
        case win::WM_NOTIFY:
            return OnNotify(*window, *reinterpret_cast<const win::NMHDR*>(lParam));
        case win::WM_KEYDOWN:
            // Keys the controls leave to their window: Enter presses the default
            // button, Escape is "关闭".
            if (wParam == win::VK_RETURN) window->PressDefaultButton();
            if (wParam == win::VK_ESCAPE) win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
            return 0;
        case win::WM_TIMER:
            if (wParam == kHintTimer) window->OnHintTimer();
            return 0;
        case win::WM_EXITSIZEMOVE:
            window->OnResizedByListener();
            return 0;
        case win::WM_CLOSE: {
            // "关闭" and the caption's close box follow the close rule.
            const std::function<bool()> allowed = window->actions.closeAllowed;
            if (allowed && !allowed()) return 0;
            return win::DefDlgProc(hwnd, message, wParam, lParam);
        }
        case win::WM_NCDESTROY:
            client.searchWindow.reset();
            return win::DefDlgProc(hwnd, message, wParam, lParam);
        default:
            return win::DefDlgProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

struct SearchWindow::Pictures {
    win::HIMAGELIST checkMark = nullptr;
    win::HIMAGELIST states = nullptr;
};

SearchWindow::SearchWindow(CatalogueClient& client, win::HWND handle)
    : client(client),
      keywordBox(win::GetDlgItem(handle, kKeywordBoxId)),
      searchButton(win::GetDlgItem(handle, kSearchButtonId)),
      nextPageButton(win::GetDlgItem(handle, kNextPageButtonId)),
      closeButton(win::GetDlgItem(handle, kCloseButtonId)),
      bookList(win::GetDlgItem(handle, kBookListId)),
      chapterListView(win::GetDlgItem(handle, kChapterListId)),
      handle(handle),
      hint(win::GetDlgItemText(handle, kStatusLineId)),
      pictures(std::make_unique<Pictures>()) {
    SetColumnWidths(bookList, kBookColumnWidths, std::size(kBookColumnWidths), kBookTitleColumn);
    SetColumnWidths(chapterListView, kChapterColumnWidths, std::size(kChapterColumnWidths),
                    kChapterTitleColumn);
    // In the order of kCheckMarkPicture and StatePicture.
    pictures->checkMark = PictureList({"check_mark.png"});
    pictures->states = PictureList({"state_play.png", "state_pause.png", "state_stop.png"});
    win::ListView_SetImageList(bookList, pictures->checkMark, win::LVSIL_SMALL);
    win::ListView_SetImageList(chapterListView, pictures->states, win::LVSIL_SMALL);
}

SearchWindow::~SearchWindow() {
    win::KillTimer(handle, kHintTimer);
    win::ImageList_Destroy(pictures->checkMark);
    win::ImageList_Destroy(pictures->states);
}

void SearchWindow::SetCheckMark(int row) {
    SetCellPicture(bookList, row, kBookTitleColumn, kCheckMarkPicture);
}

void SearchWindow::RemoveCheckMark(int row) {
    RemoveCellPicture(bookList, row, kBookTitleColumn);
}

void SearchWindow::ShowStatus(const std::string& text) {
    ++statusCount;
    win::SetDlgItemText(handle, kStatusLineId, text);
}

void SearchWindow::ShowHint(std::chrono::milliseconds after) {
    const unsigned shown = ++statusCount;
    if (after.count() <= 0) {
        win::SetDlgItemText(handle, kStatusLineId, hint);
        return;
    }
    hintShownAt = shown;
    win::SetTimer(handle, kHintTimer, static_cast<win::UINT>(after.count()), nullptr);
}

void SearchWindow::OnHintTimer() {
    win::KillTimer(handle, kHintTimer);
    if (statusCount == hintShownAt) win::SetDlgItemText(handle, kStatusLineId, hint);
}

std::string SearchWindow::StatusText() const {
    return win::GetDlgItemText(handle, kStatusLineId);
}

void SearchWindow::SetBusy(bool busy) {
    busyDepth += busy ? 1 : -1;
    if ((busy && busyDepth == 1) || (!busy && busyDepth == 0)) ShowBusyCursor(handle, busy);
}

SearchWindowRef::SearchWindowRef(CatalogueClient& client)
    : client(&client), handle(client.searchWindow ? client.searchWindow->Handle() : nullptr) {}

SearchWindow* SearchWindowRef::get() const {
    if (!client || !handle || !win::IsWindow(handle)) return nullptr;
    return WindowOf(*client, handle);
}

BusyStatus::BusyStatus(SearchWindowRef shown, const std::string& status) : window(shown) {
    if (!window) return;
    window->SetBusy(true);
    window->ShowStatus(status);
}

BusyStatus::~BusyStatus() {
    if (window) window->SetBusy(false);
}

void ShowLoadingProgress(SearchWindow& window) {
    std::string text = "正在载入章节 " + std::to_string(window.Chapters().Count());
    if (window.statedChapterCount > 0) text += "/" + std::to_string(window.statedChapterCount);
    if (window.closeWhenListLoaded)
        text += "，载入完成后关闭窗口；再按一次即停止，已载入的可播放、不缓存";
    window.ShowStatus(text);
}

void SearchWindow::ClearBooks() {
    books.Clear();
    win::ListView_DeleteAllItems(bookList);
}

void SearchWindow::AddBook(const BookEntry& book, RowFill& rows) {
    books.Append(book);
    rows.Add({book.id, book.title, book.author, book.narrator});
}

void SearchWindow::AddBook(const BookEntry& book) {
    RowFill rows(bookList);
    AddBook(book, rows);
}

int SearchWindow::SelectedBookRow() const {
    return SelectedRow(bookList);
}

std::string SearchWindow::Keyword() const {
    return win::GetDlgItemText(handle, kKeywordBoxId);
}

void SearchWindow::EnableNextPage(bool enable) {
    win::EnableWindow(nextPageButton, enable ? 1 : 0);
}

void SearchWindow::MarkBook(const std::string& albumId) {
    for (int row = 0; row < books.Count(); ++row) {
        if (!albumId.empty() && books.At(row)->id == albumId)
            SetCheckMark(row);
        else if (CellPicture(bookList, row, kBookTitleColumn) >= 0)
            RemoveCheckMark(row);
    }
}

void SearchWindow::ClearChapters() {
    chapters.Clear();
    win::ListView_DeleteAllItems(chapterListView);
    markedChapterRow = -1;
}

void SearchWindow::AddChapter(const ChapterEntry& chapter) {
    chapters.Append(chapter);
    AppendRow(chapterListView, {chapter.name, chapter.address});
    const int row = chapters.Count() - 1;
    if (row == markedChapterRow)
        SetCellPicture(chapterListView, row, kChapterTitleColumn, markedChapterPicture);
}

void SearchWindow::AddChapter(const ChapterEntry& chapter, RowFill& rows) {
    chapters.Append(chapter);
    rows.Add({chapter.name, chapter.address});
    const int row = chapters.Count() - 1;
    if (row == markedChapterRow) {
        // The mark needs its row in the list.
        rows.Flush();
        SetCellPicture(chapterListView, row, kChapterTitleColumn, markedChapterPicture);
    }
}

void SearchWindow::SetStatePicture(int row, StatePicture picture) {
    if (markedChapterRow != row)
        RemoveCellPicture(chapterListView, markedChapterRow, kChapterTitleColumn);
    markedChapterRow = row;
    markedChapterPicture = picture;
    SetCellPicture(chapterListView, row, kChapterTitleColumn, picture);
}

void SearchWindow::MarkResultsEarlier(bool earlier) {
    earlierResults = earlier;
    win::ListView_SetTextColor(bookList,
                               earlier ? win::GetSysColor(win::COLOR_GRAYTEXT) : win::CLR_DEFAULT);
}

void SearchWindow::PlaceBeside(win::HWND player) {
    win::MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    win::RECT client;
    win::GetClientRect(handle, &client);
    const win::SIZE size{client.right - client.left, client.bottom - client.top};
    win::RECT area{0, 0, size.cx, size.cy};
    if (win::GetMonitorInfo(win::MonitorFromWindow(player, win::MONITOR_DEFAULTTOPRIMARY),
                            &monitor))
        area = monitor.rcWork;
    // A size the user typed into config.ini is bounded by the work area and the
    // window's minimum like any other.
    win::SIZE wanted{ReadSettingNumber(kSearchWidthSetting),
                     ReadSettingNumber(kSearchHeightSetting)};
    if (wanted.cx <= 0 || wanted.cy <= 0) wanted = size;
    win::MINMAXINFO limits;
    win::SendMessage(handle, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&limits));
    win::RECT playerRect;
    if (!player || !win::GetWindowRect(player, &playerRect)) playerRect = {};
    // A window not yet shown has no frame to measure: room is kept for a typical one.
    const win::RECT place =
        PlaceBesidePlayer(playerRect, wanted, {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y},
                          area, kAssumedWindowFrame);
    placedSize = {place.right - place.left, place.bottom - place.top};
    win::SetWindowClientRect(handle, place);
}

void SearchWindow::OnResizedByListener() {
    // Only the listener's own resizes are kept: a report of the size fitted to a
    // smaller screen is not a choice.
    win::RECT client;
    win::GetClientRect(handle, &client);
    const win::SIZE size{client.right - client.left, client.bottom - client.top};
    if (size.cx == placedSize.cx && size.cy == placedSize.cy) return;
    WriteSetting(kSearchWidthSetting, std::to_string(size.cx));
    WriteSetting(kSearchHeightSetting, std::to_string(size.cy));
}

void SearchWindow::OnKeywordFocus(bool focused) {
    // While the keyword box has the focus, Enter presses "搜索".
    searchIsDefault = focused;
    win::Button_SetStyle(searchButton, focused ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON, 1);
}

void SearchWindow::PressDefaultButton() {
    if (searchIsDefault && win::IsWindowEnabled(searchButton)) win::Button_Click(searchButton);
}

void SearchWindow::MoveIntoResults() {
    // The books when there are any, else the chapters; the first row unless one is current.
    const win::HWND list = RowCount(bookList) > 0 ? bookList : chapterListView;
    if (RowCount(list) == 0) return;
    if (win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED) < 0) {
        win::ListView_SetItemState(list, 0, win::LVIS_FOCUSED | win::LVIS_SELECTED,
                                   win::LVIS_FOCUSED | win::LVIS_SELECTED);
    }
    win::SendMessage(handle, win::WM_NEXTDLGCTL, reinterpret_cast<win::WPARAM>(list), 1);
}

bool SearchWindow::SelectCurrentRow(win::HWND list) {
    // The current row becomes the one selected row, which the double-click handlers
    // act on.
    const int current = win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED);
    if (current < 0) return false;
    win::ListView_SetItemState(list, -1, 0, win::LVIS_SELECTED);
    win::ListView_SetItemState(list, current, win::LVIS_SELECTED, win::LVIS_SELECTED);
    return true;
}

SearchWindow& MakeSearchWindow(CatalogueClient& client, win::HWND owner,
                               SearchWindowActions actions) {
    win::CreateDialogParam(
        "SearchWindow", owner,
        [&client](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
            return SearchWindowProcedure(client, hwnd, message, wParam, lParam);
        },
        0);
    client.searchWindow->actions = std::move(actions);
    return *client.searchWindow;
}

void ShowPlaybackInSearchWindow(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!window) return;
    switch (CurrentPlaybackState(client.Player())) {
        case PlaybackState::Playing:
            window->SetStatePicture(client.Player().chapterIndex, kStatePlay);
            break;
        case PlaybackState::Paused:
            window->SetStatePicture(client.Player().chapterIndex, kStatePause);
            break;
        case PlaybackState::Stopped:
            window->SetStatePicture(client.Player().chapterIndex, kStateStop);
            break;
    }
}

void CreateSearchWindow(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!window) return;
    // Translucent, where a compositor can show it and the settings ask for it.
    if (win::CompositorRunning() && ReadSetting("translucent") == "1") {
        win::SetLayeredWindowAttributes(window->Handle(), 0, kWindowAlpha, win::LWA_ALPHA);
    }
    // The last keyword.
    win::SetDlgItemText(window->Handle(), kKeywordBoxId, ReadSetting("key"));
    // The last results, and the mark of the book open in the player (whatever row
    // "searchid" names: the results may have changed since).
    if (const std::optional<std::string> cache =
            fs::ReadWholeFile(CachePath(kSearchCache), kMaxSearchCacheBytes)) {
        {
            RowFill rows(window->bookList);
            for (const BookEntry& book : BookList::FromSearchRecords(ParseSearchRecords(*cache)))
                window->AddBook(book, rows);
        }
        window->MarkBook(ReadSetting("albumid"));
    }
    // The current book's chapters, and the state of the current one.
    if (!client.Player().chapterList.Empty()) {
        {
            RowFill rows(window->chapterListView);
            for (const ChapterEntry& chapter : client.Player().chapterList)
                window->AddChapter(chapter, rows);
        }
        const StreamMode mode = client.Player().player.Mode();
        const StatePicture state = mode == StreamMode::Playing  ? kStatePlay
                                   : mode == StreamMode::Paused ? kStatePause
                                                                : kStateStop;
        window->SetStatePicture(ReadSettingNumber("episodeid"), state);
    }
}

void SaveSearchState(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!window) return;
    WriteSetting("key", window->Keyword());
    fs::WriteWholeFile(CachePath(kSearchCache), SearchCacheText(window->Books().SearchRecords()));
}

void CloseSearchWindow(CatalogueClient& client) {
    if (client.searchWindow) win::SendMessage(client.searchWindow->Handle(), win::WM_CLOSE, 0, 0);
}

// The client's constructor and destructor live with its window, which the destructor
// may have to destroy.
CatalogueClient::CatalogueClient() = default;

CatalogueClient::~CatalogueClient() {
    DestroySearchWindow(*this);
    if (coverReceiver) win::DestroyWindow(coverReceiver);
}

void DestroySearchWindow(CatalogueClient& client) {
    if (!client.searchWindow) return;
    win::DestroyWindow(client.searchWindow->Handle());
    // Without a window system left to destroy it, the object goes all the same.
    client.searchWindow.reset();
}

bool ListChapters(const SearchWindowRef& window, const ChapterList& chapters) {
    if (!SearchWindowStillOpen(window)) return false;
    RowFill rows(window->chapterListView);
    for (const ChapterEntry& chapter : chapters) {
        if (rows.PumpWhenDue() && !SearchWindowStillOpen(window)) return false;
        window->AddChapter(chapter, rows);
    }
    return true;
}

bool SearchWindowStillOpen(const SearchWindowRef& window) {
    return static_cast<bool>(window);
}
