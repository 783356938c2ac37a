// The list view control: columns, rows of cells, per-cell pictures read back by index,
// the selection and batched fills.

#include "platform/win/controls.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>
#include <string>

#include "platform/win/window.h"
#include "platform/win/window_widget.h"
#include "user_interface_test.h"

namespace {

using ControlsTest = support::UserInterfaceTest;

// Pictures held by an object that lives to the process's exit, as a catalogue client
// kept in a static does. Made before the control layer's first use, it is destroyed
// after any static object that layer makes on first use: freeing the pictures then
// must find the layer's records of live pictures intact (a freed set was written to
// before; the sanitizer build of the tests reports it as the program ends).
struct PicturesKeptToTheExit {
    ~PicturesKeptToTheExit() {
        if (images) win::ImageList_Destroy(images);
        if (icon) win::DestroyIcon(icon);
    }
    win::HIMAGELIST images = nullptr;
    win::HICON icon = nullptr;
} keptToTheExit;

std::string PngBytes() {
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST_F(ControlsTest, ListViewKeepsRowsCellsPicturesAndSelection) {
    win::HWND window = win::CreateWindowEx(0, "lists", win::WS_POPUP, 0, 0, 300, 200, nullptr);
    win::HWND list =
        win::CreateListView(window, 7, win::WS_CHILD | win::LVS_REPORT, 0, 0, 300, 200);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(win::CreateListView(nullptr, 7, win::LVS_REPORT, 0, 0, 10, 10), nullptr);

    // A hidden id column first, the title after it, inserted before the author.
    win::LVCOLUMN column{.mask = win::LVCF_TEXT | win::LVCF_WIDTH, .cx = 0, .pszText = "id"};
    EXPECT_EQ(win::ListView_InsertColumn(list, 0, &column), 0);
    column = {.mask = win::LVCF_TEXT | win::LVCF_WIDTH, .cx = 60, .pszText = "作者"};
    EXPECT_EQ(win::ListView_InsertColumn(list, 5, &column), 1);
    column = {.mask = win::LVCF_TEXT | win::LVCF_WIDTH, .cx = 170, .pszText = "书名"};
    EXPECT_EQ(win::ListView_InsertColumn(list, 1, &column), 1);
    auto* widget =
        qobject_cast<QTreeWidget*>(win::WidgetFromHandle(window)->findChild<QTreeWidget*>());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(win::ListViewFromWidget(widget), list);
    EXPECT_TRUE(widget->isColumnHidden(0));
    EXPECT_EQ(widget->headerItem()->text(1), QString::fromStdU16String(u"书名"));
    EXPECT_EQ(widget->headerItem()->text(2), QString::fromStdU16String(u"作者"));
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 0), 0);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 1), 170);

    // Rows: a batch with redraw off, one inserted before the others.
    win::SetWindowRedraw(list, 0);
    EXPECT_FALSE(widget->updatesEnabled());
    for (int row = 0; row < 3; ++row) {
        win::LVITEM item{
            .mask = win::LVIF_TEXT, .iItem = 100, .pszText = "b" + std::to_string(row)};
        EXPECT_EQ(win::ListView_InsertItem(list, &item), row);
        win::ListView_SetItemText(list, row, 1, "三体" + std::to_string(row));
    }
    win::LVITEM first{.mask = win::LVIF_TEXT, .iItem = 0, .pszText = "a"};
    EXPECT_EQ(win::ListView_InsertItem(list, &first), 0);
    win::SetWindowRedraw(list, 1);
    EXPECT_TRUE(widget->updatesEnabled());
    EXPECT_EQ(win::ListView_GetItemCount(list), 4);
    EXPECT_EQ(win::ListView_GetItemText(list, 1, 0), "b0");
    EXPECT_EQ(win::ListView_GetItemText(list, 3, 1), "三体2");
    EXPECT_EQ(widget->topLevelItem(3)->text(1), QString::fromStdU16String(u"三体2"));
    EXPECT_EQ(win::ListView_GetItemText(list, 9, 0), "");

    // A picture in a cell is read back by its index; another cell has none.
    const std::string png = PngBytes();
    win::HICON icon =
        win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(png.data()),
                                      static_cast<win::DWORD>(png.size()), 1, 0x00030000, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>("nope"), 4, 1,
                                            0x00030000, 0, 0, 0),
              nullptr);
    win::HIMAGELIST images = win::ImageList_Create(16, 16, win::ILC_COLOR32, 1, 1);
    EXPECT_EQ(win::ImageList_AddIcon(images, icon), 0);
    EXPECT_EQ(win::ImageList_AddIcon(images, icon), 1);
    EXPECT_EQ(win::ListView_SetImageList(list, images, win::LVSIL_SMALL), nullptr);
    win::LVITEM cell{
        .mask = win::LVIF_IMAGE, .iItem = 2, .iSubItem = 1, .pszText = {}, .iImage = 1};
    EXPECT_TRUE(win::ListView_SetItem(list, &cell));
    EXPECT_FALSE(widget->topLevelItem(2)->icon(1).isNull());
    win::LVITEM read{.mask = win::LVIF_IMAGE, .iItem = 2, .iSubItem = 1, .pszText = {}};
    ASSERT_TRUE(win::ListView_GetItem(list, &read));
    EXPECT_EQ(read.iImage, 1);
    read = {.mask = win::LVIF_IMAGE, .iItem = 1, .iSubItem = 1, .pszText = {}};
    ASSERT_TRUE(win::ListView_GetItem(list, &read));
    EXPECT_EQ(read.iImage, win::I_IMAGENONE);
    cell.iImage = win::I_IMAGENONE;
    EXPECT_TRUE(win::ListView_SetItem(list, &cell));
    EXPECT_TRUE(widget->topLevelItem(2)->icon(1).isNull());

    // The selection.
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED), -1);
    win::ListView_SetItemState(list, 2, win::LVIS_SELECTED | win::LVIS_FOCUSED,
                               win::LVIS_SELECTED | win::LVIS_FOCUSED);
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED), 2);
    EXPECT_EQ(win::ListView_GetNextItem(list, 2, win::LVNI_SELECTED), -1);
    EXPECT_EQ(widget->currentItem(), widget->topLevelItem(2));
    EXPECT_TRUE(win::ListView_EnsureVisible(list, 3, 0));
    win::ListView_SetItemState(list, -1, 0, win::LVIS_SELECTED);
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED), -1);

    EXPECT_TRUE(win::ListView_DeleteAllItems(list));
    EXPECT_EQ(win::ListView_GetItemCount(list), 0);
    EXPECT_TRUE(win::ImageList_Destroy(images));
    EXPECT_TRUE(win::DestroyIcon(icon));
    EXPECT_FALSE(win::DestroyIcon(icon));
    win::DestroyWindow(window);
    delete widget;
    EXPECT_EQ(win::ListView_GetItemCount(list), 0);
}

TEST_F(ControlsTest, PicturesCanBeFreedAfterTheLastTest) {
    const std::string png = PngBytes();
    keptToTheExit.icon =
        win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(png.data()),
                                      static_cast<win::DWORD>(png.size()), 1, 0x00030000, 0, 0, 0);
    ASSERT_NE(keptToTheExit.icon, nullptr);
    keptToTheExit.images = win::ImageList_Create(16, 16, win::ILC_COLOR32, 1, 1);
    EXPECT_EQ(win::ImageList_AddIcon(keptToTheExit.images, keptToTheExit.icon), 0);
    // Freed by the holder's destructor at the exit, after the window system has gone.
}

}  // namespace
