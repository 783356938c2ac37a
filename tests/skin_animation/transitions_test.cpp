// Window transitions, stepped tick by tick: each test starts a transition whose timer
// never fires on its own and calls the tick itself, then reads what the window shows.

#include <gtest/gtest.h>

#include <thread>

#include "animation_support.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_pump.h"

namespace {

using namespace animation_test;

// A period the tests never reach, so that only their own calls tick.
constexpr std::int32_t manualTicks = 1000000;
constexpr ArgbColor background = 0xFF2040C0;

int AlphaAt(const win::LayeredContent& content, int x, int y) {
    return static_cast<int>(content.Pixel(x, y) >> 24);
}

win::LayeredContent Shown(const AttachedEngine& fixture) {
    auto content = win::GetLayeredContent(fixture.hwnd);
    EXPECT_TRUE(content.has_value());
    return content.value_or(win::LayeredContent{});
}

TEST(FadeInWindow, EndsOnTheNinthTickShowingTheWholeSnapshot) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    int done = 0;
    engine.FadeInWindow([&] { ++done; }, 30, manualTicks);
    ASSERT_NE(engine.transitionTimerId, 0u);
    for (int tick = 1; tick <= 8; ++tick) {
        engine.OnTransitionTimer();
        ASSERT_NE(engine.transitionTimerId, 0u) << tick;
    }
    // At level 240 the bottom rows are still see-through.
    EXPECT_LT(AlphaAt(Shown(fixture), 0, windowHeight - 1), 255);
    engine.OnTransitionTimer();
    EXPECT_EQ(engine.transitionTimerId, 0u);
    const win::LayeredContent shown = Shown(fixture);
    ASSERT_EQ(shown.width, windowWidth);
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) ASSERT_EQ(shown.Pixel(x, y), background) << x << "," << y;
    }
    EXPECT_EQ(fixture.Probe().State().transitionSurface.dc, nullptr);
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(done, 1);
}

// Each tick draws the top row at the level less one row's share of 255; the ninth tick
// draws level 15 and ends, leaving the nearly transparent frame on screen.
TEST(FadeOutWindow, DrawsFrom255DownTo15AndEndsOnTheNinthTick) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    int done = 0;
    engine.FadeOutWindow([&] { ++done; }, 30, manualTicks);
    const int expectedTopAlpha[] = {255, 223, 193, 163, 133, 103, 73, 43, 13};
    for (int tick = 1; tick <= 9; ++tick) {
        engine.OnTransitionTimer();
        const win::LayeredContent shown = Shown(fixture);
        EXPECT_NEAR(AlphaAt(shown, 0, 0), expectedTopAlpha[tick - 1], 1) << tick;
        EXPECT_EQ(engine.transitionTimerId == 0, tick == 9) << tick;
    }
    const win::LayeredContent last = Shown(fixture);
    EXPECT_EQ(AlphaAt(last, 0, 20), 0);
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));
}

// At level 128 the top half of the rows is drawn, alpha falling from about 126 to 0.
TEST(FadeInWindow, AtLevel128OnlyTheTopHalfIsDrawn) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    engine.FadeInWindow({}, 64, manualTicks);
    engine.OnTransitionTimer();  // level 0: nothing drawn
    EXPECT_EQ(AlphaAt(Shown(fixture), 0, 0), 0);
    engine.OnTransitionTimer();  // level 64
    engine.OnTransitionTimer();  // level 128
    const win::LayeredContent shown = Shown(fixture);
    EXPECT_NEAR(AlphaAt(shown, 0, 0), 126, 1);
    int previous = 255;
    for (int y = 0; y < windowHeight; ++y) {
        const int alpha = AlphaAt(shown, windowWidth / 2, y);
        EXPECT_LE(alpha, previous) << y;
        if (y >= windowHeight / 2) {
            EXPECT_EQ(alpha, 0) << y;
        }
        previous = alpha;
    }
    EXPECT_LE(AlphaAt(shown, 0, windowHeight / 2 - 1), 2);
    EXPECT_GT(AlphaAt(shown, 0, windowHeight / 2 - 10), 0);
}

// The midpoint handler changes the content on the 17th tick; the flip ends 17 ticks
// later showing the new content. Kind 1 turns the left edge away first, kind 2 the right.
TEST(FlipWindow, FiresItsMidpointOnTheSeventeenthTickAndEndsSeventeenLater) {
    for (const std::int32_t kind : {1, 2}) {
        AttachedEngine fixture(background);
        SkinEngine& engine = *fixture.engine;
        constexpr ArgbColor changed = 0xFF10A020;
        int done = 0;
        std::vector<int> midpointTicks;
        int tick = 0;
        engine.FlipWindow([&] { ++done; },
                          [&] {
                              midpointTicks.push_back(tick);
                              engine.SetBackgroundColor(changed);
                          },
                          kind, 5, manualTicks);
        int endTick = 0;
        for (tick = 1; tick <= 40 && !endTick; ++tick) {
            engine.OnTransitionTimer();
            if (tick == 10) {
                // Angle 50: the receding edge is drawn shorter, inset from the top.
                const win::LayeredContent shown = Shown(fixture);
                int left = 0, right = windowWidth - 1;
                while (left < windowWidth && AlphaAt(shown, left, windowHeight / 2) == 0) ++left;
                while (right > 0 && AlphaAt(shown, right, windowHeight / 2) == 0) --right;
                ASSERT_LT(left, right) << kind;
                const bool leftInsetMore = AlphaAt(shown, left, 5) == 0 && AlphaAt(shown, right, 5) != 0;
                const bool rightInsetMore = AlphaAt(shown, right, 5) == 0 && AlphaAt(shown, left, 5) != 0;
                EXPECT_TRUE(kind == 1 ? leftInsetMore : rightInsetMore) << kind;
            }
            if (engine.transitionTimerId == 0) endTick = tick;
        }
        EXPECT_EQ(midpointTicks, std::vector<int>{17}) << kind;
        EXPECT_EQ(endTick, 34) << kind;
        EXPECT_EQ(Shown(fixture).Pixel(windowWidth / 2, windowHeight / 2), changed) << kind;
        ASSERT_TRUE(WaitFor([&] { return done == 1; })) << kind;
    }
}

TEST(WindowTransitions, ASecondTransitionWhileOneRunsDoesNothing) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    int flipDone = 0, fadeDone = 0;
    engine.FlipWindow([&] { ++flipDone; }, {}, 1, 5, manualTicks);
    engine.OnTransitionTimer();
    engine.FadeInWindow([&] { ++fadeDone; }, 30, manualTicks);
    EXPECT_EQ(engine.transition.mode, 3);
    int ticks = 1;
    while (engine.transitionTimerId != 0 && ticks < 100) {
        engine.OnTransitionTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 34);
    ASSERT_TRUE(WaitFor([&] { return flipDone == 1; }));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(fadeDone, 0);
}

// An interval of 0 starts no timer and posts nothing; the window goes on being drawn
// as usual. Steps below 1 would never end and start nothing.
TEST(WindowTransitions, AZeroIntervalOrStepStartsNoTransition) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    int done = 0;
    engine.FadeInWindow([&] { ++done; }, 30, 0);
    EXPECT_EQ(engine.transitionTimerId, 0u);
    EXPECT_EQ(fixture.Probe().State().transitionSurface.dc, nullptr);
    engine.FadeOutWindow([&] { ++done; }, 0, 10);
    engine.FlipWindow([&] { ++done; }, {}, 1, -5, 10);
    EXPECT_EQ(engine.transitionTimerId, 0u);
    // Presenting composes afresh, as it does with no transition.
    constexpr ArgbColor changed = 0xFF808000;
    engine.SetBackgroundColor(changed);
    engine.PresentFrame();
    EXPECT_EQ(Shown(fixture).Pixel(5, 5), changed);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(done, 0);
}

// With its own timer, a fade ticks on the user-interface thread nine times and ends.
TEST(WindowTransitions, TheTimerTicksOnTheUserInterfaceThread) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    std::vector<std::thread::id> ticks;
    auto tick = fixture.Probe().TransitionTimerEntry();
    fixture.Probe().TransitionTimerEntry() = [&, tick](win::UINT id, win::UINT message,
                                                       win::DWORD_PTR user, win::DWORD_PTR a,
                                                       win::DWORD_PTR b) {
        ticks.push_back(std::this_thread::get_id());
        tick(id, message, user, a, b);
    };
    int done = 0;
    engine.FadeInWindow([&] { ++done; }, 30, 5);
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));
    // A timer of the same period has ticked since: the transition's would have too.
    ASSERT_TRUE(support::LetPreciseTimersTick(3, 5));
    EXPECT_EQ(ticks, std::vector<std::thread::id>(9, std::this_thread::get_id()));
}

// Detaching mid-transition stops its ticks; nothing is drawn or posted afterwards.
TEST(WindowTransitions, DetachingStopsARunningTransition) {
    AttachedEngine fixture(background);
    SkinEngine& engine = *fixture.engine;
    int ticks = 0;
    auto tick = fixture.Probe().TransitionTimerEntry();
    fixture.Probe().TransitionTimerEntry() = [&, tick](win::UINT id, win::UINT message,
                                                       win::DWORD_PTR user, win::DWORD_PTR a,
                                                       win::DWORD_PTR b) {
        ++ticks;
        tick(id, message, user, a, b);
    };
    int done = 0;
    engine.FlipWindow([&] { ++done; }, {}, 1, 1, 5);
    ASSERT_TRUE(WaitFor([&] { return ticks >= 2; }));
    engine.DetachWindow();
    const int ticksAtDetach = ticks;
    ASSERT_TRUE(support::LetPreciseTimersTick(3, 5));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(ticks, ticksAtDetach);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(engine.transitionTimerId, 0u);

    SkinEngine detached;
    detached.FadeInWindow([&] { ++done; });
    EXPECT_EQ(detached.transitionTimerId, 0u);
}

}  // namespace
