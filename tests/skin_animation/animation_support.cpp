/*
 * Provides the fixture and a test-driven animation clock for the animation tests. ManualClock puts
 * two entries into the engine through SkinEngineProbe: one reports the current time, and the other
 * receives the engine's request for a wake-up after some milliseconds and stores it as an absolute
 * wakeAt, or -1. Tick jumps the time to wakeAt and calls OnAnimationClock, which may ask for the
 * next wake-up. Advance and Trace repeat Tick. The entries and the clock share one State through a
 * shared_ptr, and each lambda holds its own copy.
 */
#include "animation_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "user_interface_test.h"

namespace animation_test {
namespace {

// Registers the per-test user-interface environment once at static initialisation; the pointer is
// kept only so the call runs.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new support::UserInterfaceForEveryTest);

}  // namespace

AttachedEngine::AttachedEngine(ArgbColor background)
    // Left hidden: the engine presents all the same, and Qt does not paint the widget
    // (its painting runs on Qt's own worker threads, which ThreadSanitizer cannot
    // follow).
    : EngineWindow({.caption = "animation",
                    .x = 0,
                    .y = 0,
                    .width = windowWidth,
                    .height = windowHeight,
                    .shown = false,
                    .background = background}) {}

ManualClock::ManualClock(SkinEngine& engine) : engine(engine) {
    SkinEngineProbe probe(engine);
    probe.ClockNowEntry() = [state = state] { return state->now; };
    probe.ClockWakeEntry() = [state = state](std::int32_t milliseconds) {
        // A negative delay cancels the pending tick. Otherwise the delay becomes an absolute time:
        // at now 45, a request for 10 sets wakeAt to 55.
        state->wakeAt = milliseconds < 0 ? -1 : state->now + milliseconds;
    };
}

std::int64_t ManualClock::Tick() {
    const std::int64_t at = state->wakeAt;
    if (at < 0) return -1;
    // Taking the maximum keeps the time from ever moving backwards.
    state->now = std::max(state->now, at);
    // wakeAt is cleared before the engine runs, so a request made inside OnAnimationClock
    // survives. If the engine asks for nothing, ticking ends.
    state->wakeAt = -1;
    ++state->ticks;
    engine.OnAnimationClock();
    return at;
}

void ManualClock::Advance(std::int64_t milliseconds) {
    // With ticks every 10 ms, Advance(45) from 0 runs the ticks at 10, 20, 30 and 40, then leaves
    // the time at 45.
    const std::int64_t until = state->now + milliseconds;
    while (state->wakeAt >= 0 && state->wakeAt <= until) Tick();
    state->now = until;
}

std::vector<ManualClock::Sample> ManualClock::Trace(
    ElementId id, const std::function<std::int32_t(const SkinElement&)>& read, int maxTicks) {
    // Reads under the probe's lock and gives -1 once the element is gone.
    auto value = [&] {
        const SkinEngineProbe probe(engine);
        const auto lock = probe.Lock();
        const SkinElement* element = probe.Element(id);
        return element ? read(*element) : -1;
    };
    std::vector<Sample> samples{{state->now, value()}};
    for (int i = 0; i < maxTicks && NextTick() >= 0; ++i) {
        const std::int64_t at = Tick();
        const std::int32_t now = value();
        // Only changes are recorded, so ticks that leave the value as it was add no sample.
        if (now != samples.back().value) samples.push_back({at, now});
    }
    return samples;
}

std::vector<std::int32_t> ManualClock::Values(const std::vector<Sample>& samples) {
    std::vector<std::int32_t> values;
    for (const Sample& sample : samples) values.push_back(sample.value);
    return values;
}

}  // namespace animation_test
