// Top-level windows over real Win32 windows: one registered class whose procedure,
// the trampoline, hands each message to the chain kept per window, with the window
// handles inside the messages turned into ours.

#include "platform/win/window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/win/input.h"
#include "platform/win/windows/app_commands.h"
#include "platform/win/windows/control_state.h"
#include "platform/win/windows/dialog_record.h"
#include "platform/win/windows/native_text.h"
#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {

// The structures the program passes by pointer to Win32 unchanged.
static_assert(sizeof(POINT) == sizeof(::POINT) && sizeof(RECT) == sizeof(::RECT) &&
              sizeof(SIZE) == sizeof(::SIZE));
static_assert(sizeof(MINMAXINFO) == sizeof(::MINMAXINFO));

namespace detail {
namespace {

// The live windows, by our handle. Written on the user-interface thread; read from
// any thread by IsWindow and PostMessage. Guarded by registryLock.
std::mutex registryLock;
std::unordered_map<HWND, std::unique_ptr<WindowState>> registry;
std::uintptr_t lastHandle = 0;

// States of windows gone while a procedure of theirs may still be on the stack; freed
// once no message of ours is being handled. User-interface thread.
std::vector<std::unique_ptr<WindowState>> retired;
int handlingDepth = 0;

// Sees the application commands of every window first (app_commands.h). Never
// destroyed: a service may let go of it from a static object's destructor at exit.
// User-interface thread.
AppCommandHandler& AppCommandHandlerSlot() {
    static auto* handler = new AppCommandHandler;
    return *handler;
}

}  // namespace

WindowState* Find(HWND hwnd) {
    std::lock_guard guard(registryLock);
    auto it = registry.find(hwnd);
    return it == registry.end() ? nullptr : it->second.get();
}

void* NativeOf(HWND hwnd) {
    std::lock_guard guard(registryLock);
    auto it = registry.find(hwnd);
    return it == registry.end() ? nullptr : it->second->native;
}

WindowState* FindNative(void* native) {
    if (!native) return nullptr;
    auto* state = reinterpret_cast<WindowState*>(
        ::GetWindowLongPtrW(static_cast<::HWND>(native), GWLP_USERDATA));
    if (!state) return nullptr;
    // The user data of a window of another class means nothing to us.
    wchar_t className[64] = {};
    ::GetClassNameW(static_cast<::HWND>(native), className, 64);
    return std::wstring_view(className) == kWindowClassName ? state : nullptr;
}

HWND HandleOfNative(void* native) {
    WindowState* state = FindNative(native);
    return state ? state->handle : nullptr;
}

namespace {

// Counts the messages being handled, so that a gone window's state outlives every
// procedure call that may still use it.
struct Handling {
    Handling() { ++handlingDepth; }
    ~Handling() {
        if (--handlingDepth == 0) retired.clear();
    }
};

void Retire(HWND hwnd) {
    std::unique_ptr<WindowState> state;
    {
        std::lock_guard guard(registryLock);
        auto it = registry.find(hwnd);
        if (it == registry.end()) return;
        state = std::move(it->second);
        registry.erase(it);
    }
    retired.push_back(std::move(state));
}

}  // namespace
}  // namespace detail

using detail::Find;
using detail::WindowState;

namespace {

// HWND_TOPMOST and HWND_NOTOPMOST, ours and Win32's: the Win32 macros would cast to
// whichever HWND is in scope.
const HWND kTopmost = reinterpret_cast<HWND>(std::intptr_t{-1});
const HWND kNotTopmost = reinterpret_cast<HWND>(std::intptr_t{-2});
const ::HWND kNativeTopmost = reinterpret_cast<::HWND>(std::intptr_t{-1});
const ::HWND kNativeNotTopmost = reinterpret_cast<::HWND>(std::intptr_t{-2});

::HWND Native(HWND hwnd) { return static_cast<::HWND>(detail::NativeOf(hwnd)); }

// Message parameters that hold a window: Win32's on the way in, ours on the way out.
std::pair<WPARAM, LPARAM> HandlesToOurs(UINT message, WPARAM w, LPARAM l) {
    auto ours = [](std::uintptr_t native) {
        return reinterpret_cast<std::uintptr_t>(detail::HandleOfNative(reinterpret_cast<void*>(native)));
    };
    switch (message) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_SETCURSOR: return {ours(w), l};
        case WM_ACTIVATE: return {w, static_cast<LPARAM>(ours(static_cast<std::uintptr_t>(l)))};
        default: return {w, l};
    }
}

std::pair<WPARAM, LPARAM> HandlesToNative(UINT message, WPARAM w, LPARAM l) {
    auto native = [](std::uintptr_t ours) {
        return reinterpret_cast<std::uintptr_t>(detail::NativeOf(reinterpret_cast<HWND>(ours)));
    };
    switch (message) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_SETCURSOR: return {native(w), l};
        case WM_ACTIVATE: return {w, static_cast<LPARAM>(native(static_cast<std::uintptr_t>(l)))};
        default: return {w, l};
    }
}

LRESULT CallChain(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    // A copy: the procedure may replace itself while it runs.
    WNDPROC procedure = state->procedure;
    return CallWindowProc(procedure, hwnd, message, w, l);
}

// The default drag follows the cursor until the button is released or the capture is
// lost. True when the message was used up by it.
bool HandleDefaultDrag(WindowState& state, UINT message) {
    if (state.dragMode == 0) return false;
    if (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) {
        state.dragMode = 0;
        if (message == WM_LBUTTONUP && GetCapture() == state.handle) ReleaseCapture();
        return true;
    }
    if (message != WM_MOUSEMOVE) return false;
    POINT cursor;
    GetCursorPos(&cursor);
    const LONG dx = cursor.x - state.dragCursorStart.x;
    const LONG dy = cursor.y - state.dragCursorStart.y;
    RECT rect = state.dragRectStart;
    const int mode = state.dragMode;
    if (mode == -1) {
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    } else {
        // WMSZ_: 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom
        // left, 8 bottom right.
        if (mode == 1 || mode == 4 || mode == 7) rect.left += dx;
        if (mode == 2 || mode == 5 || mode == 8) rect.right += dx;
        if (mode == 3 || mode == 4 || mode == 5) rect.top += dy;
        if (mode == 6 || mode == 7 || mode == 8) rect.bottom += dy;
    }
    if (rect.right - rect.left >= 1 && rect.bottom - rect.top >= 1) {
        ::SetWindowPos(static_cast<::HWND>(state.native), nullptr, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

void StartDefaultDrag(WindowState& state, int mode) {
    GetCursorPos(&state.dragCursorStart);
    GetWindowRect(state.handle, &state.dragRectStart);
    state.dragMode = mode;
    SetCapture(state.handle);
}

// A character as an ANSI window gets it: the code page 936 bytes one WM_CHAR each, a
// double-byte character as its lead byte, then its trail byte.
LRESULT DeliverCharacter(HWND hwnd, WPARAM unit, LPARAM l) {
    static char16_t pendingHigh = 0;  // user-interface thread
    std::u16string wide;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHigh = static_cast<char16_t>(unit);
        return 0;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) wide.push_back(pendingHigh);
    pendingHigh = 0;
    wide.push_back(static_cast<char16_t>(unit));
    for (unsigned char byte : text::WideToAnsi(wide)) {
        if (!Find(hwnd)) break;
        CallChain(hwnd, WM_CHAR, byte, l);
    }
    return 0;
}

// A key pressed with Alt held (or F10) comes from Win32 as WM_SYSKEYDOWN/UP. The
// platform's windows get every key as WM_KEYDOWN/UP, Alt or not, as on Linux; the key
// that reaches DefWindowProc is handed back to the system as what it was, so that
// Alt+F4 and Alt+Space keep their meaning. User-interface thread only.
struct SystemKey {
    HWND hwnd = nullptr;
    UINT message = 0;  // WM_SYSKEYDOWN or WM_SYSKEYUP; 0 when none is being delivered
    WPARAM key = 0;
};
SystemKey systemKey;

LRESULT DeliverSystemKey(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    const SystemKey outer = systemKey;
    systemKey = {hwnd, message, w};
    const LRESULT result = CallChain(hwnd, message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP, w, l);
    systemKey = outer;
    return result;
}

LRESULT CALLBACK Trampoline(::HWND native, ::UINT message, ::WPARAM w, ::LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* state = static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        state->native = native;
        ::SetWindowLongPtrW(native, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    WindowState* state = detail::FindNative(native);
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the window is ours no more.
    if (!state) return ::DefWindowProcW(native, message, w, l);
    detail::Handling handling;
    const HWND hwnd = state->handle;
    if (message == WM_TIMER && detail::RunWindowTimer(hwnd, w)) return 0;
    if (HandleDefaultDrag(*state, message)) return 0;
    if (message == WM_CHAR) return DeliverCharacter(hwnd, w, l);
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) return DeliverSystemKey(hwnd, message, w, l);
    if (LRESULT fromControl = 0; detail::ControlMessage(hwnd, message, w, l, &fromControl))
        return fromControl;
    const auto [ourW, ourL] = HandlesToOurs(message, w, l);
    const LRESULT result = CallChain(hwnd, message, ourW, ourL);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(native, GWLP_USERDATA, 0);
        detail::ForgetWindowTimers(hwnd);
        auto onGone = std::move(state->onGone);
        detail::Retire(hwnd);
        if (onGone) onGone(hwnd);
    }
    return result;
}

::HINSTANCE ProgramInstance() { return ::GetModuleHandleW(nullptr); }

const wchar_t* WindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // Double-clicks arrive as such (the skin's title bar maximises on one).
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = Trampoline;
        windowClass.hInstance = ProgramInstance();
        // The program's icon, when its resources have one; the cursor is the class
        // cursor of each window, shown on WM_SETCURSOR.
        windowClass.hIcon = ::LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = kWindowClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    return registered ? kWindowClassName : nullptr;
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, const std::string& caption, DWORD style, int x, int y,
                    int width, int height, WNDPROC procedure) {
    const wchar_t* windowClass = WindowClass();
    if (!windowClass) return nullptr;
    auto owned = std::make_unique<WindowState>();
    WindowState* state = owned.get();
    state->procedure = procedure ? std::move(procedure) : WNDPROC(DefWindowProc);
    {
        std::lock_guard guard(detail::registryLock);
        // Handles are small even numbers that are never handed out twice.
        detail::lastHandle += 2;
        state->handle = reinterpret_cast<HWND>(detail::lastHandle);
        detail::registry[state->handle] = std::move(owned);
    }
    const HWND hwnd = state->handle;
    detail::Handling handling;
    const ::HWND native = ::CreateWindowExW(exStyle, windowClass, NativeText(caption).c_str(), style,
                                            x, y, std::max(1, width), std::max(1, height),
                                            nullptr, nullptr, ProgramInstance(), state);
    if (!native) {
        // Refused by WM_NCCREATE or WM_CREATE, or no window could be made.
        if (Find(hwnd)) detail::Retire(hwnd);
        return nullptr;
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    if (!native) return 0;
    detail::Handling handling;
    if (!::DestroyWindow(native) && Find(hwnd)) {
        // Not destroyable here (another thread's window): forgotten all the same.
        detail::ForgetWindowTimers(hwnd);
        detail::Retire(hwnd);
    }
    return 1;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr ? 1 : 0; }

WNDPROC GetWindowProc(HWND hwnd) {
    WindowState* state = Find(hwnd);
    return state ? state->procedure : WNDPROC{};
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC procedure) {
    WindowState* state = Find(hwnd);
    if (!state) return {};
    WNDPROC previous = std::move(state->procedure);
    state->procedure = procedure ? std::move(procedure) : WNDPROC(DefWindowProc);
    return previous;
}

LRESULT CallWindowProc(const WNDPROC& procedure, HWND hwnd, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    if (!procedure) return DefWindowProc(hwnd, message, wParam, lParam);
    return procedure(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (static_cast<LRESULT>(wParam) == HTCAPTION) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, lParam);
                return 0;
            }
            if (static_cast<LRESULT>(wParam) >= HTLEFT &&
                static_cast<LRESULT>(wParam) <= HTBOTTOMRIGHT) {
                // The sizing borders become the sizing command for their edge.
                SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
                return 0;
            }
            break;
        case WM_SYSCOMMAND: {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MOVE) StartDefaultDrag(*state, -1);
            else if (command == SC_SIZE && (wParam & 0xF) >= 1 && (wParam & 0xF) <= 8)
                StartDefaultDrag(*state, static_cast<int>(wParam & 0xF));
            else if (command == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
            else if (command == SC_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
            else if (command == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
            else if (command == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
            else break;  // the keyboard's menu and the rest: the system's handling
            return 0;
        }
        case WM_NCLBUTTONUP:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
        case WM_NCRBUTTONDBLCLK:
        case WM_CONTEXTMENU:
            // As on Linux, nothing: Win32 would open the system menu (a modal loop) or
            // maximise for a caption the program draws and handles itself.
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
                ShowClassCursor(hwnd);
                return 1;
            }
            break;
        case WM_APPCOMMAND:
            // A copy: the handler may replace itself while it runs.
            if (AppCommandHandler handler = detail::AppCommandHandlerSlot();
                handler && handler(GET_APPCOMMAND_LPARAM(lParam)))
                return TRUE;
            break;
        default:
            break;
    }
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && systemKey.message != 0 &&
        systemKey.hwnd == hwnd && systemKey.key == wParam &&
        (message == WM_KEYDOWN) == (systemKey.message == WM_SYSKEYDOWN)) {
        message = systemKey.message;
    }
    const auto [nativeW, nativeL] = HandlesToNative(message, wParam, lParam);
    return ::DefWindowProcW(static_cast<::HWND>(state->native), message, nativeW, nativeL);
}

AppCommandHandler SetAppCommandHandler(AppCommandHandler handler) {
    return std::exchange(detail::AppCommandHandlerSlot(), std::move(handler));
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    detail::Handling handling;
    return CallChain(hwnd, message, wParam, lParam);
}

LONG GetWindowLong(HWND hwnd, int index) {
    const ::HWND native = Native(hwnd);
    if (!native || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
    return static_cast<LONG>(::GetWindowLongW(native, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    WindowState* state = Find(hwnd);
    if (!state || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
    const ::HWND native = static_cast<::HWND>(state->native);
    const LONG previous = static_cast<LONG>(::GetWindowLongW(native, index));
    ::SetWindowLongW(native, index, value);
    UINT frame = SWP_FRAMECHANGED;
    if (index == GWL_EXSTYLE) {
        // A window that stops or starts being layered shows nothing of what it showed.
        if (((previous ^ value) & WS_EX_LAYERED) != 0) {
            state->layered.clear();
            state->layeredWidth = state->layeredHeight = 0;
        }
        // Win32 takes the topmost state from SetWindowPos only.
        if (((previous ^ value) & WS_EX_TOPMOST) != 0) {
            ::SetWindowPos(native, (value & WS_EX_TOPMOST) ? kNativeTopmost : kNativeNotTopmost,
                           0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    ::SetWindowPos(native, nullptr, 0, 0, 0, 0,
                   frame | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return previous;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    const ::HWND native = Native(hwnd);
    if (!native || !rect) return 0;
    return ::GetWindowRect(native, reinterpret_cast<::RECT*>(rect));
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    const ::HWND native = Native(hwnd);
    if (!native || !rect) return 0;
    return ::GetClientRect(native, reinterpret_cast<::RECT*>(rect));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    const ::HWND native = Native(hwnd);
    if (!native) return 0;
    detail::Handling handling;
    return ::MoveWindow(native, x, y, std::max(1, width), std::max(1, height), repaint);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    const ::HWND native = Native(hwnd);
    if (!native) return 0;
    ::HWND after = nullptr;  // the top
    if (insertAfter == kTopmost) after = kNativeTopmost;
    else if (insertAfter == kNotTopmost) after = kNativeNotTopmost;
    else if (insertAfter) after = Native(insertAfter);
    detail::Handling handling;
    return ::SetWindowPos(native, after, x, y, std::max(1, width), std::max(1, height), flags);
}

BOOL ShowWindow(HWND hwnd, int command) {
    const ::HWND native = Native(hwnd);
    if (!native) return 0;
    detail::Handling handling;
    const BOOL wasVisible = ::ShowWindow(native, command);
    // A control of a window made from a record: its rows make room for it, or close up.
    if (::GetWindowLongW(native, GWL_STYLE) & WS_CHILD)
        detail::ControlShownOrHidden(::GetParent(native));
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    return native && ::IsWindowVisible(native) ? 1 : 0;
}

BOOL IsIconic(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    return native && ::IsIconic(native) ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    return native && ::IsZoomed(native) ? 1 : 0;
}

BOOL SetForegroundWindow(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    if (!native) return 0;
    detail::Handling handling;
    // The system may refuse the foreground to a process the user is not using; the
    // window is still put above the others.
    ::SetWindowPos(native, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(native);
    return 1;
}

BOOL SetWindowText(HWND hwnd, const std::string& text) {
    const ::HWND native = Native(hwnd);
    if (!native) return 0;
    return ::SetWindowTextW(native, NativeText(text).c_str());
}

std::string GetWindowText(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    if (!native) return {};
    const int length = ::GetWindowTextLengthW(native);
    std::wstring wide(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
    const int copied = ::GetWindowTextW(native, wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(0, copied)));
    return ProgramText(wide);
}

}  // namespace win
