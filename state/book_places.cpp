#include "state/book_places.h"

#include <cstdio>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "state/settings.h"

namespace {

struct Line {
    std::string id;    // unescaped
    std::string text;  // the whole line as stored
};

std::string Escape(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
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

// The escaped form of the longest start of `bytes` whose escaped form fits `budget`
// bytes, cut between characters.
std::string EscapeWithin(std::string_view bytes, std::size_t budget) {
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = text::CharLength(bytes, pos);
        const std::string piece = Escape(bytes.substr(pos, length));
        if (out.size() + piece.size() > budget) break;
        out += piece;
        pos += length;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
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

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::vector<Line> ReadLines() {
    std::vector<Line> lines;
    std::optional<std::string> bytes = fs::ReadWholeFile(CachePath(kBookPlacesFile));
    if (!bytes) return lines;
    if (bytes->size() > kMaxBookPlacesBytes) bytes->resize(kMaxBookPlacesBytes);
    std::string_view rest = *bytes;
    while (!rest.empty() && lines.size() < kMaxBooksKept) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.size() > kMaxBookPlaceLine) continue;
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < 5) continue;
        lines.push_back({Unescape(fields[0]), std::string(line)});
    }
    return lines;
}

}  // namespace

std::optional<BookPlace> ReadBookPlace(std::string_view bookId) {
    for (const Line& line : ReadLines()) {
        if (line.id != bookId) continue;
        const std::vector<std::string_view> fields = Fields(line.text);
        BookPlace place;
        place.chapterIndex = text::LeadingInteger(fields[1]);
        place.positionMs = text::LeadingInteger(fields[2]);
        place.chapterTitle = Unescape(fields[3]);
        place.address = Unescape(fields[4]);
        if (fields.size() >= 8) {
            place.speedPercent = text::LeadingInteger(fields[5]);
            place.introMs = text::LeadingInteger(fields[6]);
            place.outroMs = text::LeadingInteger(fields[7]);
        }
        return place;
    }
    return std::nullopt;
}

void WriteBookPlace(std::string_view bookId, const BookPlace& place) {
    if (bookId.empty()) return;
    // The line must fit kMaxBookPlaceLine, or it would be skipped when read and the place
    // lost: the chapter title is cut to the room left, and an address too long for the
    // line is left out (the chapter index is what restores the place).
    const std::string id = Escape(bookId);
    const std::string numbers =
        std::to_string(place.chapterIndex) + "\t" + std::to_string(place.positionMs) + "\t";
    const std::string settings = std::to_string(place.speedPercent) + "\t" +
                                 std::to_string(place.introMs) + "\t" +
                                 std::to_string(place.outroMs);
    constexpr std::size_t kFieldTabs = 2;  // after the title and after the address
    const std::size_t fixed = id.size() + 1 + numbers.size() + kFieldTabs + settings.size();
    // An id this long could never be found again.
    if (fixed > kMaxBookPlaceLine) return;
    std::string address = Escape(place.address);
    if (fixed + address.size() > kMaxBookPlaceLine) address.clear();
    const std::string title =
        EscapeWithin(place.chapterTitle, kMaxBookPlaceLine - fixed - address.size());
    std::string file = id + "\t" + numbers + title + "\t" + address + "\t" + settings + "\n";
    std::size_t kept = 1;
    for (const Line& line : ReadLines()) {
        if (line.id == bookId) continue;
        if (kept++ >= kMaxBooksKept) break;
        file += line.text + "\n";
    }
    fs::WriteWholeFile(CachePath(kBookPlacesFile), file);
}
