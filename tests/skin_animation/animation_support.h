#pragma once

// What the animation tests share: the user interface, an engine attached to a small
// window, waiting with messages dispatched, and a recorder of the threads' stop tests,
// through which a test sees every tick of a thread without timing it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "skin/skin_engine.h"

namespace animation_test {

constexpr int windowWidth = 420;
constexpr int windowHeight = 160;

// Dispatches messages until `done` or a generous time-out (the tests also run under
// ThreadSanitizer on a loaded machine); returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMilliseconds = 60000);

// An engine attached to its own hidden 420 x 160 window, with an opaque background
// colour so that composed frames are opaque.
class AttachedEngine {
public:
    explicit AttachedEngine(ArgbColor background = 0xFF2040C0);
    ~AttachedEngine();
    SkinEngine engine;
    win::HWND window = nullptr;

    // A visible element of the given drawn size at (x, y); the record is filled
    // directly, as the animations only need its geometry.
    ElementId AddElement(std::int32_t x, std::int32_t y, std::int32_t width = 0,
                         std::int32_t height = 0);
    // Runs `change` on the element's record under the engine's lock.
    void Edit(ElementId id, const std::function<void(SkinElement&)>& change);
    // A copy of the element's record taken under the lock.
    SkinElement Read(ElementId id);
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
