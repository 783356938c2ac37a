/*
 * Validates book ids by length and by forbidden single-byte characters, stepping by
 * text::CharLength so that only one-byte characters are tested, and copies page bodies with each
 * zero byte replaced by the three UTF-8 bytes of U+FFFD.
 */
#include "catalogue/site_values.h"

#include <algorithm>

#include "platform/text/ansi_text.h"

namespace {

bool ForbiddenInId(unsigned char byte) {
    constexpr std::string_view kForbidden = "?#*|";
    // Bytes up to 0x20 cover the control characters and the space; 0x7F is DEL.
    return byte <= 0x20 || byte == 0x7F ||
           kForbidden.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

bool IsListableBookId(std::string_view id) {
    if (id.empty() || id.size() > kMaxBookIdBytes) return false;
    // By characters: a double-byte character's trail byte may look like "|".
    for (std::size_t pos = 0; pos < id.size(); pos += text::CharLength(id, pos)) {
        if (text::CharLength(id, pos) == 1 && ForbiddenInId(static_cast<unsigned char>(id[pos])))
            return false;
    }
    return true;
}

std::string WithoutZeroBytes(std::string_view body) {
    // A body with no zero byte is copied unchanged, without the per-byte loop.
    if (std::find(body.begin(), body.end(), '\0') == body.end()) return std::string(body);
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(body.size());
    for (char c : body) {
        if (c == '\0')
            out += kReplacement;
        else
            out += c;
    }
    return out;
}
