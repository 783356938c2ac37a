#include "state/stored_text.h"

#include "platform/text/ansi_text.h"

std::string CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t end = 0;
    std::size_t lastLength = 0;  // of the character that ends at `end`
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
