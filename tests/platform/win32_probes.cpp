// What the Windows tests ask Win32 directly: this program started again as a second
// copy, and the pixels on the screen.

#include <cstdint>
#include <string>

#include "wait.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace support {
namespace {

std::wstring ProgramPath() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

}  // namespace

unsigned long CurrentProcessId() { return ::GetCurrentProcessId(); }

std::uint32_t ScreenPixel(int x, int y) {
    ::HDC screen = ::GetDC(nullptr);
    const COLORREF color = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    // COLORREF is 0x00BBGGRR.
    return 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

int RunSecondCopy(const std::string& name) {
    ::SetEnvironmentVariableW(L"VELMORANDIS_TEST_SECOND_COPY",
                              std::wstring(name.begin(), name.end()).c_str());
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::SetEnvironmentVariableW(L"VELMORANDIS_TEST_SECOND_COPY", nullptr);
    if (!started) return -1;
    ::CloseHandle(process.hThread);
    // The copy hands over while this thread dispatches the message it sends.
    DWORD exitCode = static_cast<DWORD>(-1);
    const bool ended = support::WaitFor([&] {
        return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    });
    if (ended) ::GetExitCodeProcess(process.hProcess, &exitCode);
    else ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hProcess);
    return ended ? static_cast<int>(exitCode) : -1;
}

}  // namespace support
