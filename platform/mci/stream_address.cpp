/*
 * Two helpers for element addresses: SchemeOf finds a scheme ahead of "://", and EscapeForUri
 * percent-encodes the bytes an address cannot hold.
 */
#include "platform/mci/stream_address.h"

#include <cstdio>

namespace mci {

namespace {

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

}  // namespace

std::string_view SchemeOf(std::string_view element) {
    std::size_t schemeEnd = element.find("://");
    // "://x" has no scheme, and any character outside letters, digits, '+', '-' and '.' before the
    // separator means none.
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return {};
    for (std::size_t i = 0; i < schemeEnd; ++i)
        if (!IsSchemeChar(element[i])) return {};
    return element.substr(0, schemeEnd);
}

std::string EscapeForUri(std::string_view utf8) {
    static constexpr std::string_view kUnsafe = "\"<>\\^`{|}";
    std::string escaped;
    for (unsigned char c : utf8) {
        if (c <= 0x20 || c >= 0x7F ||
            kUnsafe.find(static_cast<char>(c)) != std::string_view::npos) {
            char hex[4];
            // Four bytes hold '%', two upper-case hex digits and the NUL; a blank becomes "%20".
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

}  // namespace mci
