#include "catalogue/list_view.h"

#include <QIcon>
#include <QTreeWidget>

#include "platform/text/code_page.h"
#include "web/message_waits.h"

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

namespace {

QTreeWidgetItem* NewRow(const std::vector<std::string>& cells) {
    auto* item = new QTreeWidgetItem;
    for (std::size_t column = 0; column < cells.size(); ++column)
        item->setText(static_cast<int>(column), ToQString(cells[column]));
    return item;
}

}  // namespace

int AppendRow(QTreeWidget* list, const std::vector<std::string>& cells) {
    list->addTopLevelItem(NewRow(cells));
    return list->topLevelItemCount() - 1;
}

RowFill::RowFill(QTreeWidget* list) : list(list), lastPump(std::chrono::steady_clock::now()) {}

RowFill::~RowFill() {
    Flush();
}

void RowFill::Add(const std::vector<std::string>& cells) {
    waiting.append(NewRow(cells));
}

void RowFill::Flush() {
    if (waiting.isEmpty()) return;
    if (!list) {
        qDeleteAll(waiting);
    } else {
        const bool updating = list->updatesEnabled();
        list->setUpdatesEnabled(false);
        list->addTopLevelItems(waiting);
        list->setUpdatesEnabled(updating);
    }
    waiting.clear();
}

bool RowFill::PumpWhenDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump < kFillInputInterval) return false;
    Flush();
    web::PumpPendingInput();
    lastPump = std::chrono::steady_clock::now();
    return true;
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
