/*
 * Defines the time-dimension GUID declared in gdiplus.h and parses braced GUID text, checking
 * length, braces, dash places and every hex digit before anything is written out.
 */
#include "platform/gfx/gdiplus.h"

#include <string>

namespace gfx {

const GUID FrameDimensionTime = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

bool CLSIDFromString(const char16_t* text, GUID* guid) {
    if (!text || !guid) return false;
    std::u16string value(text);
    // 36 characters of GUID plus two braces make 38; `value` holds the text only up to its first
    // zero, so a shorter string fails here.
    if (value.size() != 38 || value.front() != u'{' || value.back() != u'}') return false;
    // Reads `count` hex digits from `start`, most significant first, either letter case: "1A"
    // gives 1 * 16 + 10 = 26; the first non-hex character fails the whole parse.
    auto hex = [&](std::size_t start, std::size_t count, std::uint64_t& out) {
        out = 0;
        for (std::size_t i = start; i < start + count; ++i) {
            const char16_t c = value[i];
            int digit = -1;
            if (c >= u'0' && c <= u'9') digit = c - u'0';
            else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
            if (digit < 0) return false;
            out = out * 16 + static_cast<std::uint64_t>(digit);
        }
        return true;
    };
    if (value[9] != u'-' || value[14] != u'-' || value[19] != u'-' || value[24] != u'-') return false;
    std::uint64_t part = 0;
    GUID result;
    if (!hex(1, 8, part)) return false;
    result.Data1 = static_cast<std::uint32_t>(part);
    if (!hex(10, 4, part)) return false;
    result.Data2 = static_cast<std::uint16_t>(part);
    if (!hex(15, 4, part)) return false;
    result.Data3 = static_cast<std::uint16_t>(part);
    // Data4 is the last 4-digit group (20..23) and the 12-digit group (25..36), two digits per
    // byte, skipping the dash at 24.
    const std::size_t bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(bytePositions[i], 2, part)) return false;
        result.Data4[i] = static_cast<std::uint8_t>(part);
    }
    *guid = result;
    return true;
}

}  // namespace gfx
