// The animation clock and the steps of each animation kind. The clock is the test's
// (ManualClock): what each tick did is read at the tick's time, with no sleeping.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "animation_support.h"

namespace {

using namespace animation_test;
using Samples = std::vector<ManualClock::Sample>;

std::int32_t Alpha(const SkinElement& e) {
    return e.alpha;
}
std::int32_t Rotation(const SkinElement& e) {
    return e.rotation;
}
std::int32_t X(const SkinElement& e) {
    return e.x;
}

// A fade takes its first step when it starts and one per interval; its end event comes
// one interval after the last step, on the user-interface thread, and nothing is left
// on the clock.
TEST(Fade, StepsTowardsTheEndAndPostsItsEventOnTheUserInterfaceThread) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(10, 10);
    std::vector<std::thread::id> ended;
    engine.SetOnFadeEnded([&](std::int32_t endedId) {
        EXPECT_EQ(endedId, id);
        ended.push_back(std::this_thread::get_id());
    });
    engine.FadeElement(id, 255, 0, 10, 30);
    EXPECT_EQ(clock.Trace(id, Alpha), (Samples{{0, 225},
                                               {10, 195},
                                               {20, 165},
                                               {30, 135},
                                               {40, 105},
                                               {50, 75},
                                               {60, 45},
                                               {70, 15},
                                               {80, 0}}));
    EXPECT_EQ(clock.Now(), 90);
    EXPECT_EQ(clock.NextTick(), -1);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(ended, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(fixture.Read(id).fadeInterval, 0);
}

// A fade whose start is its end has nothing to do and ends at once; a negative step on
// a fade upwards still reaches the end.
TEST(Fade, EqualEndsEndAtOnceAndTheStepAlwaysPointsToTheEnd) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(10, 10);
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.FadeElement(id, 80, 80, 10, 30);
    EXPECT_EQ(clock.NextTick(), -1);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));

    engine.FadeElement(id, 0, 100, 10, -40);
    EXPECT_EQ(ManualClock::Values(clock.Trace(id, Alpha)),
              (std::vector<std::int32_t>{40, 80, 100}));
    ASSERT_TRUE(WaitFor([&] { return ended == 2; }));
}

// An acceleration of 10 ms shortens the 50 ms interval by 10 ms a step, down to the
// 10 ms floor.
TEST(Fade, AccelerationShortensTheIntervalDownToTenMilliseconds) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(10, 10);
    engine.SetFadeAcceleration(id, 10);
    engine.FadeElement(id, 0, 70, 50, 10);
    EXPECT_EQ(clock.Trace(id, Alpha),
              (Samples{{0, 10}, {50, 20}, {90, 30}, {120, 40}, {140, 50}, {150, 60}, {160, 70}}));
    EXPECT_EQ(clock.Now(), 170);
}

TEST(Spin, ATotalEndsExactlyThatFarFromTheStart) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(10, 10, 20, 20);
    fixture.Edit(id, [](SkinElement& e) { e.rotation = 15; });
    int ended = 0;
    engine.SetOnSpinEnded([&](std::int32_t endedId) { ended += endedId == id ? 1 : 0; });
    engine.SpinElement(id, 30, 10, 360, 0);
    // Each turn is reduced to one revolution; the end is not.
    Samples expected;
    for (int turn = 0; turn <= 11; ++turn) expected.push_back({turn * 10, 15 + 30 * turn});
    expected.push_back({120, 375});
    EXPECT_EQ(clock.Trace(id, Rotation), expected);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(fixture.Read(id).spinInterval, 0);
}

// 100 ms at 30 ms per turn: three turns, and the end at 100 ms, counted in 10 ms units.
TEST(Spin, ADurationEndsItInTime) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(10, 10, 20, 20);
    int ended = 0;
    engine.SetOnSpinEnded([&] { ++ended; });
    engine.SpinElement(id, 10, 30, 0, 100);
    EXPECT_EQ(clock.Trace(id, Rotation), (Samples{{0, 0}, {30, 10}, {60, 20}, {90, 30}}));
    EXPECT_EQ(clock.Now(), 100);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
}

TEST(Move, DirectionMoveStepsToItsMaximumDistanceAndStartsAgainEndlessly) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(350, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = -90; });
    engine.MoveElement(id, 10, 10, 300, 0, 0, 0, 0, std::nullopt, 0);
    Samples expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step < 30; ++step)
            expected.push_back({(pass * 30 + step) * 10, 340 - 10 * step});
    }
    EXPECT_EQ(clock.Trace(id, X, 59), expected);
    EXPECT_EQ(fixture.Read(id).y, 50);
    EXPECT_EQ(clock.NextTick(), 600);
}

// The player's title scroll: a step every 150 ms, and one tick for each.
TEST(Move, TheIntervalPacesEachStep) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(350, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = -90; });
    engine.MoveElement(id, 6, 150, 300, 0, 0, 0, 0, std::nullopt, 0);
    EXPECT_EQ(clock.Trace(id, X, 2), (Samples{{0, 344}, {150, 338}, {300, 332}}));
    EXPECT_EQ(clock.Ticks(), 2);
}

TEST(Move, ALineEndsExactlyOnItsPointAndACurveTakesTenSteps) {
    struct Case {
        std::vector<std::int32_t> path;
        std::int32_t speed;
        std::int32_t endX, endY;
        std::size_t steps;  // 0: not checked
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
        ManualClock clock(engine);
        const ElementId id = fixture.AddElement(10, 10, 10, 10);
        if (c.path[0] == 1) {
            fixture.Edit(id, [](SkinElement& e) { e.x = 0, e.y = 100; });
        }
        int ended = 0;
        engine.SetOnMoveEnded([&] { ++ended; });
        engine.MoveElement(id, c.speed, 10, 0, 0, 0, 0, 0, c.path);
        const Samples trace = clock.Trace(id, X);
        EXPECT_EQ(clock.NextTick(), -1);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        const SkinElement element = fixture.Read(id);
        EXPECT_EQ(element.x, c.endX);
        EXPECT_EQ(element.y, c.endY);
        EXPECT_EQ(element.moveInterval, 0);
        if (c.steps) {
            EXPECT_EQ(trace.size(), c.steps);
        }
    }
}

// Bound 0 ends a pass once the element is wholly outside; any other bound as soon as
// it is no longer wholly inside.
TEST(Move, LeavingTheWindowEndsAPassAsTheBoundSays) {
    struct Case {
        std::int32_t bound;
        std::int32_t endX;
    };
    for (const Case c : {Case{0, 425}, Case{2, 425}, Case{1, 415}}) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        ManualClock clock(engine);
        const ElementId id = fixture.AddElement(400, 50, 10, 10);
        fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
        int ended = 0;
        engine.SetOnMoveEnded([&] { ++ended; });
        engine.MoveElement(id, 5, 10, 0, 0, 0, c.bound, 0);
        clock.Trace(id, X);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; })) << c.bound;
        EXPECT_EQ(fixture.Read(id).x, c.endX) << c.bound;
    }
}

// The bound test sees the window's size as it is now: a move that fits runs on, and
// its pass ends at the next step once the window is too narrow for it.
TEST(Move, APassEndsWhenTheWindowIsResizedUnderIt) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    // Upwards one pixel a step from the bottom edge: 150 steps before it leaves the top.
    const ElementId id = fixture.AddElement(300, 150, 20, 10);
    int ended = 0;
    engine.SetOnMoveEnded([&] { ++ended; });
    engine.MoveElement(id, 1, 10, 0, 0, 0, 1, 0, std::nullopt, 1);
    engine.SetWindowWidth(360);
    ASSERT_TRUE(WaitFor([&] { return engine.GetWindowWidth() == 360; }));
    clock.Advance(100);
    EXPECT_NE(fixture.Read(id).moveInterval, 0);
    engine.SetWindowWidth(310);
    ASSERT_TRUE(WaitFor([&] { return engine.GetWindowWidth() == 310; }));
    EXPECT_EQ(clock.Tick(), 110);
    EXPECT_EQ(fixture.Read(id).moveInterval, 0);
    EXPECT_EQ(fixture.Read(id).y, 139);
    EXPECT_EQ(clock.NextTick(), -1);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
}

// Three passes return to the start before the second and third, each after a pause of
// one interval, and leave the element where the last one ended.
TEST(Move, ARepeatCountRunsThatManyPasses) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
    engine.MoveElement(id, 10, 10, 20, 0, 0, 0, 0, std::nullopt, 3);
    EXPECT_EQ(clock.Trace(id, X), (Samples{{0, 110},
                                           {10, 120},
                                           {20, 100},
                                           {30, 110},
                                           {40, 120},
                                           {50, 100},
                                           {60, 110},
                                           {70, 120}}));
    EXPECT_EQ(clock.Now(), 80);
}

// A delete at the end posts the deleted event and hands the deletion to the
// user-interface thread, which fires the handler once more as it deletes.
TEST(AnimationEnd, DeleteAtEndRemovesTheElementOnTheUserInterfaceThread) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId keep = fixture.AddElement(0, 0);
    const ElementId id = fixture.AddElement(10, 10, 10, 10);
    std::vector<std::pair<ElementId, std::thread::id>> deleted;
    engine.SetOnElementDeleted([&](std::int32_t deletedId) {
        deleted.emplace_back(deletedId, std::this_thread::get_id());
    });
    engine.FadeElement(id, 255, 0, 10, 100, 1);
    clock.Advance(30);
    EXPECT_EQ(clock.NextTick(), -1);
    ASSERT_TRUE(WaitFor([&] { return deleted.size() == 2 && !engine.ElementExists(id); }));
    const auto ui = std::this_thread::get_id();
    EXPECT_EQ(deleted, (std::vector<std::pair<ElementId, std::thread::id>>{{id, ui}, {id, ui}}));
    EXPECT_TRUE(engine.ElementExists(keep));
}

// End events come in the order the animations ended, and those that end in one tick
// in the order they started.
TEST(AnimationEnd, EventsComeInTheOrderTheAnimationsEnded) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId a = fixture.AddElement(10, 10, 10, 10);
    const ElementId b = fixture.AddElement(30, 10, 10, 10);
    const ElementId c = fixture.AddElement(50, 10, 10, 10);
    const ElementId d = fixture.AddElement(70, 10, 10, 10);
    std::vector<std::string> events;
    engine.SetOnFadeEnded([&](std::int32_t id) { events.push_back("fade " + std::to_string(id)); });
    engine.SetOnSpinEnded([&](std::int32_t id) { events.push_back("spin " + std::to_string(id)); });
    engine.FadeElement(a, 255, 0, 10, 30);  // ends at 90
    engine.FadeElement(b, 0, 60, 10, 30);   // ends at 20
    engine.SpinElement(c, 90, 10, 90);      // ends at 10
    engine.FadeElement(d, 0, 60, 10, 30);   // ends at 20, after b
    clock.Advance(100);
    ASSERT_TRUE(support::DispatchPostedMessages());
    const auto name = [](const char* kind, ElementId id) {
        return kind + std::string(" ") + std::to_string(id);
    };
    EXPECT_EQ(events, (std::vector<std::string>{name("spin", c), name("fade", b), name("fade", d),
                                                name("fade", a)}));
}

// Stopping takes the animation off the clock at once: no step, no event after it, and
// nothing left to tick. Started again, it goes on from where the element stands.
TEST(AnimationClock, StopAndRestart) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    fixture.Edit(id, [](SkinElement& e) { e.moveDirection = 90; });
    int ended = 0;
    engine.SetOnMoveEnded([&] { ++ended; });
    engine.MoveElement(id, 2, 10, 0, 0, 0, 0, 0, std::nullopt, 0);
    clock.Advance(45);
    EXPECT_EQ(fixture.Read(id).x, 110);
    engine.StopMove(id);
    EXPECT_EQ(clock.NextTick(), -1);
    EXPECT_EQ(fixture.Probe().RunningAnimations(), 0u);
    clock.Advance(100);
    EXPECT_EQ(fixture.Read(id).x, 110);
    engine.MoveElement(id, 2, 10, 0, 0, 0, 0, 0, std::nullopt, 0);
    EXPECT_EQ(fixture.Read(id).x, 112);
    EXPECT_EQ(clock.NextTick(), clock.Now() + 10);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(ended, 0);
}

// Deleting an element that moves, spins and fades takes all three off the clock; only
// the deleted event comes.
TEST(AnimationClock, DeletingAnAnimatedElementEndsItsAnimations) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId other = fixture.AddElement(0, 0, 10, 10);
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    std::vector<std::string> events;
    for (auto setter :
         {&SkinEngine::SetOnMoveEnded, &SkinEngine::SetOnSpinEnded, &SkinEngine::SetOnFadeEnded}) {
        (engine.*setter)([&](std::int32_t) { events.push_back("ended"); });
    }
    engine.SetOnElementDeleted(
        [&](std::int32_t deleted) { events.push_back("deleted " + std::to_string(deleted)); });
    engine.MoveElement(id, 1, 10, 0, 0, 0, 0, 0, std::nullopt, 0);
    engine.SpinElement(id, 5, 10);
    engine.FadeElement(id, 255, 0, 10, 1);
    engine.FadeElement(other, 255, 0, 10, 1);
    clock.Advance(30);
    EXPECT_EQ(fixture.Probe().RunningAnimations(), 4u);
    EXPECT_EQ(engine.DeleteElement(id), 1);
    EXPECT_EQ(fixture.Probe().RunningAnimations(), 1u);
    engine.StopFade(other);
    EXPECT_EQ(clock.NextTick(), -1);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(events, std::vector<std::string>{"deleted " + std::to_string(id)});
}

// Two titles scrolling at the player's pace share one tick per step, also when the
// second starts a little later; ten seconds are 66 ticks, and each moves both.
TEST(AnimationClock, TitlesScrollingTogetherShareOneTickPerStep) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId album = fixture.AddElement(20, 20, 400, 16);
    const ElementId chapter = fixture.AddElement(20, 60, 400, 16);
    for (ElementId id : {album, chapter})
        fixture.Edit(id, [](SkinElement& e) { e.moveDirection = -90; });
    engine.MoveElement(album, 6, 150, 600, 0, 0, 0, 0, std::nullopt, 0);
    clock.Advance(3);
    engine.MoveElement(chapter, 10, 150, 600, 0, 0, 0, 0, std::nullopt, 0);
    std::int32_t albumX = fixture.Read(album).x, chapterX = fixture.Read(chapter).x;
    int bothMoved = 0;
    while (clock.NextTick() >= 0 && clock.NextTick() <= 10003) {
        clock.Tick();
        const std::int32_t a = fixture.Read(album).x, c = fixture.Read(chapter).x;
        bothMoved += a != albumX && c != chapterX ? 1 : 0;
        albumX = a;
        chapterX = c;
    }
    EXPECT_EQ(clock.Ticks(), 66);
    EXPECT_EQ(bothMoved, 66);
}

// A tick that changes nothing on the frame asks for no frame: a spin by whole turns.
// A step that moves something asks for one.
TEST(AnimationClock, OnlyAStepThatChangesTheFrameAsksForOne) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(100, 50, 10, 10);
    engine.SpinElement(id, 360, 10);
    fixture.Probe().SetNeedsRedraw(0);
    clock.Advance(50);
    EXPECT_EQ(clock.Ticks(), 5);
    EXPECT_EQ(fixture.Probe().NeedsRedraw(), 0);
    engine.StopSpin(id);
    engine.SpinElement(id, 10, 10);
    clock.Advance(10);
    EXPECT_EQ(fixture.Read(id).rotation, 10);
    EXPECT_EQ(fixture.Probe().NeedsRedraw(), 1);
}

// With the engine's own clock the animation runs to its end on a timer of the
// user-interface thread, which is stopped when nothing animates any more.
TEST(AnimationClock, TheEnginesOwnClockRunsAFadeToItsEnd) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(10, 10);
    int ended = 0;
    engine.SetOnFadeEnded([&] { ++ended; });
    engine.FadeElement(id, 255, 0, 10, 30);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(engine.GetElementAlpha(id), 0);
    EXPECT_EQ(fixture.Probe().RunningAnimations(), 0u);
}

}  // namespace
