// Ids as object path elements: shared by both editions, since the player's track ids and
// cover copies are named with them whether or not a bus publishes them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bus/media_player_service.h"

namespace bus {

std::string ObjectPathElement(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (bytes.empty()) return "_";
    std::string element;
    for (const char c : bytes) {
        // A long id keeps its start and a digest of the whole, so that ids differing
        // only at the end still differ.
        if (element.size() + 3 > kMaxPathElementBytes - 17) {
            std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
            for (const char b : bytes)
                digest = (digest ^ static_cast<unsigned char>(b)) * 1099511628211ull;
            element += '_';
            for (int shift = 60; shift >= 0; shift -= 4) element += kHex[(digest >> shift) & 15];
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9');
        if (kept) {
            element += c;
        } else {
            element += '_';
            element += kHex[byte >> 4];
            element += kHex[byte & 15];
        }
    }
    return element;
}

}  // namespace bus
