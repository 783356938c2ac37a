// Starting, restarting and stopping element animations.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "animation_support.h"
#include "platform/win/message_pump.h"

namespace {

using namespace animation_test;

std::int32_t Alpha(const SkinElement& e) { return e.alpha; }

// FadeElement(id) on an opaque element fades to 0 by 30 every 50 ms (five slices); the
// player's hover fade stops on its given end.
TEST(FadeElement, DefaultsFadeToTheOppositeEndBy30Every50Milliseconds) {
    struct Case {
        OptionalInt from, to;
        std::vector<std::int32_t> ticks;
    };
    const Case cases[] = {
        {{}, {}, {225, 195, 165, 135, 105, 75, 45, 15, 0}},
        {255, 100, {225, 195, 165, 135, 105, 100}},
    };
    for (const Case& c : cases) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        const ElementId id = fixture.AddElement(10, 10);
        StopTestRecorder recorder(engine, Alpha);
        int ended = 0;
        engine.SetOnFadeEnded([&] { ++ended; });
        engine.FadeElement(id, c.from, c.to);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        EXPECT_EQ(recorder.Ticks(fadeAnimation), c.ticks);
        EXPECT_EQ(recorder.CallsPerTick(fadeAnimation), std::vector<int>(c.ticks.size(), 5));
    }
}

// A zero interval or step, or a non-positive interval or speed, only stops: the running
// field and the handle are cleared, no end event comes, the element stays put.
TEST(AnimationControl, ZeroParametersOnlyStopTheRunningAnimation) {
    struct Case {
        const char* name;
        std::function<void(SkinEngine&, ElementId)> start;
        std::function<void(SkinEngine&, ElementId)> stopOnly;
        std::int32_t SkinElement::*running;
        win::HANDLE SkinElement::*thread;
    };
    const Case cases[] = {
        {"fade", [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); },
         [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 100, 0); },
         &SkinElement::fadeInterval, &SkinElement::fadeThread},
        {"fade step 0", [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); },
         [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 100, 10, 0); },
         &SkinElement::fadeInterval, &SkinElement::fadeThread},
        {"move", [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); },
         [](SkinEngine& e, ElementId id) { e.MoveElement(id, 6, 0); },
         &SkinElement::moveInterval, &SkinElement::moveThread},
        {"move speed 0", [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); },
         [](SkinEngine& e, ElementId id) { e.MoveElement(id, 0, 10); },
         &SkinElement::moveInterval, &SkinElement::moveThread},
        {"spin", [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, 10); },
         [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, -5); },
         &SkinElement::spinInterval, &SkinElement::spinThread},
        {"stop fade", [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); },
         [](SkinEngine& e, ElementId id) { e.StopFade(id); },
         &SkinElement::fadeInterval, &SkinElement::fadeThread},
        {"stop move", [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); },
         [](SkinEngine& e, ElementId id) { e.StopMove(id); },
         &SkinElement::moveInterval, &SkinElement::moveThread},
        {"stop spin", [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, 10); },
         [](SkinEngine& e, ElementId id) { e.StopSpin(id); },
         &SkinElement::spinInterval, &SkinElement::spinThread},
    };
    for (const Case& c : cases) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        const ElementId id = fixture.AddElement(100, 50, 10, 10);
        fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
        int endEvents = 0;
        engine.SetOnFadeEnded([&] { ++endEvents; });
        engine.SetOnMoveEnded([&] { ++endEvents; });
        engine.SetOnSpinEnded([&] { ++endEvents; });
        StopTestRecorder recorder(engine, Alpha);
        const LiveAnimationThreads threads(engine);
        c.start(engine, id);
        ASSERT_TRUE(WaitFor([&] { return recorder.Count() >= 3; })) << c.name;
        c.stopOnly(engine, id);
        const SkinElement stopped = fixture.Read(id);
        EXPECT_EQ(stopped.*c.running, 0) << c.name;
        EXPECT_EQ(stopped.*c.thread, nullptr) << c.name;
        const int calls = recorder.Count();
        EXPECT_EQ(threads.Count(), 0) << c.name << ": the thread is gone";
        ASSERT_TRUE(support::DispatchPostedMessages()) << c.name;
        EXPECT_EQ(recorder.Count(), calls) << c.name;
        EXPECT_EQ(endEvents, 0) << c.name;
        const SkinElement later = fixture.Read(id);
        EXPECT_EQ(later.alpha, stopped.alpha) << c.name;
        EXPECT_EQ(later.x, stopped.x) << c.name;
        EXPECT_EQ(later.rotation, stopped.rotation) << c.name;
    }
}

// The first fade's thread has made its last stop test before the second one's first:
// there is never more than one fade thread, and the stopped one posts no end event.
TEST(FadeElement, ASecondFadeReplacesTheFirstAfterItEnded) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    StopTestRecorder recorder(engine, Alpha);
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.FadeElement(id, 255, 0, 10, 1);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() >= 5; }));
    engine.FadeElement(id, 255, 100, 10, 50);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    std::vector<int> runs;
    for (const auto& call : recorder.Calls()) {
        if (runs.empty() || runs.back() != call.thread) runs.push_back(call.thread);
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0], runs[1]);
    EXPECT_EQ(recorder.Ticks(fadeAnimation).back(), 100);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(ended, 1);
}

TEST(MoveElement, WithoutAPathAfterACurveItMovesAlongItsDirection) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
    int ended = 0;
    engine.SetOnMoveEnded([&] { ++ended; });
    engine.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::vector<std::int32_t>{1, 150, 0, 200, 50});
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    ASSERT_EQ(fixture.Read(id).x, 200);

    engine.MoveElement(id, 10, 10, 30);
    ASSERT_TRUE(WaitFor([&] { return ended == 2; }));
    const SkinElement element = fixture.Read(id);
    EXPECT_EQ(element.movePath[0], 0);
    EXPECT_EQ(element.x, 230);
    EXPECT_EQ(element.y, 50);
}

// Deleting an element returns only after its animation thread has ended, then fires the
// deleted handler on this thread.
TEST(DeleteElement, WaitsForTheElementsAnimationThreads) {
    struct Case {
        const char* name;
        std::int32_t kind;
        std::function<void(SkinEngine&, ElementId)> start;
    };
    const Case cases[] = {
        {"fade", fadeAnimation,
         [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); }},
        {"move", moveAnimation,
         [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); }},
        {"spin", spinAnimation,
         [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, 10); }},
    };
    for (const Case& c : cases) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        const ElementId id = fixture.AddElement(100, 50, 10, 10);
        fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
        auto threadEnded = std::make_shared<std::atomic<bool>>(false);
        auto threadStarted = std::make_shared<std::atomic<bool>>(false);
        SkinEngineProbe::ThreadBody& entry = fixture.Probe().ThreadEntry(c.kind);
        auto body = entry;
        entry = [body, threadEnded, threadStarted](std::intptr_t argument) {
            threadStarted->store(true);
            // Slow to end, so that a delete that does not wait would be seen.
            const win::DWORD result = body(argument);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            threadEnded->store(true);
            return result;
        };
        std::vector<bool> endedWhenDeleted;
        const auto ui = std::this_thread::get_id();
        engine.SetOnElementDeleted([&] {
            EXPECT_EQ(std::this_thread::get_id(), ui);
            endedWhenDeleted.push_back(threadEnded->load());
        });
        c.start(engine, id);
        ASSERT_TRUE(WaitFor([&] { return threadStarted->load(); })) << c.name;
        EXPECT_EQ(engine.DeleteElement(id), 1) << c.name;
        EXPECT_TRUE(threadEnded->load()) << c.name;
        EXPECT_EQ(endedWhenDeleted, std::vector<bool>{true}) << c.name;
        EXPECT_EQ(engine.ElementExists(id), 0) << c.name;
    }
}

TEST(AnimationControl, MissingIdsDoNothing) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    EXPECT_EQ(engine.PlayGif(42, 0), -1);
    engine.FadeElement(42);
    engine.MoveElement(42, 1, 10);
    engine.SpinElement(42, 1, 10);
    engine.StopFade(42);
    engine.StopMove(42);
    engine.StopSpin(42);
    EXPECT_EQ(engine.GetElementCount(), 0);
}

}  // namespace
