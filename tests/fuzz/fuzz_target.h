#pragma once

// What every fuzz target shares: its entry point, a check that stops the run with a
// message when a property fails (the fuzzer then keeps the input as a crash), and
// the cutting of one input into several texts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Stops the run with `what` when `condition` does not hold.
#define FUZZ_CHECK(condition, what)                                                             \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s (%s)\n", __FILE__, __LINE__, what, \
                         #condition);                                                           \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its zero bytes into at most `count` pieces (the last takes the
// rest, zeros included); missing pieces are empty. Seeds stay readable this way.
inline std::vector<std::string_view> Pieces(std::string_view input, std::size_t count) {
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < count) {
        const std::size_t zero = input.find('\0');
        if (zero == std::string_view::npos) break;
        pieces.push_back(input.substr(0, zero));
        input.remove_prefix(zero + 1);
    }
    pieces.push_back(input);
    pieces.resize(count);
    return pieces;
}

}  // namespace fuzz
