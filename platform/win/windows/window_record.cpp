// Windows made from window records: a top-level window of the record's caption and
// client size, with the fixed border a record window has, shown on the taskbar with
// the program's icon. Win32 ends the window and everything of it in DestroyWindow, so
// DestroyRecordWindow is that call.

#include "platform/win/window_record.h"

#include <unordered_set>

#include "platform/win/windows/window_record_data.h"
#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {
namespace {

// A caption, the system menu and a minimise box, and no sizing frame.
constexpr DWORD kRecordStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The windows made from records that are still windows. User-interface thread.
std::unordered_set<HWND> recordWindows;

// The program's icon (resource 1) at a size the system asks for, else the default
// application icon. Shared icons: the system keeps them for the process's lifetime.
::HICON ProgramIcon(int widthMetric, int heightMetric) {
    ::HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                 ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric),
                                 LR_SHARED);
    return icon ? static_cast<::HICON>(icon) : ::LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

HWND CreateWindowFromRecord(const WindowRecord& record, WindowGoneProc onGone) {
    ::RECT outer{0, 0, record.clientWidth, record.clientHeight};
    ::AdjustWindowRectEx(&outer, kRecordStyle, FALSE, 0);
    // On the taskbar even when it gets an owner later; the taskbar and Alt+Tab show
    // its title and the icons set below.
    const HWND hwnd = CreateWindowEx(WS_EX_APPWINDOW, record.caption, kRecordStyle, CW_USEDEFAULT,
                                     CW_USEDEFAULT, outer.right - outer.left,
                                     outer.bottom - outer.top);
    detail::WindowState* state = detail::Find(hwnd);
    if (!state) return nullptr;
    const ::HWND native = static_cast<::HWND>(state->native);
    ::SendMessageW(native, WM_SETICON, ICON_BIG,
                   reinterpret_cast<::LPARAM>(ProgramIcon(SM_CXICON, SM_CYICON)));
    ::SendMessageW(native, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<::LPARAM>(ProgramIcon(SM_CXSMICON, SM_CYSMICON)));
    recordWindows.insert(hwnd);
    state->onGone = [onGone = std::move(onGone)](HWND gone) {
        recordWindows.erase(gone);
        if (onGone) onGone(gone);
    };
    return hwnd;
}

BOOL DestroyRecordWindow(HWND hwnd) {
    if (!recordWindows.contains(hwnd)) return 0;
    return DestroyWindow(hwnd);
}

}  // namespace win
