#pragma once

// The system converter under code_page.cpp, one backend per platform: glibc's iconv
// on Linux, MultiByteToWideChar/WideCharToMultiByte on Windows. Each step converts
// the first character (or the first few) of its input; the walk around it in
// code_page.cpp is shared. Both backends give glibc's answers: caches and settings
// written on one platform read the same on the other.

#include <cstddef>

#include "platform/text/code_page.h"

namespace text {

// Whether conversions from and to `codePage` are available at all.
bool CanConvert(CodePage codePage);

// Converts the start of [in, in + inLeft), code page bytes, into UTF-16LE bytes at
// `out` (at most `outSize`). Returns the bytes read, 0 when the first character is
// invalid (errno EILSEQ) or cut off (errno EINVAL); `produced` is set to the bytes
// written.
std::size_t StepToWide(CodePage codePage, const char* in, std::size_t inLeft, char* out,
                       std::size_t outSize, std::size_t& produced);

// The same from UTF-16LE bytes to the code page; a character the code page cannot
// hold is invalid (EILSEQ).
std::size_t StepFromWide(CodePage codePage, const char* in, std::size_t inLeft, char* out,
                         std::size_t outSize, std::size_t& produced);

}  // namespace text
