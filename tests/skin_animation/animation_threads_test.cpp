// The animation thread bodies and their wait. Ticks are observed through the threads'
// stop test (every wait slice asks it), so the tests count ticks and slices instead
// of timing them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "animation_support.h"

namespace {

using namespace animation_test;

std::int32_t Alpha(const SkinElement& e) { return e.alpha; }
std::int32_t Rotation(const SkinElement& e) { return e.rotation; }
std::int32_t X(const SkinElement& e) { return e.x; }

// The wait asks after every slice of at most 10 ms, and returns as soon as an answer
// says "stopped".
TEST(SleepUnlessStopped, WaitsInSlicesAndReturnsAtTheFirstStop) {
    struct Case {
        std::int32_t milliseconds;
        int stopAtCall;  // 0: never
        int expectedCalls;
        std::int32_t expectedResult;
        std::vector<int> minimumGaps;  // ms before each call, at least
    };
    const Case cases[] = {
        {25, 0, 3, 0, {10, 10, 5}},
        {25, 2, 2, 1, {10, 10}},
        {30, 0, 3, 0, {10, 10, 10}},
        {7, 0, 1, 0, {7}},
        {0, 0, 1, 0, {0}},
        {-5, 1, 1, 1, {0}},
    };
    for (const Case& c : cases) {
        SkinEngine engine;
        std::vector<std::chrono::steady_clock::time_point> calls;
        SkinEngineProbe(engine).StopTestEntry() = [&](ElementId, std::int32_t, std::int32_t) {
            calls.push_back(std::chrono::steady_clock::now());
            return static_cast<int>(calls.size()) == c.stopAtCall ? 1 : 0;
        };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.SleepUnlessStopped(c.milliseconds, 1, 1, fadeAnimation), c.expectedResult)
            << c.milliseconds;
        ASSERT_EQ(static_cast<int>(calls.size()), c.expectedCalls) << c.milliseconds;
        auto previous = start;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            // Sleeping never ends early; a tolerance of 1 ms covers clock rounding.
            EXPECT_GE(calls[i] - previous, std::chrono::milliseconds(c.minimumGaps[i] - 1))
                << c.milliseconds << " slice " << i;
            previous = calls[i];
        }
    }
}

// With the engine's own stop test a wait is one sleep that a stop cuts short: a fade
// with a ten-minute interval stops at once, without waiting out a slice or the interval.
// The same fade's first step still comes before its first wait.
TEST(SleepUnlessStopped, TheEnginesOwnStopTestEndsALongWaitAtOnce) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    engine.FadeElement(id, 0, 255, 600000, 40);
    ASSERT_TRUE(WaitFor([&] { return engine.GetElementAlpha(id) == 40; }));
    auto stopped = std::async(std::launch::async, [&] { engine.StopFade(id); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    stopped.wait();
    EXPECT_EQ(fixture.Read(id).fadeInterval, 0);
    EXPECT_EQ(engine.GetElementAlpha(id), 40);
}

// The engine's own wait paces ticks like the asking one: a fade reaches its end with
// the same steps and posts its event.
TEST(FadeThread, TheEnginesOwnWaitKeepsTheSteps) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    std::vector<std::int32_t> seen;
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.FadeElement(id, 255, 0, 10, 30);
    ASSERT_TRUE(WaitFor([&] {
        const std::int32_t alpha = engine.GetElementAlpha(id);
        if (seen.empty() || seen.back() != alpha) seen.push_back(alpha);
        return ended == 1;
    }));
    EXPECT_EQ(engine.GetElementAlpha(id), 0);
    // Every value seen is one of the fade's steps, in order.
    const std::vector<std::int32_t> steps{255, 225, 195, 165, 135, 105, 75, 45, 15, 0};
    auto at = steps.begin();
    for (std::int32_t value : seen) {
        at = std::find(at, steps.end(), value);
        ASSERT_NE(at, steps.end()) << value;
    }
}

TEST(FadeThread, StepsTowardsTheEndAndPostsItsEventOnTheUserInterfaceThread) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    StopTestRecorder recorder(engine, Alpha);
    std::vector<std::thread::id> ended;
    engine.SetOnFadeEnded([&](std::int32_t endedId) {
        EXPECT_EQ(endedId, id);
        ended.push_back(std::this_thread::get_id());
    });
    engine.FadeElement(id, 255, 0, 10, 30);
    ASSERT_TRUE(WaitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(recorder.Ticks(fadeAnimation),
              (std::vector<std::int32_t>{225, 195, 165, 135, 105, 75, 45, 15, 0}));
    EXPECT_EQ(ended, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(fixture.Read(id).fadeInterval, 0);
    EXPECT_EQ(engine.GetElementAlpha(id), 0);
}

// A fade whose start is its end has nothing to do and ends at once; a negative step on
// a fade upwards still reaches the end.
TEST(FadeThread, EqualEndsEndAtOnceAndTheStepAlwaysPointsToTheEnd) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    StopTestRecorder recorder(engine, Alpha);
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.FadeElement(id, 80, 80, 10, 30);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(recorder.Count(), 0);

    engine.FadeElement(id, 0, 100, 10, -40);
    ASSERT_TRUE(WaitFor([&] { return ended == 2; }));
    EXPECT_EQ(recorder.Ticks(fadeAnimation), (std::vector<std::int32_t>{40, 80, 100}));
}

// An acceleration of 10 ms shortens the 50 ms interval by a slice per step, down to the
// 10 ms floor.
TEST(FadeThread, AccelerationShortensTheIntervalDownToOneSlice) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    StopTestRecorder recorder(engine, Alpha);
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.SetFadeAcceleration(id, 10);
    engine.FadeElement(id, 0, 70, 50, 10);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(recorder.CallsPerTick(fadeAnimation), (std::vector<int>{5, 4, 3, 2, 1, 1, 1}));
}

TEST(SpinThread, ATotalEndsExactlyThatFarFromTheStart) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10, 20, 20);
    fixture.Edit(id, [](SkinElement& e) { e.rotation = 15; });
    StopTestRecorder recorder(engine, Rotation);
    int ended = 0;
    engine.SetOnSpinEnded([&](std::int32_t endedId) { ended += endedId == id ? 1 : 0; });
    engine.SpinElement(id, 30, 10, 360, 0);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    // Each turn is reduced to one revolution; the end is not.
    EXPECT_EQ(recorder.Ticks(spinAnimation),
              (std::vector<std::int32_t>{15, 45, 75, 105, 135, 165, 195, 225, 255, 285, 315, 345}));
    EXPECT_EQ(engine.GetElementRotation(id), 375);
    EXPECT_EQ(fixture.Read(id).spinInterval, 0);
}

// 100 ms at 30 ms per tick: three turns, and the end comes in the fourth wait.
TEST(SpinThread, ADurationEndsItInTime) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10, 20, 20);
    StopTestRecorder recorder(engine, Rotation);
    int ended = 0;
    engine.SetOnSpinEnded([&] { ++ended; });
    engine.SpinElement(id, 10, 30, 0, 100);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(engine.GetElementRotation(id), 30);
    EXPECT_EQ(recorder.CallsPerTick(spinAnimation), (std::vector<int>{3, 3, 3, 1}));
}

TEST(MoveThread, DirectionMoveStepsToItsMaximumDistanceAndStartsAgainEndlessly) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(350, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = -90; });
    StopTestRecorder recorder(engine, X, 65);
    engine.MoveElement(id, 10, 10, 300, 0, 0, 0, 0, std::nullopt, 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() >= 65; }));
    engine.StopMove(id);
    std::vector<std::int32_t> pass;
    for (std::int32_t x = 340; x >= 50; x -= 10) pass.push_back(x);
    std::vector<std::int32_t> expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    const std::vector<std::int32_t> ticks = recorder.Ticks(moveAnimation);
    ASSERT_GE(ticks.size(), expected.size());
    EXPECT_EQ(std::vector<std::int32_t>(ticks.begin(), ticks.begin() + expected.size()), expected);
    EXPECT_EQ(fixture.Read(id).y, 50);
}

// The player's title scroll: 150 ms per tick, which is fifteen slices.
TEST(MoveThread, TheIntervalPacesEachTick) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(350, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = -90; });
    StopTestRecorder recorder(engine, X, 30);
    engine.MoveElement(id, 6, 150, 300, 0, 0, 0, 0, std::nullopt, 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() >= 30; }));
    engine.StopMove(id);
    EXPECT_EQ(recorder.Ticks(moveAnimation), (std::vector<std::int32_t>{344, 338}));
    EXPECT_EQ(recorder.CallsPerTick(moveAnimation), (std::vector<int>{15, 15}));
}

TEST(MoveThread, ALineEndsExactlyOnItsPointAndACurveTakesTenTicks) {
    struct Case {
        std::vector<std::int32_t> path;
        std::int32_t speed;
        std::int32_t endX, endY;
        std::size_t ticks;  // 0: not checked
    };
    const Case cases[] = {
        // x arrives first and runs past; the pass ends once y arrives too.
        {{0, 100, 50}, 7, 100, 50, 0},
        {{0, 10, 150}, 9, 10, 150, 0},  // straight down: x never changes
        {{1, 100, 0, 200, 100}, 1, 200, 100, 10},
    };
    for (const Case& c : cases) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        const ElementId id = fixture.AddElement(10, 10, 10, 10);
        if (c.path[0] == 1) {
            fixture.Edit(id, [](SkinElement& e) { e.x = 0, e.y = 100; });
        }
        StopTestRecorder recorder(engine, X);
        int ended = 0;
        engine.SetOnMoveEnded([&] { ++ended; });
        engine.MoveElement(id, c.speed, 10, 0, 0, 0, 0, 0, c.path);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        const SkinElement element = fixture.Read(id);
        EXPECT_EQ(element.x, c.endX);
        EXPECT_EQ(element.y, c.endY);
        EXPECT_EQ(element.moveInterval, 0);
        if (c.ticks) {
            EXPECT_EQ(recorder.Ticks(moveAnimation).size(), c.ticks);
        }
    }
}

// Bound 0 ends a pass once the element is wholly outside; any other bound as soon as
// it is no longer wholly inside.
TEST(MoveThread, LeavingTheWindowEndsAPassAsTheBoundSays) {
    struct Case {
        std::int32_t bound;
        std::int32_t endX;
    };
    for (const Case c : {Case{0, 425}, Case{2, 425}, Case{1, 415}}) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        const ElementId id = fixture.AddElement(400, 50, 10, 10);
        fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
        int ended = 0;
        engine.SetOnMoveEnded([&] { ++ended; });
        engine.MoveElement(id, 5, 10, 0, 0, 0, c.bound, 0);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; })) << c.bound;
        EXPECT_EQ(fixture.Read(id).x, c.endX) << c.bound;
    }
}

// The bound test sees the window's size as it is now: a move that fits the window
// runs on while the window is resized around it, and its pass ends at the next tick
// once the window is too narrow for it. The resizes run while the thread ticks, so the
// sanitizer build sees the user-interface thread's writes of the size against the
// thread's reads.
TEST(MoveThread, APassEndsWhenTheWindowIsResizedUnderIt) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    // Upwards one pixel a tick from the bottom edge: 150 ticks before it leaves the top.
    const ElementId id = fixture.AddElement(300, 150, 20, 10);
    StopTestRecorder recorder(engine, X);
    int ended = 0;
    engine.SetOnMoveEnded([&] { ++ended; });
    engine.MoveElement(id, 1, 10, 0, 0, 0, 1, 0, std::nullopt, 1);
    std::int32_t width = windowWidth;
    ASSERT_TRUE(WaitFor([&] {
        width = width == windowWidth ? 360 : windowWidth;
        engine.SetWindowWidth(width);
        return recorder.Count() >= 20;
    }));
    EXPECT_EQ(ended, 0);
    EXPECT_NE(fixture.Read(id).moveInterval, 0);
    engine.SetWindowWidth(310);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(fixture.Read(id).moveInterval, 0);
    EXPECT_GT(fixture.Read(id).y, 0);
}

// Three passes return to the start before the second and third, and leave the element
// where the last one ended.
TEST(MoveThread, ARepeatCountRunsThatManyPasses) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
    StopTestRecorder recorder(engine, X);
    int ended = 0;
    engine.SetOnMoveEnded([&] { ++ended; });
    engine.MoveElement(id, 10, 10, 20, 0, 0, 0, 0, std::nullopt, 3);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(recorder.Ticks(moveAnimation),
              (std::vector<std::int32_t>{110, 120, 100, 110, 120, 100, 110, 120}));
    EXPECT_EQ(fixture.Read(id).x, 120);
}

// A delete at the end posts the deleted event and hands the deletion to the
// user-interface thread, which fires the handler once more as it deletes.
TEST(AnimationEnd, DeleteAtEndRemovesTheElementOnTheUserInterfaceThread) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId keep = fixture.AddElement(0, 0);
    const ElementId id = fixture.AddElement(10, 10, 10, 10);
    std::vector<std::pair<ElementId, std::thread::id>> deleted;
    engine.SetOnElementDeleted([&](std::int32_t deletedId) {
        deleted.emplace_back(deletedId, std::this_thread::get_id());
    });
    engine.FadeElement(id, 255, 0, 10, 100, 1);
    ASSERT_TRUE(WaitFor([&] { return deleted.size() == 2 && !engine.ElementExists(id); }));
    const auto ui = std::this_thread::get_id();
    EXPECT_EQ(deleted, (std::vector<std::pair<ElementId, std::thread::id>>{{id, ui}, {id, ui}}));
    EXPECT_TRUE(engine.ElementExists(keep));
}

}  // namespace
