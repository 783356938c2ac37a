/*
 * Thin wrappers over the platform's report-style list calls that reach cells by row and column.
 * RowFill batches row insertions with redrawing switched off, and from time to time shows the
 * batch and dispatches waiting input. The picture calls set or read a cell's image index.
 */
#include "catalogue/list_view.h"

#include "platform/win/controls.h"
#include "web/message_waits.h"

int RowCount(win::HWND list) {
    return win::ListView_GetItemCount(list);
}

std::string CellText(win::HWND list, int row, int column) {
    return win::ListView_GetItemText(list, row, column);
}

// The row is inserted with column 0's text, which is empty when there are no cells. The other
// columns are then set on the index that insertion returned. A negative index from a failed
// insertion is returned as it is, and no cells are set.
int AppendRow(win::HWND list, const std::vector<std::string>& cells) {
    win::LVITEM first{.mask = win::LVIF_TEXT,
                      .iItem = win::ListView_GetItemCount(list),
                      .pszText = cells.empty() ? std::string() : cells[0]};
    const int row = win::ListView_InsertItem(list, &first);
    if (row < 0) return row;
    for (std::size_t column = 1; column < cells.size(); ++column)
        win::ListView_SetItemText(list, row, static_cast<int>(column), cells[column]);
    return row;
}

RowFill::RowFill(win::HWND list) : list(list), lastPump(std::chrono::steady_clock::now()) {}

RowFill::~RowFill() {
    Flush();
}

void RowFill::Add(const std::vector<std::string>& cells) {
    // The row goes in at once, unseen until the batch is shown. A list gone meanwhile
    // takes no rows: the calls fail on its handle.
    if (!hidingRows) {
        win::SetWindowRedraw(list, 0);
        hidingRows = true;
    }
    AppendRow(list, cells);
}

void RowFill::Flush() {
    if (!hidingRows) return;
    win::SetWindowRedraw(list, 1);
    hidingRows = false;
}

bool RowFill::PumpWhenDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump < kFillInputInterval) return false;
    // The batch is shown before input is dispatched, so the rows added so far are on screen while
    // handlers run.
    Flush();
    web::PumpPendingInput();
    // Taken after dispatching, so the interval counts from the end of the dispatch: a slow handler
    // does not make the next call due at once.
    lastPump = std::chrono::steady_clock::now();
    return true;
}

int SelectedRow(win::HWND list) {
    return win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED);
}

void SetCellPicture(win::HWND list, int row, int column, int index) {
    win::LVITEM cell{.mask = win::LVIF_IMAGE, .iItem = row, .iSubItem = column, .iImage = index};
    win::ListView_SetItem(list, &cell);
}

void RemoveCellPicture(win::HWND list, int row, int column) {
    SetCellPicture(list, row, column, win::I_IMAGENONE);
}

int CellPicture(win::HWND list, int row, int column) {
    win::LVITEM cell{.mask = win::LVIF_IMAGE, .iItem = row, .iSubItem = column};
    // A failed read and a negative index, such as I_IMAGENONE, both read as -1.
    if (!win::ListView_GetItem(list, &cell) || cell.iImage < 0) return -1;
    return cell.iImage;
}
