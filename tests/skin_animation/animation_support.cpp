#include "animation_support.h"

#include <gtest/gtest.h>

#include <chrono>

#include "user_interface_test.h"

namespace animation_test {
namespace {

std::atomic<int> threadsSeen{0};
// Numbers each thread that makes a stop test, once.
int ThreadNumber() {
    thread_local const int number = ++threadsSeen;
    return number;
}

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

LiveAnimationThreads::LiveAnimationThreads(SkinEngine& engine) {
    SkinEngineProbe probe(engine);
    for (std::int32_t kind : {gifAnimation, fadeAnimation, spinAnimation, moveAnimation}) {
        SkinEngineProbe::ThreadBody& entry = probe.ThreadEntry(kind);
        entry = [body = entry, running = running](std::intptr_t argument) {
            ++*running;
            const win::DWORD result = body(argument);
            --*running;
            return result;
        };
    }
}

StopTestRecorder::StopTestRecorder(SkinEngine& engine,
                                   std::function<std::int32_t(const SkinElement&)> probe,
                                   int stopAfter) {
    SkinEngineProbe(engine).StopTestEntry() = [state = state, &engine, probe, stopAfter](
                                                  ElementId id, std::int32_t position, std::int32_t kind) {
        std::int32_t value = 0;
        {
            const SkinEngineProbe insides(engine);
            const auto lock = insides.Lock();
            if (const SkinElement* element = insides.Element(id)) {
                value = probe(*element);
            }
        }
        int made = 0;
        {
            std::lock_guard guard(state->lock);
            state->calls.push_back({kind, value, ThreadNumber()});
            for (const Call& call : state->calls) made += call.kind == kind ? 1 : 0;
        }
        if (stopAfter >= 0 && made >= stopAfter) return 1;
        return engine.IsAnimationStopped(id, position, kind);
    };
}

std::vector<StopTestRecorder::Call> StopTestRecorder::Calls() {
    std::lock_guard guard(state->lock);
    return state->calls;
}

int StopTestRecorder::Count() {
    std::lock_guard guard(state->lock);
    return static_cast<int>(state->calls.size());
}

std::vector<std::int32_t> StopTestRecorder::Ticks(std::int32_t kind) {
    std::vector<std::int32_t> ticks;
    for (const Call& call : Calls()) {
        if (call.kind != kind) continue;
        if (ticks.empty() || ticks.back() != call.value) ticks.push_back(call.value);
    }
    return ticks;
}

std::vector<int> StopTestRecorder::CallsPerTick(std::int32_t kind) {
    std::vector<int> counts;
    bool first = true;
    std::int32_t last = 0;
    for (const Call& call : Calls()) {
        if (call.kind != kind) continue;
        if (first || call.value != last) counts.push_back(0);
        ++counts.back();
        last = call.value;
        first = false;
    }
    return counts;
}

}  // namespace animation_test
