#pragma once

// What the animation tests share: an engine attached to a small hidden window, and a
// recorder of the threads' stop tests, through which a test sees every tick of a
// thread without timing it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

// Counts the engine's animation threads that are running, by wrapping their bodies: a
// stopped animation's thread has ended when its stop returns, so a thread that went on
// shows here at once, with no time given to it.
class LiveAnimationThreads {
  public:
    explicit LiveAnimationThreads(SkinEngine& engine);
    int Count() const { return *running; }

  private:
    std::shared_ptr<std::atomic<int>> running = std::make_shared<std::atomic<int>>(0);
};

// Replaces the engine's stop test with one that records, for each call, the value of
// `probe` for the element (read under the lock) and then answers as the engine would,
// or "stopped" once `stopAfter` calls of that kind were made.
class StopTestRecorder {
public:
    struct Call {
        std::int32_t kind;
        std::int32_t value;
        int thread;  // numbered per thread; a thread id may be reused by a later thread
    };
    StopTestRecorder(SkinEngine& engine, std::function<std::int32_t(const SkinElement&)> probe,
                     int stopAfter = -1);
    std::vector<Call> Calls();
    // The probed values of one kind with repeats in a row removed: one per tick.
    std::vector<std::int32_t> Ticks(std::int32_t kind);
    // How many calls of `kind` came between consecutive changes of the probed value.
    std::vector<int> CallsPerTick(std::int32_t kind);
    int Count();

private:
    struct State {
        std::mutex lock;
        std::vector<Call> calls;
    };
    // Shared with the hook, which may still run while the engine joins its threads
    // after this recorder is gone.
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace animation_test
