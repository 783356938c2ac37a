#pragma once

// The search window's two report-style lists, reached by row and column with the
// program's GBK text. A cell picture is kept with its index in the window's picture
// list, so that the mark a row carries can be read back.

#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

class QIcon;
class QTreeWidget;
class QTreeWidgetItem;

QString ToQString(std::string_view ansi);
std::string FromQString(const QString& text);

int RowCount(const QTreeWidget* list);

// The text of a cell; empty beyond the rows.
std::string CellText(const QTreeWidget* list, int row, int column);

// Adds a row at the end with `cells` in columns 0, 1, ...; returns its index.
int AppendRow(QTreeWidget* list, const std::vector<std::string>& cells);

// How often a long fill lets waiting input through: about once a frame, so that a
// click is handled within a frame or two while the list repaints a few dozen times a
// second at most, not once per row.
inline constexpr std::chrono::milliseconds kFillInputInterval{16};

// Rows added in batches: a batch goes into the list in one call with its updates
// suspended. A loop that fills a list asks PumpWhenDue before each row; when the
// interval has passed, the waiting rows go in and waiting input is dispatched, after
// which the caller checks that its window is still open. The destructor adds what is
// still waiting, or drops it when the list has gone.
class RowFill {
  public:
    explicit RowFill(QTreeWidget* list);
    ~RowFill();
    RowFill(const RowFill&) = delete;
    RowFill& operator=(const RowFill&) = delete;

    void Add(const std::vector<std::string>& cells);
    // Puts the waiting rows into the list now.
    void Flush();
    // True when input was dispatched: the list and its window may be gone since.
    bool PumpWhenDue();

  private:
    QPointer<QTreeWidget> list;
    QList<QTreeWidgetItem*> waiting;
    std::chrono::steady_clock::time_point lastPump;
};

// The first selected row; -1 when none is.
int SelectedRow(const QTreeWidget* list);

// Puts picture `index` of the list's pictures (`picture`) into a cell; a row beyond
// the list is left alone.
void SetCellPicture(QTreeWidget* list, int row, int column, int index, const QIcon& picture);
void RemoveCellPicture(QTreeWidget* list, int row, int column);

// The index of the picture in a cell; -1 when it has none or the row does not exist.
int CellPicture(const QTreeWidget* list, int row, int column);
