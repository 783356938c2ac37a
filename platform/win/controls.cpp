// Child controls over Qt Widgets: a list view in report mode is a QTreeWidget of top
// level rows; a cell keeps the index of its picture beside the icon it shows, so that
// the index can be read back.

#include "platform/win/controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/win/window_widget.h"

namespace win {

// An HICON here points to one of these records, made by CreateIconFromResourceEx.
struct IconRecord {
    QIcon icon;
};

// An HIMAGELIST points to one of these. The size becomes the list view's icon size, and a picture
// index counts into icons.
struct ImageListRecord {
    QSize size;
    std::vector<QIcon> icons;
};

namespace {

// Where a cell keeps the index of its picture.
constexpr int kPictureIndexRole = Qt::UserRole + 1;

// A new row takes the list's text colour (ListView_SetTextColor).
void ColorRow(QTreeWidget& widget, QTreeWidgetItem& row);

// A child control: its widget, and for a list view the pictures it shows.
struct ControlState {
    // Goes null when the widget is destroyed, before the destroyed handler erases the entry.
    QPointer<QWidget> widget;
    // Not owned. ImageList_Destroy sets it back to null for every control that uses the list.
    HIMAGELIST images = nullptr;
};

// The registries are never destroyed: an object that ends with the process (a static
// one, or one destroyed after main) may still free its pictures and controls, and a
// registry gone before it would be written to after being freed.
// Control handles are odd, so that they never equal a top-level window's (even) one.
std::unordered_map<HWND, ControlState>& Controls() {
    static auto* controls = new std::unordered_map<HWND, ControlState>;
    return *controls;
}
// It starts at 1 and grows by 2, so the handles are 3, 5, 7 and so on.
std::uintptr_t lastControlHandle = 1;

// The records made and not yet destroyed. A handle is used only when it is found here.
std::set<const IconRecord*>& LiveIcons() {
    static auto* icons = new std::set<const IconRecord*>;
    return *icons;
}
std::set<const ImageListRecord*>& LiveImageLists() {
    static auto* lists = new std::set<const ImageListRecord*>;
    return *lists;
}

// Null for unknown handles, for controls that are not list views, and for destroyed widgets, since
// qobject_cast of a null pointer is null.
ControlState* FindList(HWND list) {
    auto it = Controls().find(list);
    if (it == Controls().end() || !qobject_cast<QTreeWidget*>(it->second.widget)) return nullptr;
    return &it->second;
}

QTreeWidget* Widget(HWND list) {
    ControlState* state = FindList(list);
    return state ? static_cast<QTreeWidget*>(state->widget.data()) : nullptr;
}

// Null for rows outside 0 to count-1, so callers can check the list and the row in one test.
QTreeWidgetItem* Row(HWND list, int row) {
    QTreeWidget* widget = Widget(list);
    if (!widget || row < 0 || row >= widget->topLevelItemCount()) return nullptr;
    return widget->topLevelItem(row);
}

// A negative index, a list view without pictures, a destroyed image list or an index past its end
// all clear the cell. ListView_GetItem then reports I_IMAGENONE.
void SetPicture(HWND list, QTreeWidgetItem& row, int column, int index) {
    const ControlState* state = FindList(list);
    const HIMAGELIST images = state ? state->images : nullptr;
    if (index < 0 || !images || !LiveImageLists().contains(images) ||
        index >= static_cast<int>(images->icons.size())) {
        row.setIcon(column, QIcon());
        row.setData(column, kPictureIndexRole, QVariant());
        return;
    }
    row.setIcon(column, images->icons[index]);
    row.setData(column, kPictureIndexRole, index);
}

// Selection follows the state bit both ways. Focus can only be moved onto the row; clearing
// LVIS_FOCUSED leaves the current row unchanged.
void SetState(QTreeWidget& widget, QTreeWidgetItem& row, UINT state, UINT mask) {
    if (mask & LVIS_SELECTED) row.setSelected(state & LVIS_SELECTED);
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
        widget.selectionModel()->setCurrentIndex(widget.indexFromItem(&row),
                                                 QItemSelectionModel::NoUpdate);
    }
}

// Rebuilds the state bits from Qt: selected from the item, focused from whether it is the current
// item.
UINT StateOf(const QTreeWidget& widget, const QTreeWidgetItem& row) {
    return (row.isSelected() ? LVIS_SELECTED : 0) |
           (widget.currentItem() == &row ? LVIS_FOCUSED : 0);
}

}  // namespace

// A widget that already has a handle gets the same one back, found by a linear search of the
// registry. A new one is registered under a new odd handle, which is erased when the widget is
// destroyed.
HWND ControlFromWidget(QWidget* widget) {
    if (!widget) return nullptr;
    for (const auto& [handle, state] : Controls())
        if (state.widget == widget) return handle;
    lastControlHandle += 2;
    auto* handle = reinterpret_cast<HWND>(lastControlHandle);
    Controls()[handle] = ControlState{.widget = widget};
    QObject::connect(widget, &QObject::destroyed, [handle] { Controls().erase(handle); });
    return handle;
}

QWidget* ControlWidget(HWND control) {
    auto it = Controls().find(control);
    return it == Controls().end() ? nullptr : it->second.widget.data();
}

HWND ListViewFromWidget(QTreeWidget* widget) {
    return ControlFromWidget(widget);
}

// The control id is kept as the object name. The list starts with no columns until
// ListView_InsertColumn adds them.
HWND CreateListView(HWND parent, int id, DWORD style, int x, int y, int width, int height) {
    QWidget* owner = WidgetFromHandle(parent);
    if (!owner) return nullptr;
    auto* widget = new QTreeWidget(owner);
    widget->setObjectName(QString::number(id));
    widget->setRootIsDecorated(false);
    widget->setColumnCount(0);
    widget->header()->setStretchLastSection(false);
    widget->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
    widget->setGeometry(x, y, width, height);
    if (style & static_cast<DWORD>(WS_VISIBLE)) widget->show();
    return ListViewFromWidget(widget);
}

// The data may be in any image format QPixmap can read. It is stretched to cx by cy only when both
// are positive, and otherwise keeps its own size.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL, DWORD, int cx, int cy, UINT) {
    QPixmap picture;
    if (!bits || !picture.loadFromData(bits, size)) return nullptr;
    if (cx > 0 && cy > 0) {
        picture = picture.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    auto* icon = new IconRecord{QIcon(picture)};
    LiveIcons().insert(icon);
    return icon;
}

// Only a registered record is deleted, so a handle that is unknown or already destroyed returns 0.
BOOL DestroyIcon(HICON icon) {
    if (!LiveIcons().erase(icon)) return 0;
    delete icon;
    return 1;
}

// The initial count only reserves space; the list starts empty.
HIMAGELIST ImageList_Create(int cx, int cy, UINT, int initial, int) {
    auto* list = new ImageListRecord{QSize(cx, cy), {}};
    list->icons.reserve(static_cast<std::size_t>(std::max(0, initial)));
    LiveImageLists().insert(list);
    return list;
}

// The icon's QIcon is copied in, so destroying the icon later leaves the list's picture in place.
// The first icon added gets index 0.
int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    if (!LiveImageLists().contains(list) || !LiveIcons().contains(icon)) return -1;
    list->icons.push_back(icon->icon);
    return static_cast<int>(list->icons.size()) - 1;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return LiveImageLists().contains(list) ? static_cast<int>(list->icons.size()) : 0;
}

// Rows keep the icons they already show, because each row holds its own QIcon.
BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!LiveImageLists().erase(list)) return 0;
    for (auto& [handle, state] : Controls())
        if (state.images == list) state.images = nullptr;
    delete list;
    return 1;
}

// Positions past the end append. With 2 columns, a request for column 5 inserts at 2 and returns
// 2.
int ListView_InsertColumn(HWND list, int column, const LVCOLUMN* info) {
    QTreeWidget* widget = Widget(list);
    if (!widget || !info || column < 0) return -1;
    const int count = widget->columnCount();
    const int at = std::min(column, count);
    QTreeWidgetItem* header = widget->headerItem();
    // Qt's header has no insertion: the later headers move one place on.
    widget->setColumnCount(count + 1);
    // Only header texts are moved; row cells keep their columns.
    for (int moved = count; moved > at; --moved) header->setText(moved, header->text(moved - 1));
    header->setText(at, (info->mask & LVCF_TEXT) ? ToolkitText(info->pszText) : QString());
    if (info->mask & LVCF_WIDTH) ListView_SetColumnWidth(list, at, info->cx);
    return at;
}

BOOL ListView_SetColumnWidth(HWND list, int column, int cx) {
    QTreeWidget* widget = Widget(list);
    if (!widget || column < 0 || column >= widget->columnCount()) return 0;
    // A width of 0 hides the column. Any positive width shows it and sets that width.
    widget->setColumnHidden(column, cx == 0);
    if (cx > 0) widget->setColumnWidth(column, cx);
    if (cx == LVSCW_AUTOSIZE_USEHEADER)
        widget->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    return 1;
}

int ListView_GetColumnWidth(HWND list, int column) {
    QTreeWidget* widget = Widget(list);
    if (!widget || column < 0 || column >= widget->columnCount()) return 0;
    return widget->isColumnHidden(column) ? 0 : widget->columnWidth(column);
}

// Only sub-item 0 can be inserted. A row index past the end is clamped to an append, and the
// actual row is returned.
int ListView_InsertItem(HWND list, const LVITEM* item) {
    QTreeWidget* widget = Widget(list);
    if (!widget || !item || item->iItem < 0 || item->iSubItem != 0) return -1;
    const int at = std::min(item->iItem, widget->topLevelItemCount());
    auto* row = new QTreeWidgetItem;
    if (item->mask & LVIF_TEXT) row->setText(0, ToolkitText(item->pszText));
    widget->insertTopLevelItem(at, row);
    // The colour is applied before the picture and state, and only to the columns that exist now.
    ColorRow(*widget, *row);
    if (item->mask & LVIF_IMAGE) SetPicture(list, *row, 0, item->iImage);
    if (item->mask & LVIF_STATE) SetState(*widget, *row, item->state, item->stateMask);
    return at;
}

BOOL ListView_SetItem(HWND list, const LVITEM* item) {
    QTreeWidgetItem* row = item ? Row(list, item->iItem) : nullptr;
    if (!row || item->iSubItem < 0) return 0;
    if (item->mask & LVIF_TEXT) row->setText(item->iSubItem, ToolkitText(item->pszText));
    if (item->mask & LVIF_IMAGE) SetPicture(list, *row, item->iSubItem, item->iImage);
    // Row() found the row, so Widget(list) is not null here.
    if (item->mask & LVIF_STATE) SetState(*Widget(list), *row, item->state, item->stateMask);
    return 1;
}

BOOL ListView_GetItem(HWND list, LVITEM* item) {
    const QTreeWidgetItem* row = item ? Row(list, item->iItem) : nullptr;
    if (!row || item->iSubItem < 0) return 0;
    if (item->mask & LVIF_TEXT) {
        item->pszText = AnsiText(row->text(item->iSubItem));
    }
    if (item->mask & LVIF_IMAGE) {
        const QVariant index = row->data(item->iSubItem, kPictureIndexRole);
        // Cells without a stored index report I_IMAGENONE.
        item->iImage = index.isValid() ? index.toInt() : I_IMAGENONE;
    }
    if (item->mask & LVIF_STATE) item->state = StateOf(*Widget(list), *row) & item->stateMask;
    return 1;
}

void ListView_SetItemText(HWND list, int item, int subItem, const std::string& text) {
    LVITEM cell{.mask = LVIF_TEXT, .iItem = item, .iSubItem = subItem, .pszText = text};
    ListView_SetItem(list, &cell);
}

std::string ListView_GetItemText(HWND list, int item, int subItem) {
    LVITEM cell{.mask = LVIF_TEXT, .iItem = item, .iSubItem = subItem, .pszText = {}};
    // An unknown list or row gives an empty string.
    return ListView_GetItem(list, &cell) ? cell.pszText : std::string();
}

int ListView_GetItemCount(HWND list) {
    QTreeWidget* widget = Widget(list);
    return widget ? widget->topLevelItemCount() : 0;
}

BOOL ListView_DeleteAllItems(HWND list) {
    QTreeWidget* widget = Widget(list);
    if (!widget) return 0;
    widget->clear();
    return 1;
}

int ListView_GetNextItem(HWND list, int start, UINT flags) {
    QTreeWidget* widget = Widget(list);
    if (!widget) return -1;
    // A start of -1 begins at row 0. A row matches when it has every selected or focused bit asked
    // for; when neither is asked for, the first row after start matches.
    for (int row = std::max(0, start + 1); row < widget->topLevelItemCount(); ++row) {
        const UINT state = StateOf(*widget, *widget->topLevelItem(row));
        if ((state & flags) == (flags & (LVNI_SELECTED | LVNI_FOCUSED))) return row;
    }
    return -1;
}

void ListView_SetItemState(HWND list, int item, UINT state, UINT mask) {
    QTreeWidget* widget = Widget(list);
    if (!widget) return;
    // An item of -1 applies the state to every row.
    if (item == -1) {
        for (int row = 0; row < widget->topLevelItemCount(); ++row)
            SetState(*widget, *widget->topLevelItem(row), state, mask);
    } else if (QTreeWidgetItem* row = Row(list, item)) {
        SetState(*widget, *row, state, mask);
    }
}

BOOL ListView_EnsureVisible(HWND list, int item, BOOL) {
    QTreeWidgetItem* row = Row(list, item);
    if (!row) return 0;
    Widget(list)->scrollToItem(row);
    return 1;
}

// Returns the previous list. A handle that is not a live image list detaches the pictures. Rows
// already drawn keep their icons.
HIMAGELIST ListView_SetImageList(HWND list, HIMAGELIST images, int) {
    ControlState* state = FindList(list);
    if (!state) return nullptr;
    const HIMAGELIST previous = state->images;
    state->images = LiveImageLists().contains(images) ? images : nullptr;
    if (state->images) Widget(list)->setIconSize(state->images->size);
    return previous;
}

void SetWindowRedraw(HWND control, BOOL redraw) {
    // Only list views are affected; other controls ignore this call.
    if (QTreeWidget* widget = Widget(control)) widget->setUpdatesEnabled(redraw != 0);
}

namespace {

// The brush of a row's text for a colour; CLR_DEFAULT is the list's own.
QBrush TextBrush(COLORREF color) {
    // A COLORREF packs red in the low byte, then green, then blue, so 0x0000FF is pure red.
    if (color == CLR_DEFAULT) return QBrush();
    return QBrush(QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                         static_cast<int>((color >> 16) & 0xFF)));
}

// Where a list keeps its text colour, for rows added later.
constexpr char kTextColorProperty[] = "velmorandisTextColor";

// Rows get the colour only when ListView_SetTextColor stored one. Otherwise they keep the widget's
// default.
void ColorRow(QTreeWidget& widget, QTreeWidgetItem& row) {
    const QVariant color = widget.property(kTextColorProperty);
    if (!color.isValid()) return;
    const QBrush brush = TextBrush(color.toUInt());
    for (int column = 0; column < widget.columnCount(); ++column) row.setForeground(column, brush);
}

}  // namespace

COLORREF GetSysColor(int index) {
    // Only COLOR_GRAYTEXT has an answer, the palette's disabled text colour. Every other index
    // gives 0.
    if (index != COLOR_GRAYTEXT) return 0;
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    return static_cast<COLORREF>(grey.red()) | (static_cast<COLORREF>(grey.green()) << 8) |
           (static_cast<COLORREF>(grey.blue()) << 16);
}

BOOL ListView_SetTextColor(HWND list, COLORREF color) {
    QTreeWidget* widget = Widget(list);
    if (!widget) return 0;
    // CLR_DEFAULT removes the stored colour, so that later rows take the list's own again.
    widget->setProperty(kTextColorProperty,
                        color == CLR_DEFAULT ? QVariant() : QVariant(static_cast<uint>(color)));
    const QBrush brush = TextBrush(color);
    for (int row = 0; row < widget->topLevelItemCount(); ++row)
        for (int column = 0; column < widget->columnCount(); ++column)
            widget->topLevelItem(row)->setForeground(column, brush);
    return 1;
}

BOOL EnableWindow(HWND control, BOOL enable) {
    QWidget* widget = ControlWidget(control);
    if (!widget) return 0;
    // The result follows EnableWindow: it is nonzero when the control was disabled before the
    // call.
    const BOOL wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND control) {
    QWidget* widget = ControlWidget(control);
    return widget && widget->isEnabled() ? 1 : 0;
}

void Button_SetStyle(HWND button, DWORD style, BOOL) {
    // BS_DEFPUSHBUTTON makes the button the default one. Any other style clears that.
    if (auto* widget = qobject_cast<QPushButton*>(ControlWidget(button)))
        widget->setDefault((style & BS_DEFPUSHBUTTON) != 0);
}

void Button_Click(HWND button) {
    if (auto* widget = qobject_cast<QPushButton*>(ControlWidget(button))) widget->click();
}

void Edit_LimitText(HWND edit, int limit) {
    // A limit of 0 or less sets the limit to 32767.
    if (auto* widget = qobject_cast<QLineEdit*>(ControlWidget(edit)))
        widget->setMaxLength(limit > 0 ? limit : 32767);
}

}  // namespace win
