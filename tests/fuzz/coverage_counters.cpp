// Edge coverage for libFuzzer from code that g++ compiled.
//
// g++ has no -fsanitize=fuzzer; its -fsanitize-coverage=trace-pc calls
// __sanitizer_cov_trace_pc at every basic block, which today's libFuzzer no longer
// counts (its own definition only prints a warning; the fuzz build links a copy of the
// runtime with that symbol made weak, so this one wins). Here each block hashes its
// address into a table of 8-bit counters registered with libFuzzer as the compiler's
// own inline counters would be; the previous block's hash is mixed in, so the table
// counts edges, not just blocks. The comparisons g++ reports with trace-cmp use
// libFuzzer's own hooks unchanged.

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kCounterCount = std::size_t{1} << 16;
std::uint8_t counters[kCounterCount];
thread_local std::uintptr_t previousBlock;

}  // namespace

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

__attribute__((constructor, no_sanitize_coverage)) static void RegisterCounters() {
    __sanitizer_cov_8bit_counters_init(counters, counters + kCounterCount);
}

extern "C" __attribute__((no_sanitize_coverage, no_sanitize("address", "undefined"))) void
__sanitizer_cov_trace_pc() {
    const auto block = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const std::uintptr_t hash = (block * 0x9E3779B97F4A7C15ull) >> 48;
    ++counters[(hash ^ previousBlock) & (kCounterCount - 1)];
    previousBlock = hash >> 1;
}

// g++ also reports floating-point comparisons, which libFuzzer has no hooks for.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
