#pragma once

// What the animation tests share: an engine attached to a small hidden window, and the
// engine's animation clock in the test's hand, so that a test moves time on and sees
// what each tick did without sleeping.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine_window.h"
#include "skin/skin_engine.h"
#include "wait.h"

namespace animation_test {

constexpr int windowWidth = 420;
constexpr int windowHeight = 160;

using support::WaitFor;

// An engine attached to its own hidden 420 x 160 window at (0, 0), with an opaque
// background colour so that composed frames are opaque.
struct AttachedEngine : support::EngineWindow {
    explicit AttachedEngine(ArgbColor background = 0xFF2040C0);
};

// Replaces the engine's clock: time stands still at 0 until the test moves it, and the
// tick the engine asked for runs when the time reaches it. Made before the first
// animation starts.
class ManualClock {
  public:
    explicit ManualClock(SkinEngine& engine);
    std::int64_t Now() const { return state->now; }
    // The time of the tick the engine asked for; -1 when it asked for none.
    std::int64_t NextTick() const { return state->wakeAt; }
    // Runs the tick the engine asked for, the time moved on to it; its time, or -1
    // when none was asked for.
    std::int64_t Tick();
    // Moves the time on by `milliseconds`, running each tick asked for on the way.
    void Advance(std::int64_t milliseconds);
    // Ticks run so far.
    int Ticks() const { return state->ticks; }

    // One value of an element at one time.
    struct Sample {
        std::int64_t time;
        std::int32_t value;
        bool operator==(const Sample&) const = default;
    };
    // The value `read` of element `id` now and after every tick that changed it, ticking
    // until no tick is asked for or `maxTicks` ran.
    std::vector<Sample> Trace(ElementId id,
                              const std::function<std::int32_t(const SkinElement&)>& read,
                              int maxTicks = 1000);
    // The values alone.
    static std::vector<std::int32_t> Values(const std::vector<Sample>& samples);

  private:
    struct State {
        std::int64_t now = 0;
        std::int64_t wakeAt = -1;
        int ticks = 0;
    };
    SkinEngine& engine;
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace animation_test
