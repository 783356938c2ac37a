#pragma once

// The search window's two report-style lists, reached by row and column with the
// program's GBK text. A cell's picture is an index into the list's image list, so the
// mark a row carries can be read back.

#include <chrono>
#include <string>
#include <vector>

#include "platform/win/window.h"

int RowCount(win::HWND list);

// The text of a cell; empty beyond the rows.
std::string CellText(win::HWND list, int row, int column);

// Adds a row at the end with `cells` in columns 0, 1, ...; returns its index.
int AppendRow(win::HWND list, const std::vector<std::string>& cells);

// How often a long fill lets waiting input through: about once a frame, so that a
// click is handled within a frame or two while the list repaints a few dozen times a
// second at most, not once per row.
inline constexpr std::chrono::milliseconds kFillInputInterval{16};

// Rows added in batches: the rows of a batch go into the list with its redrawing off,
// and show together. A loop that fills a list asks PumpWhenDue before each row; when
// the interval has passed, the batch shows and waiting input is dispatched, after
// which the caller checks that its window is still open. The destructor shows what is
// still hidden.
class RowFill {
  public:
    explicit RowFill(win::HWND list);
    ~RowFill();
    RowFill(const RowFill&) = delete;
    RowFill& operator=(const RowFill&) = delete;

    void Add(const std::vector<std::string>& cells);
    // Shows the batch's rows now.
    void Flush();
    // True when input was dispatched: the list and its window may be gone since.
    bool PumpWhenDue();

  private:
    win::HWND list;
    bool hidingRows = false;
    std::chrono::steady_clock::time_point lastPump;
};

// The first selected row; -1 when none is.
int SelectedRow(win::HWND list);

// Puts picture `index` of the list's image list into a cell; a row beyond the list is
// left alone.
void SetCellPicture(win::HWND list, int row, int column, int index);
void RemoveCellPicture(win::HWND list, int row, int column);

// The index of the picture in a cell; -1 when it has none or the row does not exist.
int CellPicture(win::HWND list, int row, int column);
