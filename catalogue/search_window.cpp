#include "catalogue/search_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

#include "catalogue/list_view.h"
#include "catalogue/search_cache.h"
#include "catalogue/window_placement.h"
#include "platform/fs/files.h"
#include "platform/win/compositor.h"
#include "player/artwork.h"
#include "player/playback.h"
#include "player/player_state.h"
#include "state/process_objects.h"
#include "state/settings.h"
#include "ui_search_window.h"

namespace {

// With a compositor and the setting "translucent" = "1", the window is see-through to
// this degree (of 255); otherwise it is opaque, so the lists stay legible.
constexpr int kWindowAlpha = 200;

// Column widths in pixels; the id and address columns are hidden.
constexpr int kBookColumnWidths[] = {0, 170, 60, 60};
constexpr int kChapterColumnWidths[] = {290, 0};

QIcon Picture(std::string_view fileName) {
    QPixmap picture;
    const std::string bytes = ArtworkBytes(fileName);
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                         static_cast<uint>(bytes.size()));
    return QIcon(picture);
}

QIcon CheckMarkPicture() {
    return Picture("check_mark.png");
}

QIcon StatePictureOf(StatePicture picture) {
    switch (picture) {
        case kStatePlay:
            return Picture("state_play.png");
        case kStatePause:
            return Picture("state_pause.png");
        case kStateStop:
            break;
    }
    return Picture("state_stop.png");
}

// The title column takes the room the window's width gives the list.
void SetColumnWidths(QTreeWidget* list, const int* widths, int count, int stretchedColumn) {
    list->header()->setStretchLastSection(false);
    for (int column = 0; column < count; ++column) {
        list->setColumnWidth(column, widths[column]);
        list->setColumnHidden(column, widths[column] == 0);
    }
    list->header()->setSectionResizeMode(stretchedColumn, QHeaderView::Stretch);
}

}  // namespace

SearchWindow::SearchWindow(QWidget* owner, CatalogueClient& client)
    : QWidget(owner, Qt::Window), client(client), record(new Ui::SearchWindow) {
    record->setupUi(this);
    keywordBox = record->keywordBox;
    searchButton = record->searchButton;
    nextPageButton = record->nextPageButton;
    closeButton = record->closeButton;
    bookList = record->bookList;
    chapterListView = record->chapterList;
    hint = record->hintLabel->text();
    setAttribute(Qt::WA_DeleteOnClose);
    SetColumnWidths(bookList, kBookColumnWidths, std::size(kBookColumnWidths), kBookTitleColumn);
    SetColumnWidths(chapterListView, kChapterColumnWidths, std::size(kChapterColumnWidths),
                    kChapterTitleColumn);
    keywordBox->installEventFilter(this);

    connect(searchButton, &QPushButton::clicked, [this] {
        if (actions.search) actions.search();
    });
    connect(nextPageButton, &QPushButton::clicked, [this] {
        if (actions.nextPage) actions.nextPage();
    });
    connect(closeButton, &QPushButton::clicked, [this] { close(); });
    // A double-click reaches the handler wherever it lands, on a row or not; the
    // handler acts on the selected row, which the double-click's first press has
    // already chosen.
    bookList->viewport()->installEventFilter(this);
    chapterListView->viewport()->installEventFilter(this);
    // Their keys: Enter or Space acts on the current row as a double-click does.
    bookList->installEventFilter(this);
    chapterListView->installEventFilter(this);
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::SetCheckMark(int row) {
    SetCellPicture(bookList, row, kBookTitleColumn, kCheckMarkPicture, CheckMarkPicture());
}

void SearchWindow::RemoveCheckMark(int row) {
    RemoveCellPicture(bookList, row, kBookTitleColumn);
}

void SearchWindow::ShowStatus(const std::string& text) {
    ++statusCount;
    record->hintLabel->setText(ToQString(text));
}

void SearchWindow::ShowHint(std::chrono::milliseconds after) {
    const unsigned shown = ++statusCount;
    if (after.count() <= 0) {
        record->hintLabel->setText(hint);
        return;
    }
    const QPointer<SearchWindow> self = this;
    QTimer::singleShot(after, this, [self, shown] {
        if (self && self->statusCount == shown) self->record->hintLabel->setText(self->hint);
    });
}

std::string SearchWindow::StatusText() const {
    return FromQString(record->hintLabel->text());
}

void SearchWindow::SetBusy(bool busy) {
    busyDepth += busy ? 1 : -1;
    if (busy && busyDepth == 1) setCursor(Qt::BusyCursor);
    if (!busy && busyDepth == 0) unsetCursor();
}

BusyStatus::BusyStatus(SearchWindow* shown, const std::string& status) : window(shown) {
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
    bookList->clear();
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
    return FromQString(keywordBox->text());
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
    chapterListView->clear();
    markedChapterRow = -1;
}

void SearchWindow::AddChapter(const ChapterEntry& chapter) {
    chapters.Append(chapter);
    AppendRow(chapterListView, {chapter.name, chapter.address});
    const int row = chapters.Count() - 1;
    if (row == markedChapterRow)
        SetCellPicture(chapterListView, row, kChapterTitleColumn, markedChapterPicture,
                       StatePictureOf(markedChapterPicture));
}

void SearchWindow::AddChapter(const ChapterEntry& chapter, RowFill& rows) {
    chapters.Append(chapter);
    rows.Add({chapter.name, chapter.address});
    const int row = chapters.Count() - 1;
    if (row == markedChapterRow) {
        // The mark needs its row in the list.
        rows.Flush();
        SetCellPicture(chapterListView, row, kChapterTitleColumn, markedChapterPicture,
                       StatePictureOf(markedChapterPicture));
    }
}

void SearchWindow::SetStatePicture(int row, StatePicture picture) {
    if (markedChapterRow != row)
        RemoveCellPicture(chapterListView, markedChapterRow, kChapterTitleColumn);
    markedChapterRow = row;
    markedChapterPicture = picture;
    SetCellPicture(chapterListView, row, kChapterTitleColumn, picture, StatePictureOf(picture));
}

void SearchWindow::MarkResultsEarlier(bool earlier) {
    earlierResults = earlier;
    const QBrush text = earlier ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    for (int row = 0; row < bookList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = bookList->topLevelItem(row);
        for (int column = 0; column < bookList->columnCount(); ++column)
            item->setForeground(column, text);
    }
}

void SearchWindow::PlaceBeside(const QWidget* player) {
    const QScreen* screen = player ? player->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), size());
    // A size the user typed into config.ini is bounded by the work area and the
    // window's minimum like any other.
    win::SIZE wanted{ReadSettingNumber(kSearchWidthSetting), ReadSettingNumber(kSearchHeightSetting)};
    if (wanted.cx <= 0 || wanted.cy <= 0) wanted = {width(), height()};
    const auto rect = [](const QRect& r) {
        return win::RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    };
    // A window not yet shown has no frame to measure: room is kept for a typical one.
    const win::RECT place =
        PlaceBesidePlayer(player ? rect(player->frameGeometry()) : win::RECT{}, wanted,
                          {minimumWidth(), minimumHeight()}, rect(area), kAssumedWindowFrame);
    placedSize = QSize(place.right - place.left, place.bottom - place.top);
    setGeometry(place.left, place.top, placedSize.width(), placedSize.height());
}

void SearchWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the listener's own resizes are kept: the window manager's report of a size
    // the program set, or of the size fitted to a smaller screen, is not a choice.
    if (!event->spontaneous() || !isVisible() || event->size() == placedSize) return;
    WriteSetting(kSearchWidthSetting, std::to_string(event->size().width()));
    WriteSetting(kSearchHeightSetting, std::to_string(event->size().height()));
}

void ShowPlaybackInSearchWindow(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow;
    if (!window) return;
    switch (CurrentPlaybackState()) {
        case PlaybackState::Playing:
            window->SetStatePicture(chapterIndex, kStatePlay);
            break;
        case PlaybackState::Paused:
            window->SetStatePicture(chapterIndex, kStatePause);
            break;
        case PlaybackState::Stopped:
            window->SetStatePicture(chapterIndex, kStateStop);
            break;
    }
}

namespace {

// The current row of `list` becomes its one selected row, which the double-click
// handlers act on; false when the list has no current row.
bool SelectCurrentRow(QTreeWidget* list) {
    QTreeWidgetItem* item = list->currentItem();
    if (!item) return false;
    list->clearSelection();
    item->setSelected(true);
    return true;
}

bool IsEnterOrSpace(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

bool SearchWindow::HandleListKey(QTreeWidget* list, int key) {
    if (!IsEnterOrSpace(key)) return false;
    if (!SelectCurrentRow(list)) return true;
    const std::function<void()>& act = list == bookList ? actions.openBook : actions.playChapter;
    if (act) act();
    return true;
}

void SearchWindow::MoveIntoResults() {
    // The books when there are any, else the chapters; the first row unless one is current.
    QTreeWidget* list = bookList->topLevelItemCount() > 0 ? bookList : chapterListView;
    if (list->topLevelItemCount() == 0) return;
    if (!list->currentItem()) list->setCurrentItem(list->topLevelItem(0));
    list->setFocus(Qt::TabFocusReason);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        if (watched == keywordBox && key == Qt::Key_Down) {
            MoveIntoResults();
            return true;
        }
        if (watched == bookList || watched == chapterListView) {
            // Acting may run the loop and close this window: nothing of it is used after.
            if (HandleListKey(static_cast<QTreeWidget*>(watched), key)) return true;
        }
    }
    if (watched == keywordBox) {
        // While the keyword box has the focus, Enter presses "搜索".
        if (event->type() == QEvent::FocusIn) searchButton->setDefault(true);
        if (event->type() == QEvent::FocusOut) searchButton->setDefault(false);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == bookList->viewport() && actions.openBook) actions.openBook();
        if (watched == chapterListView->viewport() && actions.playChapter) actions.playChapter();
    }
    return QWidget::eventFilter(watched, event);
}

void SearchWindow::keyPressEvent(QKeyEvent* event) {
    // The keyword box leaves Enter to its window, which presses the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        searchButton->isDefault() && searchButton->isEnabled()) {
        searchButton->click();
        return;
    }
    // Escape is "关闭", with its rule during a load.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    // The close button and the caption's close box follow the close rule.
    if (actions.closeAllowed && !actions.closeAllowed()) {
        event->ignore();
        return;
    }
    event->accept();
    if (client.searchWindow == this) client.searchWindow = nullptr;
}

void CreateSearchWindow(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow;
    if (!window) return;
    // Translucent, where a compositor can show it and the settings ask for it.
    if (win::CompositorRunning() && ReadSetting("translucent") == "1") {
        window->setWindowOpacity(kWindowAlpha / 255.0);
    }
    // The last keyword.
    window->keywordBox->setText(ToQString(ReadSetting("key")));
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
    if (!chapterList.Empty()) {
        {
            RowFill rows(window->chapterListView);
            for (const ChapterEntry& chapter : chapterList) window->AddChapter(chapter, rows);
        }
        const std::string mode = player.GetMode();
        const StatePicture state = mode == "playing"  ? kStatePlay
                                   : mode == "paused" ? kStatePause
                                                      : kStateStop;
        window->SetStatePicture(ReadSettingNumber("episodeid"), state);
    }
}

void SaveSearchState(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow;
    if (!window) return;
    WriteSetting("key", window->Keyword());
    fs::WriteWholeFile(CachePath(kSearchCache), SearchCacheText(window->Books().SearchRecords()));
}

void CloseSearchWindow(CatalogueClient& client) {
    if (client.searchWindow) client.searchWindow->close();
}

bool ListChapters(const QPointer<SearchWindow>& window, const ChapterList& chapters) {
    if (!SearchWindowStillOpen(window)) return false;
    RowFill rows(window->chapterListView);
    for (const ChapterEntry& chapter : chapters) {
        if (rows.PumpWhenDue() && !SearchWindowStillOpen(window)) return false;
        window->AddChapter(chapter, rows);
    }
    return true;
}

bool SearchWindowStillOpen(const QPointer<SearchWindow>& window) {
    return window && window == window->client.searchWindow;
}
