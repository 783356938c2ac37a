#include "state/book_places.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "state/settings.h"
#include "state/stored_text.h"

namespace {

struct Line {
    std::string id;    // unescaped
    std::string text;  // the whole line as stored
};

// The escaped form of the longest start of `bytes` whose escaped form fits `budget`
// bytes, cut between characters.
std::string EscapeWithin(std::string_view bytes, std::size_t budget) {
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = text::CharLength(bytes, pos);
        const std::string piece = EscapeLineField(bytes.substr(pos, length));
        if (out.size() + piece.size() > budget) break;
        out += piece;
        pos += length;
    }
    return out;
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
        const std::vector<std::string_view> fields = LineFields(line);
        if (fields.size() < 5) continue;
        lines.push_back({UnescapeLineField(fields[0]), std::string(line)});
    }
    return lines;
}

}  // namespace

std::optional<BookPlace> ReadBookPlace(std::string_view bookId) {
    for (const Line& line : ReadLines()) {
        if (line.id != bookId) continue;
        const std::vector<std::string_view> fields = LineFields(line.text);
        BookPlace place;
        place.chapterIndex = text::LeadingInteger(fields[1]);
        place.positionMs = text::LeadingInteger(fields[2]);
        place.chapterTitle = UnescapeLineField(fields[3]);
        place.address = UnescapeLineField(fields[4]);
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
    const std::string id = EscapeLineField(bookId);
    const std::string numbers =
        std::to_string(place.chapterIndex) + "\t" + std::to_string(place.positionMs) + "\t";
    const std::string settings = std::to_string(place.speedPercent) + "\t" +
                                 std::to_string(place.introMs) + "\t" +
                                 std::to_string(place.outroMs);
    constexpr std::size_t kFieldTabs = 2;  // after the title and after the address
    const std::size_t fixed = id.size() + 1 + numbers.size() + kFieldTabs + settings.size();
    // An id this long could never be found again.
    if (fixed > kMaxBookPlaceLine) return;
    std::string address = EscapeLineField(place.address);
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
