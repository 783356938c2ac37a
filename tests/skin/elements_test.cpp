/*
 * Tests of the element list the engine keeps: ids, the stable z-order sort, position and size
 * rules, the box a rotation reports, clipping, click-through and deletion. Each test attaches the
 * fixture's window, creates elements and reads them back through the engine's getters or through a
 * copy of the record taken under its lock. Several tests clear the redraw flag first, so whether a
 * call raised it shows whether the call counted as a change.
 */
#include <vector>

#include "skin_fixture.h"

namespace {

// Indices run from 1 to the count, in drawing order; each index is turned back into the id
// returned at creation.
std::vector<ElementId> ListOrder(SkinEngine& engine) {
    std::vector<ElementId> ids;
    for (std::int32_t i = 1; i <= engine.GetElementCount(); ++i) ids.push_back(engine.GetElementIdAt(i));
    return ids;
}

TEST_F(SkinTest, IdsStartAtOneOnlyWhileAttachedAndRestartAfterDetaching) {
    // Before a window is attached no element can be made, and -1 is returned.
    EXPECT_EQ(engine->CreateElement(0, 0, 1, "early"), -1);
    Attach();
    EXPECT_EQ(engine->CreateElement(0, 0, 1, "a"), 1);
    EXPECT_EQ(engine->CreateElement(0, 0, 1, "b"), 2);
    // Id 0 and an id not yet given are unknown, so their index is -1.
    EXPECT_EQ(engine->IndexOfElement(0), -1);
    EXPECT_EQ(engine->IndexOfElement(3), -1);
    engine->DetachWindow();
    Attach();
    // Detaching drops the elements, so ids start again from 1.
    EXPECT_EQ(engine->CreateElement(0, 0, 1, "c"), 1);
}

TEST_F(SkinTest, ZOrderSortIsStableAndNewElementsGoLastUntilTheNextSort) {
    Attach();
    // With no order given, each element's z-order follows its creation, so element 4 holds 4.
    for (int i = 0; i < 4; ++i) engine->CreateElement(0, 0, 1, "e");
    // Raised to equal another's: it stays before that one, which was created later.
    engine->SetElementZOrder(1, 4);
    EXPECT_EQ(ListOrder(*engine), (std::vector<ElementId>{2, 3, 1, 4}));
    engine->SetElementZOrder(2, 100);
    // Created after the sort, it is appended last even though element 2 has the higher z-order.
    const ElementId late = engine->CreateElement(0, 0, 1, "late");
    EXPECT_EQ(ListOrder(*engine), (std::vector<ElementId>{3, 1, 4, 2, late}));
    engine->SetElementZOrder(4, 4);  // unchanged: no re-sort
    EXPECT_EQ(ListOrder(*engine).back(), late);
    // A real change re-sorts the whole list, so the late element finally goes before element 2 at
    // 100.
    engine->SetElementZOrder(4, 0);
    EXPECT_EQ(ListOrder(*engine), (std::vector<ElementId>{4, 3, 1, late, 2}));
}

TEST_F(SkinTest, PositionKeepsWhatIsNotGivenAndIgnoresNoChange) {
    Attach();
    const ElementId id = engine->CreateElement(3, 4, 1, "e");
    std::vector<std::int32_t> moved;
    engine->SetOnElementMoved([&](std::int32_t e, std::int32_t x, std::int32_t y) { moved = {e, x, y}; });
    // An empty x keeps 3 and only y moves, and the moved handler reports the full position.
    engine->SetElementPosition(id, {}, 9);
    EXPECT_EQ(moved, (std::vector<std::int32_t>{id, 3, 9}));
    moved.clear();
    Probe().SetNeedsRedraw(0);
    // Setting the same position is no change: no handler call, no redraw, and the element stays
    // clean.
    engine->SetElementPosition(id, 3, 9);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(Probe().NeedsRedraw(), 0);
    EXPECT_EQ(Read(id).dirty, 0);
}

TEST_F(SkinTest, ScaleAndSizeRules) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    // No natural size yet: a size is ignored, and the picture then shows at its own size.
    engine->SetElementSize(id, 72, 96);
    EXPECT_EQ(Read(id).fixedWidth, -1);
    GiveSolidPicture(id, 100, 40, 0xFFFF0000);
    EXPECT_EQ(engine->GetElementWidth(id), 100);
    // One value scales both axes: 100 * 9135 / 1000 = 913.5, truncated to 913.
    engine->SetElementScale(id, 9135);
    EXPECT_EQ(Read(id).scaleY, 9135);
    EXPECT_EQ(engine->GetElementWidth(id), 913);
    // A second value scales the height alone: 40 * 500 / 1000 = 20.
    engine->SetElementScale(id, 9135, 500);
    EXPECT_EQ(engine->GetElementHeight(id), 20);
    // Now that a picture exists, a size is taken, and it resets both scales to -1.
    engine->SetElementSize(id, 50, 10);
    EXPECT_EQ(Read(id).scaleX, -1);
    EXPECT_EQ(Read(id).scaleY, -1);
    EXPECT_EQ(engine->GetElementWidth(id), 50);
    // An unknown id reports -1.
    EXPECT_EQ(engine->GetElementWidth(99), -1);
}

TEST_F(SkinTest, RotatedElementReportsTheLeftOfItsTurnedBox) {
    Attach();
    const ElementId id = engine->CreateElement(10, 20, 1, "e");
    GiveSolidPicture(id, 100, 50, 0xFFFF0000);
    // The 100 x 50 picture at (10, 20) has its centre at (60, 45); at 90 degrees the box is 50 x
    // 100, so its left is 60 - 25 = 35 and its top 45 - 50 = -5.
    engine->SetElementRotation(id, 90);
    EXPECT_EQ(engine->GetElementX(id), 35);
    EXPECT_EQ(engine->GetElementY(id), -5);
    // Turning back to 0 restores the unturned left.
    engine->SetElementRotation(id, 0);
    EXPECT_EQ(engine->GetElementX(id), 10);
}

// The turned box is the same whether read before a frame or after one, and a turn
// starts from the unturned size, never from the last turned box.
TEST_F(SkinTest, TurnedBoxIsOneRuleBeforeAndAfterAFrame) {
    Attach();
    // Single turns, and sequences in which only the last turn should count.
    const std::vector<std::vector<float>> turns = {{30}, {90, 30}, {45},     {-30},
                                                   {33}, {180},    {90, 270}};
    for (const std::vector<float>& sequence : turns) {
        const ElementId id = engine->CreateElement(11, 21, 1, "e");
        GiveSolidPicture(id, 101, 51, 0xFFFF0000);
        for (float degrees : sequence) engine->SetElementRotation(id, degrees);
        auto box = [&] {
            return std::vector<int>{engine->GetElementX(id), engine->GetElementY(id),
                                    engine->GetElementWidth(id), engine->GetElementHeight(id)};
        };
        const std::vector<int> before = box();
        // A frame must not change the box that was read before it.
        Frame();
        EXPECT_EQ(box(), before) << sequence.size() << " turns to " << sequence.back();
        // A fresh element turned once, straight to the final angle, must get the same size, so
        // earlier turns leave no trace.
        const ElementId fresh = engine->CreateElement(11, 21, 1, "f");
        GiveSolidPicture(fresh, 101, 51, 0xFFFF0000);
        engine->SetElementRotation(fresh, sequence.back());
        EXPECT_EQ(engine->GetElementWidth(fresh), before[2]) << sequence.back();
        EXPECT_EQ(engine->GetElementHeight(fresh), before[3]) << sequence.back();
        engine->DeleteElement(id);
        engine->DeleteElement(fresh);
    }
    // 101 x 51 turned by 30 degrees: a box of 113 x 95 about the same centre.
    const ElementId id = engine->CreateElement(11, 21, 1, "e");
    GiveSolidPicture(id, 101, 51, 0xFFFF0000);
    engine->SetElementRotation(id, 30);
    EXPECT_EQ(engine->GetElementWidth(id), 113);
    EXPECT_EQ(engine->GetElementHeight(id), 95);
    // Left and top shift by half the turned size less half the unturned size, each half truncated:
    // 113 gives 56 and 101 gives 50; 95 gives 47 and 51 gives 25.
    EXPECT_EQ(engine->GetElementX(id), 11 - 56 + 50);
    EXPECT_EQ(engine->GetElementY(id), 21 - 47 + 25);
}

TEST_F(SkinTest, BrightnessOutsideItsRangeIsRefused) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    // After both calls the stored value is still -1: the 1.5, outside the accepted range, leaves
    // it unchanged.
    engine->SetElementBrightness(id, -1);
    EXPECT_EQ(Read(id).brightness, -1.0f);
    engine->SetElementBrightness(id, 1.5f);
    EXPECT_EQ(Read(id).brightness, -1.0f);
}

TEST_F(SkinTest, ClipRectRedrawsOnlyWhenWhatShowsChanges) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 10, 10, 0xFFFF0000);
    Present();
    struct Step {
        float x, y, width, height;
        bool redraw;
    };
    const Step steps[] = {
        {0, 0, 0, 0, false},     // no clip to remove
        {0, 0, 20, 20, false},   // covers the element: cuts nothing
        {0, 0, 30, 30, false},   // still the whole element shows
        {5, 0, 30, 30, true},    // now half
        {0, 0, 0, 5, true},      // removes the clip
    };
    for (const Step& step : steps) {
        // The flag is cleared before each step, so only that step's own call can raise it.
        Probe().SetNeedsRedraw(0);
        engine->SetElementClipRect(id, step.x, step.y, step.width, step.height);
        EXPECT_EQ(Probe().NeedsRedraw() != 0, step.redraw) << step.x << "," << step.width << "," << step.height;
    }
}

TEST_F(SkinTest, ClickThroughClearsTheHoverWithoutALeave) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 10, 10, 0xFFFF0000);
    Present();
    int leaves = 0;
    engine->SetOnElementLeave([&] { ++leaves; });
    SendMouse(win::WM_MOUSEMOVE, 5, 5);
    ASSERT_EQ(engine->hoverId, id);
    // Making the hovered element click-through clears the hover at once, and no leave handler
    // runs.
    engine->SetElementClickThrough(id, 1);
    EXPECT_EQ(engine->hoverId, 0);
    // A later move over it no longer hovers it.
    SendMouse(win::WM_MOUSEMOVE, 6, 5);
    EXPECT_EQ(engine->hoverId, 0);
    EXPECT_EQ(leaves, 0);
}

TEST_F(SkinTest, DeletingFiresTheEventAndRedrawsUnlessNothingShowed) {
    Attach();
    std::vector<ElementId> deleted;
    engine->SetOnElementDeleted([&](std::int32_t id) { deleted.push_back(id); });
    const ElementId picture = engine->CreateElement(0, 0, 1, "p");
    GiveSolidPicture(picture, 2, 2, 0xFFFF0000);
    // Created with 0 as its third value and given empty text below, this element shows nothing.
    const ElementId hidden = engine->CreateElement(0, 0, 0, "h");
    {
        const auto lock = Probe().Lock();
        Probe().Element(hidden)->text = std::string(2, '\0');
    }
    Probe().SetNeedsRedraw(0);
    // Deleting an element that showed nothing needs no redraw; deleting the picture does.
    EXPECT_EQ(engine->DeleteElement(hidden), 1);
    EXPECT_EQ(Probe().NeedsRedraw(), 0);
    EXPECT_EQ(engine->DeleteElement(picture), 1);
    EXPECT_EQ(Probe().NeedsRedraw(), 1);
    // A second delete of the same id fails with -1 and fires no event.
    EXPECT_EQ(engine->DeleteElement(picture), -1);
    EXPECT_EQ(deleted, (std::vector<ElementId>{hidden, picture}));
    EXPECT_EQ(engine->GetElementCount(), 0);
}

}  // namespace
