// Starting, restarting and stopping element animations.

#include <gtest/gtest.h>

#include <functional>

#include "animation_support.h"
#include "platform/win/message_pump.h"

namespace {

using namespace animation_test;

// Reads the sampled value for ManualClock::Trace, so that Trace records alpha against time.
std::int32_t Alpha(const SkinElement& e) { return e.alpha; }

// FadeElement(id) on an opaque element fades to 0 by 30 every 50 ms; the player's
// hover fade stops on its given end.
TEST(FadeElement, DefaultsFadeToTheOppositeEndBy30Every50Milliseconds) {
    // An empty `from` or `to` lets FadeElement choose the end itself. `steps` holds the alpha
    // expected at 0, 50, 100 ms and so on, one entry per change that Trace records.
    struct Case {
        OptionalInt from, to;
        std::vector<std::int32_t> steps;
    };
    // Default case: 255 drops by 30 to 225, 195, and on down to 15, and the next step is held at
    // 0. Second case: 105 would be the step after 135, but the fade stops at its given end of 100.
    const Case cases[] = {
        {{}, {}, {225, 195, 165, 135, 105, 75, 45, 15, 0}},
        {255, 100, {225, 195, 165, 135, 105, 100}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh engine, clock and counter, so nothing left from the previous case
        // leaks into the next.
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        // The clock is made before the fade starts, as ManualClock requires.
        ManualClock clock(engine);
        const ElementId id = fixture.AddElement(10, 10);
        int ended = 0;
        engine.SetOnFadeEnded([&] { ++ended; });
        engine.FadeElement(id, c.from, c.to);
        std::vector<ManualClock::Sample> expected;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Step i falls at i * 50 ms; for example, 165 comes at 100 ms. The first step is
            // expected at time 0, so FadeElement has already taken it when it returns.
            expected.push_back({static_cast<std::int64_t>(i) * 50, c.steps[i]});
        }
        EXPECT_EQ(clock.Trace(id, Alpha), expected);
        // The end event is waited for rather than checked straight after the trace.
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    }
}

// A zero interval or step, or a non-positive interval or speed, only stops: the running
// field is cleared, the clock has nothing left, no end event comes, the element stays.
TEST(AnimationControl, ZeroParametersOnlyStopTheRunningAnimation) {
    // `running` points at the element's interval field for the animation under test. That field is
    // nonzero while the animation runs, and the test expects it to be 0 once `stopOnly` has run.
    struct Case {
        const char* name;
        std::function<void(SkinEngine&, ElementId)> start;
        std::function<void(SkinEngine&, ElementId)> stopOnly;
        std::int32_t SkinElement::*running;
    };
    // Each case starts an animation that would keep ticking, then stops it with either a bad
    // parameter or an explicit Stop call. For spin, -5 is the interval, so that case covers a
    // negative interval.
    const Case cases[] = {
        {"fade", [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); },
         [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 100, 0); },
         &SkinElement::fadeInterval},
        {"fade step 0", [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); },
         [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 100, 10, 0); },
         &SkinElement::fadeInterval},
        {"move", [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); },
         [](SkinEngine& e, ElementId id) { e.MoveElement(id, 6, 0); },
         &SkinElement::moveInterval},
        {"move speed 0", [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); },
         [](SkinEngine& e, ElementId id) { e.MoveElement(id, 0, 10); },
         &SkinElement::moveInterval},
        {"spin", [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, 10); },
         [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, -5); },
         &SkinElement::spinInterval},
        {"stop fade", [](SkinEngine& e, ElementId id) { e.FadeElement(id, 255, 0, 10, 1); },
         [](SkinEngine& e, ElementId id) { e.StopFade(id); },
         &SkinElement::fadeInterval},
        {"stop move", [](SkinEngine& e, ElementId id) { e.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0); },
         [](SkinEngine& e, ElementId id) { e.StopMove(id); },
         &SkinElement::moveInterval},
        {"stop spin", [](SkinEngine& e, ElementId id) { e.SpinElement(id, 1, 10); },
         [](SkinEngine& e, ElementId id) { e.StopSpin(id); },
         &SkinElement::spinInterval},
    };
    for (const Case& c : cases) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        ManualClock clock(engine);
        // The element starts at (100, 50). With direction 90, a move changes x, which the later
        // check compares.
        const ElementId id = fixture.AddElement(100, 50, 10, 10);
        fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
        int endEvents = 0;
        engine.SetOnFadeEnded([&] { ++endEvents; });
        engine.SetOnMoveEnded([&] { ++endEvents; });
        engine.SetOnSpinEnded([&] { ++endEvents; });
        c.start(engine, id);
        // Thirty milliseconds let the started animation take a few ticks, so the stop interrupts
        // one that is really running.
        clock.Advance(30);
        c.stopOnly(engine, id);
        const SkinElement stopped = fixture.Read(id);
        EXPECT_EQ(stopped.*c.running, 0) << c.name;
        EXPECT_EQ(clock.NextTick(), -1) << c.name;
        EXPECT_EQ(fixture.Probe().RunningAnimations(), 0u) << c.name;
        // Time is moved well past where further ticks would fall, and posted messages are
        // delivered, so a stray step or end event would show up here.
        clock.Advance(100);
        ASSERT_TRUE(support::DispatchPostedMessages()) << c.name;
        EXPECT_EQ(endEvents, 0) << c.name;
        const SkinElement later = fixture.Read(id);
        EXPECT_EQ(later.alpha, stopped.alpha) << c.name;
        EXPECT_EQ(later.x, stopped.x) << c.name;
        EXPECT_EQ(later.rotation, stopped.rotation) << c.name;
    }
}

// A second fade replaces the first where it stands: the first takes no further step
// and posts no end event.
TEST(FadeElement, ASecondFadeReplacesTheFirst) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(10, 10);
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.FadeElement(id, 255, 0, 10, 1);
    clock.Advance(45);
    // The first step comes at time 0 and ticks follow at 10, 20, 30 and 40 ms: five steps of 1
    // from 255 leave 250.
    EXPECT_EQ(engine.GetElementAlpha(id), 250);
    // The second fade starts again from its given 255, not from the current 250. Its first step of
    // 50 gives the 205 that Trace sees at 45 ms.
    engine.FadeElement(id, 255, 100, 10, 50);
    EXPECT_EQ(clock.Trace(id, Alpha), (std::vector<ManualClock::Sample>{{45, 205}, {55, 155}, {65, 105}, {75, 100}}));
    EXPECT_EQ(fixture.Probe().RunningAnimations(), 0u);
    ASSERT_TRUE(support::DispatchPostedMessages());
    // Only the second fade ends, so exactly one end event arrives.
    EXPECT_EQ(ended, 1);
}

TEST(MoveElement, WithoutAPathAfterACurveItMovesAlongItsDirection) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
    int ended = 0;
    engine.SetOnMoveEnded([&] { ++ended; });
    engine.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::vector<std::int32_t>{1, 150, 0, 200, 50});
    clock.Advance(1000);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    // The curve path leaves the element at x 200.
    ASSERT_EQ(fixture.Read(id).x, 200);

    // This call gives no path, so movePath[0] ends up 0 and the move follows direction 90. It
    // stops 30 past where the curve ended, at x 230, with y unchanged.
    engine.MoveElement(id, 10, 10, 30);
    clock.Advance(1000);
    ASSERT_TRUE(WaitFor([&] { return ended == 2; }));
    const SkinElement element = fixture.Read(id);
    EXPECT_EQ(element.movePath[0], 0);
    EXPECT_EQ(element.x, 230);
    EXPECT_EQ(element.y, 50);
}

// Id 42 does not exist in an engine with no elements. PlayGif reports -1 for it, and the element
// count stays 0, so none of these calls creates an element.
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
