#include "catalogue/list_view.h"

#include <QIcon>
#include <QTreeWidget>

#include "platform/text/code_page.h"

namespace {

// Where a cell keeps the index of its picture.
constexpr int kPictureIndexRole = Qt::UserRole + 1;

QTreeWidgetItem* Row(const QTreeWidget* list, int row) {
    if (!list || row < 0 || row >= list->topLevelItemCount()) return nullptr;
    return list->topLevelItem(row);
}

}  // namespace

QString ToQString(std::string_view ansi) {
    return QString::fromStdU16String(text::AnsiToWide(ansi));
}

std::string FromQString(const QString& text) {
    return text::WideToAnsi(text.toStdU16String());
}

int RowCount(const QTreeWidget* list) {
    return list ? list->topLevelItemCount() : 0;
}

std::string CellText(const QTreeWidget* list, int row, int column) {
    const QTreeWidgetItem* item = Row(list, row);
    return item ? FromQString(item->text(column)) : std::string();
}

int AppendRow(QTreeWidget* list, const std::vector<std::string>& cells) {
    auto* item = new QTreeWidgetItem;
    for (std::size_t column = 0; column < cells.size(); ++column)
        item->setText(static_cast<int>(column), ToQString(cells[column]));
    list->addTopLevelItem(item);
    return list->topLevelItemCount() - 1;
}

int SelectedRow(const QTreeWidget* list) {
    for (int row = 0; row < RowCount(list); ++row)
        if (list->topLevelItem(row)->isSelected()) return row;
    return -1;
}

void SetCellPicture(QTreeWidget* list, int row, int column, int index, const QIcon& picture) {
    QTreeWidgetItem* item = Row(list, row);
    if (!item) return;
    item->setIcon(column, picture);
    item->setData(column, kPictureIndexRole, index);
}

void RemoveCellPicture(QTreeWidget* list, int row, int column) {
    QTreeWidgetItem* item = Row(list, row);
    if (!item) return;
    item->setIcon(column, QIcon());
    item->setData(column, kPictureIndexRole, QVariant());
}

int CellPicture(const QTreeWidget* list, int row, int column) {
    const QTreeWidgetItem* item = Row(list, row);
    if (!item) return -1;
    const QVariant index = item->data(column, kPictureIndexRole);
    return index.isValid() ? index.toInt() : -1;
}
