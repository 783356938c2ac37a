// What the taskbar shows of a window made from a record (the player window): its
// button, the program's icon at both sizes, and the title the program gives it.

#include <gtest/gtest.h>

#include "platform/win/window.h"
#include "platform/win/window_record.h"
#include "platform/win/windows/window_state.h"
#include "test_window_record.h"
#include "user_interface_test.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace {

using TaskbarTest = support::UserInterfaceTest;

::HICON ProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<::HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                             IMAGE_ICON, ::GetSystemMetrics(widthMetric),
                                             ::GetSystemMetrics(heightMetric), LR_SHARED));
}

// An unowned application window with the program's icons (resource 1, not the default
// one), and its title in UTF-16 as the taskbar reads it, after it became layered as
// the skin makes it.
TEST_F(TaskbarTest, RecordWindowHasATaskbarButtonWithTheProgramsIconAndTitle) {
    const win::HWND hwnd = win::CreateWindowFromRecord(win::records::TestWindow);
    ASSERT_TRUE(win::IsWindow(hwnd));
    const auto native = static_cast<::HWND>(win::detail::NativeOf(hwnd));
    win::SetWindowLong(hwnd, GWL_EXSTYLE, win::GetWindowLong(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    win::SetWindowText(hwnd, "书名 / 第1集");
    win::ShowWindow(hwnd, SW_SHOW);

    const ::LONG style = ::GetWindowLongW(native, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_EX_APPWINDOW);
    EXPECT_FALSE(style & WS_EX_TOOLWINDOW);
    EXPECT_EQ(::GetWindow(native, GW_OWNER), nullptr);

    const ::HICON bigIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    const ::HICON smallIcon = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    ASSERT_NE(bigIcon, nullptr);
    ASSERT_NE(smallIcon, nullptr);
    EXPECT_NE(bigIcon, ::LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_EQ(reinterpret_cast<::HICON>(::SendMessageW(native, WM_GETICON, ICON_BIG, 0)), bigIcon);
    EXPECT_EQ(reinterpret_cast<::HICON>(::SendMessageW(native, WM_GETICON, ICON_SMALL, 0)), smallIcon);

    wchar_t title[64] = {};
    ::GetWindowTextW(native, title, 64);
    EXPECT_STREQ(title, L"书名 / 第1集");
    win::DestroyRecordWindow(hwnd);
}

}  // namespace
