// Forty elements fading, moving and spinning on their threads while the user-interface
// thread creates, re-sorts, restarts and deletes elements and composes frames. Run
// under ThreadSanitizer this shows the engine's locking; anywhere it must neither
// crash nor lose an element.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "animation_support.h"
#include "platform/win/message_pump.h"

namespace {

using namespace animation_test;

TEST(AnimationStress, ThreadsAndListChangesRunSideBySide) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    int fadesEnded = 0, deleted = 0;
    engine.SetOnFadeEnded([&] { ++fadesEnded; });
    engine.SetOnMoveEnded([] {});
    engine.SetOnSpinEnded([] {});
    engine.SetOnElementDeleted([&] { ++deleted; });
    std::mt19937 random(7);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    std::vector<ElementId> ids;
    auto addAnimated = [&] {
        const ElementId id = fixture.AddElement(pick(0, 400), pick(0, 140), 20, 20);
        fixture.Edit(id, [&](SkinElement& e) { e.moveDirection = pick(-360, 360); });
        engine.FadeElement(id, 255, 0, pick(10, 20), pick(1, 9));
        engine.MoveElement(id, pick(1, 4), pick(10, 20), pick(20, 200), 0, 0, pick(0, 3), 0,
                           std::nullopt, 0);
        engine.SpinElement(id, pick(-20, 20) | 1, pick(10, 20));
        ids.push_back(id);
    };
    for (int i = 0; i < 40; ++i) addAnimated();

    // About three seconds; longer under ThreadSanitizer, with the same work.
    for (int round = 0; round < 400; ++round) {
        // Drop what deleted itself at the end of a fade.
        std::erase_if(ids, [&](ElementId id) { return !engine.ElementExists(id); });
        const ElementId some = ids.empty() ? 0 : ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
        switch (pick(0, 5)) {
        case 0:
            if (ids.size() < 45) addAnimated();
            break;
        case 1:
            engine.SetElementZOrder(some, pick(-5, 60));
            break;
        case 2:
            if (ids.size() > 35) engine.DeleteElement(some);
            break;
        case 3:
            engine.FadeElement(some, 0, 255, 10, pick(5, 60), pick(0, 4) == 0 ? 1 : 0);
            break;
        case 4:
            engine.MoveElement(some, 2, 10, 0, 0, 0, 0, 0,
                               std::vector<std::int32_t>{1, pick(0, 400), pick(0, 150), pick(0, 400), pick(0, 150)}, 2);
            break;
        default:
            engine.SetElementRotation(some, pick(0, 359));
            engine.ComposeFrame();
            break;
        }
        win::DispatchMessagesFor(2);
    }
    std::erase_if(ids, [&](ElementId id) { return !engine.ElementExists(id); });
    EXPECT_EQ(engine.GetElementCount(), static_cast<std::int32_t>(ids.size()));
    EXPECT_GT(fadesEnded, 0);
    EXPECT_GT(deleted, 0);
    engine.DeleteAllElements();
    EXPECT_EQ(engine.GetElementCount(), 0);
}

}  // namespace
