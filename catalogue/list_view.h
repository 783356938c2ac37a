#pragma once

// The search window's two report-style lists, reached by row and column with the
// program's GBK text. A cell picture is kept with its index in the window's picture
// list, so that the mark a row carries can be read back.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QIcon;
class QTreeWidget;

QString ToQString(std::string_view ansi);
std::string FromQString(const QString& text);

int RowCount(const QTreeWidget* list);

// The text of a cell; empty beyond the rows.
std::string CellText(const QTreeWidget* list, int row, int column);

// Adds a row at the end with `cells` in columns 0, 1, ...; returns its index.
int AppendRow(QTreeWidget* list, const std::vector<std::string>& cells);

// The first selected row; -1 when none is.
int SelectedRow(const QTreeWidget* list);

// Puts picture `index` of the list's pictures (`picture`) into a cell; a row beyond
// the list is left alone.
void SetCellPicture(QTreeWidget* list, int row, int column, int index, const QIcon& picture);
void RemoveCellPicture(QTreeWidget* list, int row, int column);

// The index of the picture in a cell; -1 when it has none or the row does not exist.
int CellPicture(const QTreeWidget* list, int row, int column);
