#pragma once

#include <string>
#include <string_view>

namespace script {

// The script engine's unescape: "%u" and four hexadecimal digits is one UTF-16
// unit, "%" and two hexadecimal digits is one unit of that value, and everything
// else stays as it is.
std::u16string Unescape(std::u16string_view text);

}  // namespace script
