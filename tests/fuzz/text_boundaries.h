#pragma once

// Where the GBK characters of a text start, and its end: the places a text helper may
// cut or match at, which the text targets check their results against.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text/ansi_text.h"

namespace fuzz {

inline std::vector<std::size_t> Boundaries(std::string_view text) {
    std::vector<std::size_t> at;
    for (std::size_t pos = 0; pos < text.size(); pos += text::CharLength(text, pos))
        at.push_back(pos);
    at.push_back(text.size());
    return at;
}

}  // namespace fuzz
