#pragma once

// The search window: keyword box, "搜索", "下翻" and "关闭", the book list above and
// the chapter list below. Loaded from its window record, owned by the player window,
// not modal, translucent. It shows the last search again from caches/search.txt and
// the current book's chapters from chapterList, with the current book and chapter
// marked. User-interface thread only.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "state/chapter_list.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace Ui {
class SearchWindow;
}

// Book list columns; the id column is hidden.
enum BookColumn { kBookIdColumn = 0, kBookTitleColumn = 1, kAuthorColumn = 2, kNarratorColumn = 3 };
// Chapter list columns; the stream address column is hidden.
enum ChapterColumn { kChapterTitleColumn = 0, kStreamColumn = 1 };

// The book list's one picture, shown in the title column of the current book's row.
inline constexpr int kCheckMarkPicture = 0;
// The chapter list's state pictures, shown on the current chapter's row.
enum StatePicture { kStatePlay = 0, kStatePause = 1, kStateStop = 2 };

class SearchWindow : public QWidget {
  public:
    explicit SearchWindow(QWidget* owner);
    ~SearchWindow() override;
    SearchWindow(const SearchWindow&) = delete;
    SearchWindow& operator=(const SearchWindow&) = delete;

    QLineEdit* keywordBox;
    QPushButton* searchButton;
    QPushButton* nextPageButton;
    QPushButton* closeButton;
    QTreeWidget* bookList;
    // Shows `chapters`, one row per entry; filled only through the two calls below.
    QTreeWidget* chapterListView;

    // The chapters the lower list shows: chapterList's when the window is made, then
    // the opened book's as they are read from its cache and loaded from the site. The
    // loaded ones join the playback sequence only when the list is complete
    // (WriteChapterListCache).
    const ChapterList& Chapters() const { return chapters; }
    void ClearChapters();
    void AddChapter(const ChapterEntry& chapter);

    // Puts the check mark into the title column of a book row, or takes it out.
    void SetCheckMark(int row);
    void RemoveCheckMark(int row);
    // The check mark on every row of the book `albumId`, and on no other row.
    void MarkBook(const std::string& albumId);
    // Gives a chapter row one of the state pictures; the lower list marks one chapter,
    // so the row marked before loses its picture. A row not listed yet gets it when
    // it is added.
    void SetStatePicture(int row, StatePicture picture);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    std::unique_ptr<Ui::SearchWindow> record;
    ChapterList chapters;
    int markedChapterRow = -1;
    StatePicture markedChapterPicture = kStateStop;
};

// The search window while it exists; null before it is made and once it is closed.
extern QPointer<SearchWindow> searchWindow;

// What the player window's search button does: reads the catalogue's host, makes the
// search window with `owner` as its owner (CreateSearchWindow runs) and shows it; when
// it is already open, brings it to the front.
void LoadSearchWindow(QWidget* owner);

// Moves the lower list's mark to the player's current chapter and its state; the
// player calls it whenever they change.
void ShowPlaybackInSearchWindow();

// The creation handler: translucency, the last keyword, the last results with the
// current book's check mark, the current book's chapters with the current chapter's
// state picture.
void CreateSearchWindow();

// Stores the keyword ("key") and the book list (caches/search.txt).
void SaveSearchState();

// The close button: destroys the window, unless a chapter list is being loaded.
void CloseSearchWindow();

// True while `window` is still the open search window. Handlers that dispatch
// messages check this afterwards: the window may have been closed meanwhile.
bool SearchWindowStillOpen(const QPointer<SearchWindow>& window);
