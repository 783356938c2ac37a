// The window system's constants, taken before the Win32 headers make macros of the
// same names, must have the Win32 values: the program passes them to Win32 as they are.

#include <cstdint>

#include "platform/win/cursors.h"
#include "platform/win/desktop_composition.h"
#include "platform/win/input.h"
#include "platform/win/keyboard.h"
#include "platform/win/screen.h"
#include "platform/win/threads.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"

// Each name once: copied here under a k prefix (## keeps the name from expanding), and
// compared after windows.h with the macro of that name.
#define VELMORANDIS_WIN_CONSTANTS(X)                                                           \
    X(WM_CREATE) X(WM_DESTROY) X(WM_MOVE) X(WM_SIZE) X(WM_ACTIVATE) X(WM_SETFOCUS)             \
    X(WM_KILLFOCUS) X(WM_PAINT) X(WM_CLOSE) X(WM_SHOWWINDOW) X(WM_SETCURSOR)                   \
    X(WM_GETMINMAXINFO) X(WM_NCDESTROY) X(WM_NCHITTEST) X(WM_NCPAINT) X(WM_NCMOUSEMOVE)        \
    X(WM_NCLBUTTONDOWN) X(WM_NCLBUTTONUP) X(WM_NCLBUTTONDBLCLK) X(WM_NCRBUTTONDOWN)            \
    X(WM_NCRBUTTONUP) X(WM_NCRBUTTONDBLCLK) X(WM_KEYDOWN) X(WM_KEYUP) X(WM_CHAR)               \
    X(WM_SYSCOMMAND) X(WM_TIMER) X(WM_MOUSEMOVE) X(WM_LBUTTONDOWN) X(WM_LBUTTONUP)             \
    X(WM_LBUTTONDBLCLK) X(WM_RBUTTONDOWN) X(WM_RBUTTONUP) X(WM_RBUTTONDBLCLK)                  \
    X(WM_MBUTTONDOWN) X(WM_MBUTTONUP) X(WM_MOUSEWHEEL) X(WM_MOUSEHOVER) X(WM_MOUSELEAVE)       \
    X(WM_USER) X(WM_APP) X(SIZE_RESTORED) X(SIZE_MINIMIZED) X(SIZE_MAXIMIZED) X(MK_LBUTTON)    \
    X(MK_RBUTTON) X(MK_SHIFT) X(MK_CONTROL) X(MK_MBUTTON) X(HTTRANSPARENT) X(HTNOWHERE)        \
    X(HTCLIENT) X(HTCAPTION) X(HTLEFT) X(HTRIGHT) X(HTTOP) X(HTTOPLEFT) X(HTTOPRIGHT)          \
    X(HTBOTTOM) X(HTBOTTOMLEFT) X(HTBOTTOMRIGHT) X(SC_SIZE) X(SC_MOVE) X(SC_MINIMIZE)          \
    X(SC_MAXIMIZE) X(SC_CLOSE) X(SC_RESTORE) X(GWL_STYLE) X(GWL_EXSTYLE)     \
    X(WS_OVERLAPPED) X(WS_MAXIMIZEBOX) X(WS_MINIMIZEBOX) X(WS_THICKFRAME) X(WS_SYSMENU)        \
    X(WS_CAPTION) X(WS_VISIBLE) X(WS_POPUP) X(WS_OVERLAPPEDWINDOW) X(WS_EX_TOPMOST)            \
    X(WS_EX_TRANSPARENT) X(WS_EX_TOOLWINDOW) X(WS_EX_APPWINDOW) X(WS_EX_LAYERED)               \
    X(WS_EX_NOACTIVATE) X(SW_HIDE) X(SW_SHOWNORMAL) X(SW_SHOWMINIMIZED) X(SW_SHOWMAXIMIZED)    \
    X(SW_MAXIMIZE) X(SW_SHOWNOACTIVATE) X(SW_SHOW) X(SW_MINIMIZE) X(SW_SHOWMINNOACTIVE)        \
    X(SW_SHOWNA) X(SW_RESTORE) X(SWP_NOSIZE) X(SWP_NOMOVE) X(SWP_NOZORDER) X(SWP_NOACTIVATE)   \
    X(SWP_FRAMECHANGED) X(SWP_SHOWWINDOW) X(SWP_HIDEWINDOW) X(SWP_NOCOPYBITS) X(VK_RETURN)     \
    X(VK_SHIFT) X(VK_CONTROL) X(VK_MENU) X(VK_ESCAPE) X(VK_SPACE) X(VK_PRIOR) X(VK_NEXT)       \
    X(VK_END) X(VK_HOME) X(VK_LEFT) X(VK_UP) X(VK_RIGHT) X(VK_DOWN) X(VK_F3) X(VK_OEM_4)       \
    X(VK_OEM_6) X(VK_DELETE) X(TME_HOVER) X(TME_LEAVE) X(TME_CANCEL) X(HOVER_DEFAULT)        \
    X(USER_TIMER_MINIMUM) X(TIME_ONESHOT) X(TIME_PERIODIC) X(INFINITE) X(WAIT_OBJECT_0)        \
    X(WAIT_TIMEOUT) X(WAIT_FAILED) X(SM_CXSCREEN) X(SM_CYSCREEN) X(ABM_GETSTATE)               \
    X(ABM_GETTASKBARPOS) X(ABS_AUTOHIDE) X(ABS_ALWAYSONTOP) X(ABE_LEFT) X(ABE_TOP)             \
    X(ABE_RIGHT) X(ABE_BOTTOM) X(MONITOR_DEFAULTTONULL) X(MONITOR_DEFAULTTOPRIMARY)            \
    X(S_OK) X(E_NOTIMPL)                                                                       \
    X(VER_PLATFORM_WIN32_WINDOWS) X(VER_PLATFORM_WIN32_NT) X(DWM_BB_ENABLE)                    \
    X(DWM_BB_BLURREGION)

namespace ours {
#define VELMORANDIS_COPY(name) constexpr auto k##name = win::name;
VELMORANDIS_WIN_CONSTANTS(VELMORANDIS_COPY)
#undef VELMORANDIS_COPY
}  // namespace ours

// The standard cursors are resource numbers in Win32 (MAKEINTRESOURCE of these).
static_assert(win::IDC_ARROW == 32512 && win::IDC_WAIT == 32514 && win::IDC_HAND == 32649);

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

// Compared as 32-bit patterns: WS_POPUP is negative as our LONG and unsigned as Win32's.
#define VELMORANDIS_AGREE(name)                                                            \
    static_assert(static_cast<std::uint32_t>(ours::k##name) ==                             \
                      static_cast<std::uint32_t>(name),                                    \
                  #name " differs from its Win32 value");
VELMORANDIS_WIN_CONSTANTS(VELMORANDIS_AGREE)
#undef VELMORANDIS_AGREE

// 64-bit Win32 names these by their pointer-sized forms only.
static_assert(win::GWL_HWNDPARENT == -8 && GWLP_HWNDPARENT == -8);
static_assert(win::GCL_HCURSOR == -12 && GCLP_HCURSOR == -12);
