#pragma once

// The search window: keyword box, "搜索", "下翻" and "关闭", the book list above and
// the chapter list below. Made from its window record, owned by the player window,
// not modal, translucent. It shows the last search again from caches/search.txt and
// the current book's chapters from chapterList, with the current book and chapter
// marked. User-interface thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/book_list.h"
#include "catalogue/catalogue_client.h"
#include "catalogue/list_view.h"
#include "platform/win/window.h"
#include "state/chapter_list.h"

// The controls of the window record, by id.
enum SearchControl {
    kKeywordBoxId = 1001,
    kSearchButtonId = 1002,
    kNextPageButtonId = 1003,
    kCloseButtonId = 1004,
    kBookListId = 1005,
    kChapterListId = 1006,
    kStatusLineId = 1007,
    kShelfButtonId = 1008,
    kShelfListId = 1009,
};

// Book list columns; the id column is hidden. The list only shows Books(): no book is
// read back from its cells.
enum BookColumn { kBookIdColumn = 0, kBookTitleColumn = 1, kAuthorColumn = 2, kNarratorColumn = 3 };
// Chapter list columns; the stream address column is hidden.
enum ChapterColumn { kChapterTitleColumn = 0, kStreamColumn = 1 };

// The commands of the rows' right-click menus.
enum RowMenuCommand {
    kOpenRowCommand = 1,      // "打开" a book, "播放" a shelf book: as a double-click
    kFollowBookCommand,       // "加入书架"
    kRemoveFromShelfCommand,  // "从书架移除"
};

// The book list's one picture, shown in the title column of the current book's row.
inline constexpr int kCheckMarkPicture = 0;
// The chapter list's state pictures, shown on the current chapter's row.
enum StatePicture { kStatePlay = 0, kStatePause = 1, kStateStop = 2 };

// What the window's controls do; the handlers that act on the catalogue are set by
// whoever makes the window (search_window_handlers.h), so the window itself stays
// below them.
struct SearchWindowActions {
    std::function<void()> search;       // "搜索", and Enter while it is the default
    std::function<void()> nextPage;     // "下翻"
    std::function<void()> openBook;     // a book row double-clicked, Enter or Space
    std::function<void()> playChapter;  // a chapter row double-clicked, Enter or Space
    std::function<void()> showShelf;        // "书架"
    std::function<void()> openShelfBook;    // a shelf row double-clicked, Enter or Space
    std::function<void()> removeShelfBook;  // Delete on a shelf row, or its menu
    std::function<void()> followBook;       // "加入书架" in a book row's menu
    std::function<void()> keywordChanged;   // the keyword box's text changed
    // A close asked for ("关闭", Escape, the caption's close box): true when the window
    // may close now.
    std::function<bool()> closeAllowed;
};

class SearchWindow {
  public:
    // Over the window `handle`, made from the record with `client` as its client.
    SearchWindow(CatalogueClient& client, win::HWND handle);
    ~SearchWindow();
    SearchWindow(const SearchWindow&) = delete;
    SearchWindow& operator=(const SearchWindow&) = delete;

    win::HWND Handle() const { return handle; }

    // The client the window works for.
    CatalogueClient& client;
    SearchWindowActions actions;

    // Its controls.
    const win::HWND keywordBox;
    const win::HWND searchButton;
    const win::HWND nextPageButton;
    const win::HWND closeButton;
    const win::HWND bookList;
    // Shows `chapters`, one row per entry; filled only through the two calls below.
    const win::HWND chapterListView;

    // The books the upper list shows, one per row.
    const BookList& Books() const { return books; }
    void ClearBooks();
    // The row joins `rows`, a fill of bookList, and shows when it is flushed.
    void AddBook(const BookEntry& book, RowFill& rows);
    void AddBook(const BookEntry& book);
    // The selected book row; -1 when none is.
    int SelectedBookRow() const;
    // The keyword box's text (code page 936).
    std::string Keyword() const;
    void EnableNextPage(bool enable);

    // The chapters the lower list shows: chapterList's when the window is made, then
    // the opened book's as they are read from its cache and loaded from the site. The
    // loaded ones join the playback sequence only when the list is complete
    // (WriteChapterListCache).
    const ChapterList& Chapters() const { return chapters; }
    void ClearChapters();
    void AddChapter(const ChapterEntry& chapter);
    // The row joins `rows`, a fill of chapterListView, and shows when it is flushed.
    void AddChapter(const ChapterEntry& chapter, RowFill& rows);

    // The status line, where the hint is: what the window is doing or what went wrong
    // (code page 936 text). It stays until the next status or the hint.
    void ShowStatus(const std::string& text);
    // The hint again, now or after `after` unless another status came meanwhile.
    void ShowHint(std::chrono::milliseconds after = {});
    std::string StatusText() const;
    // The busy cursor over the window while a request or a list fill runs; calls nest.
    void SetBusy(bool busy);
    // "关闭" or the caption's close box pressed while a chapter list loads: the window
    // closes once the loading ends. Pressed again meanwhile, it stops the loading and
    // closes at once; the chapters listed become chapterList and nothing is cached.
    bool closeWhenListLoaded = false;
    // The chapter count the open book's page states; 0 when it states none.
    int statedChapterCount = 0;

    // Puts the check mark into the title column of a book row, or takes it out.
    void SetCheckMark(int row);
    void RemoveCheckMark(int row);
    // The check mark on every row of the book `albumId`, and on no other row.
    void MarkBook(const std::string& albumId);
    // Gives a chapter row one of the state pictures; the lower list marks one chapter,
    // so the row marked before loses its picture. A row not listed yet gets it when
    // it is added.
    void SetStatePicture(int row, StatePicture picture);

    // The book list's rows are an earlier search's results (greyed): a search is
    // running or has failed since. They stay until a search succeeds.
    void MarkResultsEarlier(bool earlier);
    bool ShowsEarlierResults() const { return earlierResults; }

    // Before the window is first shown: sizes it as the settings keep it (the default
    // size without them) within the work area of `player`'s screen, and puts it beside
    // `player` (PlaceBesidePlayer).
    void PlaceBeside(win::HWND player);

    // The window's messages that need the window; see SearchWindowProcedure.
    void OnHintTimer();
    void OnResizedByListener();
    void OnKeywordFocus(bool focused);
    // Enter on the window: presses "搜索" while it is the default button.
    void PressDefaultButton();
    // Down from the keyword box: the focus goes to the results.
    void MoveIntoResults();
    // Enter or Space on a list: its current row becomes the selected one; false when
    // it has none.
    bool SelectCurrentRow(win::HWND list);

  private:
    const win::HWND handle;
    BookList books;
    ChapterList chapters;
    std::string hint;
    unsigned statusCount = 0;  // counts statuses, so a late hint does not hide a newer one
    unsigned hintShownAt = 0;  // the status count the pending hint waits for
    int busyDepth = 0;
    int markedChapterRow = -1;
    StatePicture markedChapterPicture = kStateStop;
    bool earlierResults = false;
    bool searchIsDefault = false;
    // The size PlaceBeside gave; a resize to it is the program's, not the listener's.
    win::SIZE placedSize;
    struct Pictures;
    std::unique_ptr<Pictures> pictures;
};

// The settings that keep the search window's size (its inside, in the toolkit's
// device-independent pixels, so that it looks the same at any scale).
inline constexpr std::string_view kSearchWidthSetting = "searchwidth";
inline constexpr std::string_view kSearchHeightSetting = "searchheight";

// How long a status that reports success stays before the hint returns.
inline constexpr std::chrono::milliseconds kStatusLinger{5000};

// A search window for as long as it stays open: null once that window is closed, even
// when another one has been opened since (its handle is checked with IsWindow).
class SearchWindowRef {
  public:
    SearchWindowRef() = default;
    // The client's open window; null when it has none.
    explicit SearchWindowRef(CatalogueClient& client);
    SearchWindow* get() const;
    SearchWindow* operator->() const { return get(); }
    SearchWindow& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    CatalogueClient* client = nullptr;
    win::HWND handle = nullptr;
};

// A busy cursor and a status for as long as it lives; the status stays afterwards.
class BusyStatus {
  public:
    BusyStatus(SearchWindowRef window, const std::string& status);
    ~BusyStatus();
    BusyStatus(const BusyStatus&) = delete;
    BusyStatus& operator=(const BusyStatus&) = delete;

  private:
    SearchWindowRef window;
};

// Says "正在载入章节 45/120" (without "/120" when the page stated no count), noting a
// close that waits for the end and what a second press does.
void ShowLoadingProgress(SearchWindow& window);

// Makes the search window from its record, owned by `owner` (none for null), hidden;
// it becomes the client's window. Its controls do what `actions` says.
SearchWindow& MakeSearchWindow(CatalogueClient& client, win::HWND owner,
                               SearchWindowActions actions);

// Moves the lower list's mark to the player's current chapter and its state; the
// player calls it whenever they change.
void ShowPlaybackInSearchWindow(CatalogueClient& client);

// The creation handler: translucency, the last keyword, the last results with the
// current book's check mark, the current book's chapters with the current chapter's
// state picture.
void CreateSearchWindow(CatalogueClient& client);

// Stores the keyword ("key") and the book list (caches/search.txt).
void SaveSearchState(CatalogueClient& client);

// The close button: destroys the window; while a chapter list loads, the window closes
// when the loading ends, and the status line says so; a second press stops the loading
// and closes the window at once.
void CloseSearchWindow(CatalogueClient& client);

// Destroys the window at once, whatever loads; the program's end and tests.
void DestroySearchWindow(CatalogueClient& client);

// Adds a row per chapter to the window's chapter list in batches, letting waiting
// input through between them; false when the window closed meanwhile, and no row is
// added after that.
bool ListChapters(const SearchWindowRef& window, const ChapterList& chapters);

// True while `window` is still the open search window. Handlers that dispatch
// messages check this afterwards: the window may have been closed meanwhile.
bool SearchWindowStillOpen(const SearchWindowRef& window);
