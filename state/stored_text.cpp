/*
 * Text helpers shared by the line files and the settings: a byte-bounded cut that respects
 * double-byte characters, a percent escape for line fields with its inverse, and a tab splitter.
 * Escaping and unescaping round-trip any byte string, because '%' is escaped too.
 */
#include "state/stored_text.h"

#include <cstdio>

#include "platform/text/ansi_text.h"

std::string CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t end = 0;
    std::size_t lastLength = 0;  // of the character that ends at `end`
    // Steps over whole characters from the start and stops before the one that would pass
    // maxBytes: three two-byte characters with maxBytes 5 stop at 4.
    while (end < text.size()) {
        const std::size_t length = text::CharLength(text, end);
        if (end + length > maxBytes) break;
        end += length;
        lastLength = length;
    }
    // A lead byte standing alone before the cut would pair with whatever follows it
    // in the file (a separator among them).
    if (lastLength == 1 && text::IsDBCSLeadByte(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(0, end));
}

std::string EscapeLineField(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // Bytes from 0x80 up pass through, so double-byte text stays readable. A literal '%'
        // becomes "%25", so a title holding "%41" reads back as itself. A tab becomes "%09".
        if (c == '%' || c < 0x20 || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string UnescapeLineField(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound check makes sure both digits exist; lowercase hex is accepted on reading even
        // though escaping writes uppercase.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// n tabs give n + 1 fields, and an empty line gives one empty field. The views point into `line`,
// which must outlive them.
std::vector<std::string_view> LineFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}
