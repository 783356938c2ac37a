// The list view control on Windows: the same calls as controls_test.cpp, with what the
// comctl32 list view itself holds read back from Win32.

#include <gtest/gtest.h>

#include <string>

#include "picture_encoding.h"
#include "platform/win/controls.h"
#include "platform/win/window.h"

namespace support {
void* NativeChild(const std::string& caption, int id);
std::string NativeHeader(void* list, int column);
std::string NativeCell(void* list, int row, int column);
int NativeCellImage(void* list, int row, int column);
unsigned long NativeTextColor(void* list);
}  // namespace support

namespace {

TEST(ControlsWindowsTest, ListViewKeepsRowsCellsPicturesAndSelection) {
    win::HWND window = win::CreateWindowEx(0, "lists", win::WS_POPUP, 0, 0, 300, 200, nullptr);
    win::HWND list =
        win::CreateListView(window, 7, win::WS_CHILD | win::LVS_REPORT, 0, 0, 300, 200);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(list) & 1, 0u) << "control handles are odd";
    EXPECT_EQ(win::CreateListView(nullptr, 7, win::LVS_REPORT, 0, 0, 10, 10), nullptr);
    void* native = support::NativeChild("lists", 7);
    ASSERT_NE(native, nullptr);

    // A hidden id column first, the title after it, inserted before the author.
    win::LVCOLUMN column{.mask = win::LVCF_TEXT | win::LVCF_WIDTH, .cx = 0, .pszText = "id"};
    EXPECT_EQ(win::ListView_InsertColumn(list, 0, &column), 0);
    column = {.mask = win::LVCF_TEXT | win::LVCF_WIDTH, .cx = 60, .pszText = "作者"};
    EXPECT_EQ(win::ListView_InsertColumn(list, 5, &column), 1);
    column = {.mask = win::LVCF_TEXT | win::LVCF_WIDTH, .cx = 170, .pszText = "书名"};
    EXPECT_EQ(win::ListView_InsertColumn(list, 1, &column), 1);
    EXPECT_EQ(support::NativeHeader(native, 1), "书名");
    EXPECT_EQ(support::NativeHeader(native, 2), "作者");
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 0), 0);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 1), 170);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 2), 60);

    // Rows: a batch with redraw off, one inserted before the others.
    win::SetWindowRedraw(list, 0);
    for (int row = 0; row < 3; ++row) {
        win::LVITEM item{
            .mask = win::LVIF_TEXT, .iItem = 100, .pszText = "b" + std::to_string(row)};
        EXPECT_EQ(win::ListView_InsertItem(list, &item), row);
        win::ListView_SetItemText(list, row, 1, "三体" + std::to_string(row));
    }
    win::LVITEM first{.mask = win::LVIF_TEXT, .iItem = 0, .pszText = "a"};
    EXPECT_EQ(win::ListView_InsertItem(list, &first), 0);
    win::SetWindowRedraw(list, 1);
    EXPECT_EQ(win::ListView_GetItemCount(list), 4);
    EXPECT_EQ(win::ListView_GetItemText(list, 1, 0), "b0");
    EXPECT_EQ(win::ListView_GetItemText(list, 3, 1), "三体2");
    EXPECT_EQ(support::NativeCell(native, 3, 1), "三体2");
    EXPECT_EQ(win::ListView_GetItemText(list, 9, 0), "");
    // A cell longer than the first buffer is read whole.
    const std::string longText(1000, 'x');
    win::ListView_SetItemText(list, 0, 2, longText);
    EXPECT_EQ(win::ListView_GetItemText(list, 0, 2), longText);

    // A picture in a cell is read back by its index; another cell has none; bytes that
    // are no PNG make no icon.
    const std::string png = test_pictures::EncodedFilled(4, 4, 0xFFFF0000u, "png");
    win::HICON icon =
        win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(png.data()),
                                      static_cast<win::DWORD>(png.size()), 1, 0x00030000, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    const std::string bmp = test_pictures::EncodedFilled(4, 4, 0xFFFF0000u, "bmp");
    for (const std::string& hostile : {std::string("nope"), bmp, png.substr(0, 12)}) {
        EXPECT_EQ(win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(hostile.data()),
                                                static_cast<win::DWORD>(hostile.size()), 1,
                                                0x00030000, 0, 0, 0),
                  nullptr)
            << hostile.size();
    }
    win::HIMAGELIST images = win::ImageList_Create(16, 16, win::ILC_COLOR32, 1, 1);
    EXPECT_EQ(win::ImageList_AddIcon(images, icon), 0);
    EXPECT_EQ(win::ImageList_AddIcon(images, icon), 1);
    EXPECT_EQ(win::ImageList_GetImageCount(images), 2);
    EXPECT_EQ(win::ListView_SetImageList(list, images, win::LVSIL_SMALL), nullptr);
    win::LVITEM cell{
        .mask = win::LVIF_IMAGE, .iItem = 2, .iSubItem = 1, .pszText = {}, .iImage = 1};
    EXPECT_TRUE(win::ListView_SetItem(list, &cell));
    EXPECT_EQ(support::NativeCellImage(native, 2, 1), 1);
    win::LVITEM read{.mask = win::LVIF_IMAGE, .iItem = 2, .iSubItem = 1, .pszText = {}};
    ASSERT_TRUE(win::ListView_GetItem(list, &read));
    EXPECT_EQ(read.iImage, 1);
    read = {.mask = win::LVIF_IMAGE, .iItem = 1, .iSubItem = 1, .pszText = {}};
    ASSERT_TRUE(win::ListView_GetItem(list, &read));
    EXPECT_EQ(read.iImage, win::I_IMAGENONE);
    // An index beyond the list's pictures shows none.
    cell.iImage = 5;
    EXPECT_TRUE(win::ListView_SetItem(list, &cell));
    read = {.mask = win::LVIF_IMAGE, .iItem = 2, .iSubItem = 1, .pszText = {}};
    ASSERT_TRUE(win::ListView_GetItem(list, &read));
    EXPECT_EQ(read.iImage, win::I_IMAGENONE);

    // The selection.
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED), -1);
    win::ListView_SetItemState(list, 2, win::LVIS_SELECTED | win::LVIS_FOCUSED,
                               win::LVIS_SELECTED | win::LVIS_FOCUSED);
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED), 2);
    EXPECT_EQ(win::ListView_GetNextItem(list, 2, win::LVNI_SELECTED), -1);
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED), 2);
    EXPECT_TRUE(win::ListView_EnsureVisible(list, 3, 0));
    EXPECT_FALSE(win::ListView_EnsureVisible(list, 4, 0));
    win::ListView_SetItemState(list, -1, 0, win::LVIS_SELECTED);
    EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_SELECTED), -1);

    // The text colour is the list view's own.
    const win::COLORREF grey = win::GetSysColor(win::COLOR_GRAYTEXT);
    EXPECT_TRUE(win::ListView_SetTextColor(list, grey));
    EXPECT_EQ(support::NativeTextColor(native), grey);

    EXPECT_TRUE(win::ListView_DeleteAllItems(list));
    EXPECT_EQ(win::ListView_GetItemCount(list), 0);
    // The list shares its pictures: destroying them leaves the list without any.
    EXPECT_TRUE(win::ImageList_Destroy(images));
    EXPECT_FALSE(win::ImageList_Destroy(images));
    EXPECT_TRUE(win::DestroyIcon(icon));
    EXPECT_FALSE(win::DestroyIcon(icon));
    win::DestroyWindow(window);
    // The control went with its window; its handle means nothing now.
    EXPECT_EQ(win::ListView_GetItemCount(list), 0);
    EXPECT_FALSE(win::ListView_InsertColumn(list, 0, &column) >= 0);
}

}  // namespace
