#pragma once

// Code-page conversions between code page 936 (GBK), UTF-16 and UTF-8, with the
// semantics the program relies on:
//  - a character the target code page cannot hold becomes "?";
//  - bytes the source code page cannot decode become "?" (U+FFFD for UTF-8);
//  - a conversion result is read up to its first zero.
// The machine's ANSI and OEM code pages are both 936.

#include <string>
#include <string_view>

namespace text {

using CodePage = unsigned;
constexpr CodePage CP_ACP = 0;
constexpr CodePage CP_OEMCP = 1;
constexpr CodePage CP_GBK = 936;
constexpr CodePage CP_UTF8 = 65001;

std::u16string MultiByteToWideChar(CodePage codePage, std::string_view bytes);
std::string WideCharToMultiByte(CodePage codePage, std::u16string_view wide);

// The conversions the program makes most, named for what they do.
inline std::u16string AnsiToWide(std::string_view ansi) { return MultiByteToWideChar(CP_ACP, ansi); }
inline std::string WideToAnsi(std::u16string_view wide) { return WideCharToMultiByte(CP_ACP, wide); }
inline std::u16string Utf8ToWide(std::string_view utf8) { return MultiByteToWideChar(CP_UTF8, utf8); }
inline std::string WideToUtf8(std::u16string_view wide) { return WideCharToMultiByte(CP_UTF8, wide); }
std::string AnsiToUtf8Bytes(std::string_view ansi);
std::string Utf8BytesToAnsi(std::string_view utf8);

}  // namespace text
