#pragma once

// Text between the program (code page 936) and the wide Win32 functions, for the
// Windows backend's sources. Every Win32 call that takes text takes UTF-16: GBK through
// the ANSI functions reads wrong wherever the machine's code page is not 936.

#include <string>
#include <string_view>

#include "platform/text/code_page.h"

namespace win {

// The one window class of the program's top-level windows.
inline constexpr const wchar_t* kWindowClassName = L"Velmorandis.Window";

inline std::wstring NativeText(std::string_view ansi) {
    const std::u16string wide = text::AnsiToWide(ansi);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string ProgramText(std::wstring_view wide) {
    return text::WideToAnsi(std::u16string(wide.begin(), wide.end()));
}

}  // namespace win
