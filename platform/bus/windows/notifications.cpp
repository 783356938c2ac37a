// Desktop notifications on Windows: a balloon from an icon of the program's own in the
// notification area. The icon is added for the notification and removed
// kNotificationTimeoutMs after the last balloon, or at exit; a notification while one
// shows replaces it.

#include "platform/bus/notifications.h"

#include <algorithm>
#include <cstddef>
#include <string>

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace bus {
namespace {

// The icon's window (a hidden one of a class of its own: the shell talks to it) and
// the icon's number on it.
constexpr wchar_t kTrayWindowClass[] = L"VelmorandisNotifications";
constexpr ::UINT kTrayIconId = 1;
constexpr ::UINT_PTR kRemoveTimer = 1;
// At most this much of a text is converted: enough for every character kept.
constexpr std::size_t kMaxInputBytes = 4 * static_cast<std::size_t>(kMaxNotificationChars);

// The first characters of UTF-8 `text` in UTF-16, at most `units` of them and never
// half of a surrogate pair. Invalid bytes become U+FFFD.
std::wstring WideWithin(const std::string& text, std::size_t units) {
    std::size_t bytes = std::min(text.size(), kMaxInputBytes);
    // Cut before a character's continuation bytes, not inside the character.
    while (bytes > 0 && bytes < text.size() &&
           (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    std::wstring wide;
    if (bytes > 0) {
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(bytes),
                                                 nullptr, 0);
        wide.resize(static_cast<std::size_t>(std::max(0, length)));
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(bytes), wide.data(),
                              length);
    }
    if (wide.size() > units) {
        std::size_t cut = units;
        if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) --cut;
        wide.resize(cut);
    }
    return wide;
}

// Copies `text` into one of the icon's fixed fields, cut to what the field holds and to
// kMaxNotificationChars.
template <std::size_t N>
void Fill(wchar_t (&field)[N], const std::string& text) {
    const std::wstring wide =
        WideWithin(text, std::min<std::size_t>(N - 1, kMaxNotificationChars));
    std::copy(wide.begin(), wide.end(), field);
    field[wide.size()] = L'\0';
}

// The program's icon (resource 1) at a size the system asks for, else the default
// application icon.
::HICON ProgramIcon(int widthMetric, int heightMetric) {
    ::HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                 ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric),
                                 LR_SHARED);
    return icon ? static_cast<::HICON>(icon) : ::LoadIconW(nullptr, IDI_APPLICATION);
}

// The icon while it is in the notification area. User-interface thread; the one
// object lives until exit, when it takes the icon away.
class TrayIcon final {
  public:
    ~TrayIcon() {
        Remove();
        if (window) ::DestroyWindow(window);
    }

    NotifyOutcome Show(const std::string& appName, const std::string& summary,
                       const std::string& body) {
        if (!window && !(window = CreateTrayWindow())) return NotifyOutcome::NoBus;
        NOTIFYICONDATAW data = Data();
        if (!shown) {
            data.uFlags = NIF_ICON | NIF_TIP;
            data.hIcon = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
            Fill(data.szTip, appName);
            // No notification area (no shell, or one that takes no icons).
            if (!::Shell_NotifyIconW(NIM_ADD, &data)) return NotifyOutcome::NoBus;
            shown = true;
        }
        data = Data();
        data.uFlags = NIF_INFO;
        Fill(data.szInfoTitle, summary);
        Fill(data.szInfo, body);
        data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
        data.hBalloonIcon = ProgramIcon(SM_CXICON, SM_CYICON);
        data.uTimeout = kNotificationTimeoutMs;  // heeded by Windows before Vista only
        if (!::Shell_NotifyIconW(NIM_MODIFY, &data)) {
            Remove();
            return NotifyOutcome::Failed;
        }
        // Each balloon gets its full time; the icon goes with the last one. The shell's
        // own word on the balloon (NIN_BALLOONTIMEOUT) is not waited for: a replaced
        // balloon's could arrive after its successor was shown.
        ::SetTimer(window, kRemoveTimer, kNotificationTimeoutMs, nullptr);
        return NotifyOutcome::Sent;
    }

    void Remove() {
        if (window) ::KillTimer(window, kRemoveTimer);
        if (!shown) return;
        NOTIFYICONDATAW data = Data();
        ::Shell_NotifyIconW(NIM_DELETE, &data);
        shown = false;
    }

  private:
    NOTIFYICONDATAW Data() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = window;
        data.uID = kTrayIconId;
        return data;
    }

    static ::LRESULT CALLBACK Procedure(::HWND window, ::UINT message, ::WPARAM w, ::LPARAM l);
    static ::HWND CreateTrayWindow();

    ::HWND window = nullptr;
    bool shown = false;
};

TrayIcon& TheTrayIcon() {
    static TrayIcon icon;
    return icon;
}

::LRESULT CALLBACK TrayIcon::Procedure(::HWND window, ::UINT message, ::WPARAM w, ::LPARAM l) {
    if (message == WM_TIMER && w == kRemoveTimer) {
        TheTrayIcon().Remove();
        return 0;
    }
    return ::DefWindowProcW(window, message, w, l);
}

::HWND TrayIcon::CreateTrayWindow() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kTrayWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    // A hidden top-level window: the shell sends its messages about icons to windows.
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                             nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

NotifyOutcome Notify(const std::string& appName, const std::string& summary,
                     const std::string& body) {
    return TheTrayIcon().Show(appName, summary, body);
}

}  // namespace bus
