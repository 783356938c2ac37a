/*
 * Decodes %-escapes in one left-to-right pass. The four-digit "%u" form is tried first, then the
 * two-digit form, and a "%" without enough hexadecimal digits is copied as plain text.
 */
#include "platform/script/unescape.h"

namespace script {
namespace {

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at `text[pos]`, or -1.
int HexAt(std::u16string_view text, std::size_t pos, std::size_t count) {
    // Too few units left gives -1. Callers pass pos no greater than text.size(), so the
    // subtraction does not wrap.
    if (text.size() - pos < count) return -1;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = HexValue(text[pos + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::u16string Unescape(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            if (i + 1 < text.size() && text[i + 1] == u'u') {
                if (const int unit = HexAt(text, i + 2, 4); unit >= 0) {
                    out.push_back(static_cast<char16_t>(unit));
                    // "%u00e9" gives the unit 0xE9; adding 5 here and 1 in the loop skips all six
                    // units. "%u12" falls back to the two-digit test, which reads "u1", fails and
                    // keeps the "%".
                    i += 5;
                    continue;
                }
            }
            if (const int unit = HexAt(text, i + 1, 2); unit >= 0) {
                out.push_back(static_cast<char16_t>(unit));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace script
