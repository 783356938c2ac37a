// One running copy of the program per user session: the first copy holds a named
// mutex and a message-only window; a later copy finds the window, lets it take the
// foreground, and asks it by WM_COPYDATA to come forward.

#include "platform/win/single_instance.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/win/windows/native_text.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {
namespace {

// How long a later copy looks for the running one's window (it may be starting
// still), and waits for it to take the request, in milliseconds.
constexpr DWORD kHandOverWait = 500;
constexpr DWORD kLookInterval = 20;
// What a later copy says: the request's kind, and its bytes.
constexpr ULONG_PTR kComeForwardKind = 0x564D4446;  // "VMDF"
constexpr char kComeForward[] = "raise";
constexpr const wchar_t* kListenerClass = L"Velmorandis.SingleInstance";

// This process's claim. User-interface thread.
HANDLE claimMutex = nullptr;
::HWND listener = nullptr;
std::function<void()> onAnotherStartProc;
constexpr UINT kRunOnAnotherStart = WM_APP + 1;

LRESULT CALLBACK ListenerProcedure(::HWND window, ::UINT message, ::WPARAM w, ::LPARAM l) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
        const bool valid = data && data->dwData == kComeForwardKind &&
                           data->cbData == sizeof(kComeForward) - 1 &&
                           std::memcmp(data->lpData, kComeForward, data->cbData) == 0;
        // The later copy waits for this answer: the program's work comes after it.
        if (valid) ::PostMessageW(window, kRunOnAnotherStart, 0, 0);
        return valid ? TRUE : FALSE;
    }
    if (message == kRunOnAnotherStart) {
        if (onAnotherStartProc) {
            std::function<void()> call = onAnotherStartProc;
            call();
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, w, l);
}

std::wstring MutexName(const std::string& name) { return L"Local\\" + NativeText(name); }

bool HandOver(const std::wstring& windowName) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverWait);
    ::HWND first = nullptr;
    while (!(first = ::FindWindowExW(HWND_MESSAGE, nullptr, kListenerClass, windowName.c_str()))) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookInterval));
    }
    // The foreground is the user's: only a process the user is using can hand it on.
    DWORD firstProcess = 0;
    ::GetWindowThreadProcessId(first, reinterpret_cast<::DWORD*>(&firstProcess));
    if (firstProcess != 0) ::AllowSetForegroundWindow(firstProcess);
    COPYDATASTRUCT data{};
    data.dwData = kComeForwardKind;
    data.cbData = sizeof(kComeForward) - 1;
    data.lpData = const_cast<char*>(kComeForward);
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                 SMTO_ABORTIFHUNG, kHandOverWait, &answer) != 0 &&
           answer == TRUE;
}

}  // namespace

std::string SingleInstanceSocketPath(const std::string& name) {
    // No socket here: the name of the mutex that marks the running copy.
    return "Local\\" + name;
}

bool ClaimSingleInstance(const std::string& name, std::function<void()> onAnotherStart) {
    if (claimMutex) return true;
    const std::wstring windowName = NativeText(name);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName(name).c_str());
    if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        // The mutex ends with the last process holding it: its holder is running.
        ::CloseHandle(mutex);
        HandOver(windowName);
        return false;
    }
    // No mutex at all: run without the guard rather than not at all.
    if (!mutex) return true;
    claimMutex = mutex;
    onAnotherStartProc = std::move(onAnotherStart);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ListenerProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kListenerClass;
    ::RegisterClassExW(&windowClass);
    listener = ::CreateWindowExW(0, kListenerClass, windowName.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return true;
}

}  // namespace win
