// The remaining getters, setters and window options.

#include <gtest/gtest.h>

#include "animation_support.h"

namespace {

using namespace animation_test;

// One table row: the getter is wrapped to return int64 so that signed, unsigned and float-derived
// results all compare in one column, with the expected value for each of the two engines.
struct GetterCase {
    const char* name;
    std::function<std::int64_t(SkinEngine&)> get;
    std::int64_t missing;   // for an id no element has
    std::int64_t detached;  // while no window is attached
};

// Used as an id no element is expected to carry; the attached engine below holds only the single
// element made by AddElement.
constexpr ElementId nobody = 42;

// Every getter's fixed value, for a missing id on an attached engine and for a detached
// engine.
TEST(RemainingOperations, GettersReturnTheirFixedValuesForAMissingIdAndADetachedEngine) {
    // Element getters expect the same value in both columns, so an unknown id on an attached
    // engine reads exactly like an engine with no window. Window getters differ between the
    // columns. For example, GetShowInTaskbar answers 1 attached but 0 detached, while most other
    // window getters answer -1 detached. Colours fall back to 0xFFFFFFFF, and flags such as the
    // colour key, click-through and visibility fall back to 0.
    const GetterCase cases[] = {
        {"GetElementTextAlign", [](SkinEngine& e) { return e.GetElementTextAlign(nobody); }, -1, -1},
        {"GetElementTextHint", [](SkinEngine& e) { return e.GetElementTextHint(nobody); }, -1, -1},
        {"GetElementFittedChars", [](SkinEngine& e) { return e.GetElementFittedChars(nobody); }, -1, -1},
        {"GetElementFittedLines", [](SkinEngine& e) { return e.GetElementFittedLines(nobody); }, -1, -1},
        {"GetElementTextColor", [](SkinEngine& e) { return e.GetElementTextColor(nobody); }, 0xFFFFFFFF, 0xFFFFFFFF},
        {"GetElementPixelHitTest", [](SkinEngine& e) { return e.GetElementPixelHitTest(nobody); }, -1, -1},
        {"GetElementSliced", [](SkinEngine& e) { return e.GetElementSliced(nobody); }, -1, -1},
        {"GetElementPixelated", [](SkinEngine& e) { return e.GetElementPixelated(nobody); }, -1, -1},
        {"GetElementHeading", [](SkinEngine& e) { return e.GetElementHeading(nobody); }, -1, -1},
        {"GetElementTag", [](SkinEngine& e) { return e.GetElementTag(nobody); }, -1, -1},
        {"GetElementAlpha", [](SkinEngine& e) { return e.GetElementAlpha(nobody); }, -1, -1},
        {"GetGifFrame", [](SkinEngine& e) { return e.GetGifFrame(nobody); }, -1, -1},
        {"GetGifFrameCount", [](SkinEngine& e) { return e.GetGifFrameCount(nobody); }, -1, -1},
        {"GetElementFlip", [](SkinEngine& e) { return e.GetElementFlip(nobody); }, -1, -1},
        {"GetElementRotation", [](SkinEngine& e) { return e.GetElementRotation(nobody); }, -1, -1},
        {"GetElementHitWhenUnfocused", [](SkinEngine& e) { return e.GetElementHitWhenUnfocused(nobody); }, -1, -1},
        {"GetElementZOrder", [](SkinEngine& e) { return e.GetElementZOrder(nobody); }, -1, -1},
        {"GetMoveAcceleration", [](SkinEngine& e) { return e.GetMoveAcceleration(nobody); }, -1, -1},
        {"GetSpinAcceleration", [](SkinEngine& e) { return e.GetSpinAcceleration(nobody); }, -1, -1},
        {"GetFadeAcceleration", [](SkinEngine& e) { return e.GetFadeAcceleration(nobody); }, -1, -1},
        {"GetElementBrightness", [](SkinEngine& e) { return static_cast<std::int64_t>(e.GetElementBrightness(nobody)); }, -1, -1},
        {"GetElementColorKey", [](SkinEngine& e) { return e.GetElementColorKey(nobody); }, 0, 0},
        {"GetElementClickThrough", [](SkinEngine& e) { return e.GetElementClickThrough(nobody); }, 0, 0},
        {"IsGifPlaying", [](SkinEngine& e) { return e.IsGifPlaying(nobody); }, 0, 0},
        {"GetElementVisible", [](SkinEngine& e) { return e.GetElementVisible(nobody); }, 0, 0},
        {"ElementExists", [](SkinEngine& e) { return e.ElementExists(nobody); }, 0, 0},
        {"GetElementIdAt(0)", [](SkinEngine& e) { return e.GetElementIdAt(0); }, -1, -1},
        {"FindElementByName", [](SkinEngine& e) { return e.FindElementByName("title"); }, -1, -1},
        {"EmptyOperation3", [](SkinEngine& e) { return e.EmptyOperation3(); }, 0, 0},
        {"EmptyOperation4", [](SkinEngine& e) { return e.EmptyOperation4(); }, 0, 0},
        // Window getters: the attached engine's own values, then the detached ones.
        {"GetDefaultTextHint", [](SkinEngine& e) { return e.GetDefaultTextHint(); }, 4, -1},
        {"GetDefaultHitWhenUnfocused", [](SkinEngine& e) { return e.GetDefaultHitWhenUnfocused(); }, 0, -1},
        {"GetResizeBorder", [](SkinEngine& e) { return e.GetResizeBorder(); }, 5, -1},
        {"GetMaximizeFullScreen", [](SkinEngine& e) { return e.GetMaximizeFullScreen(); }, 0, -1},
        {"GetBackgroundColor", [](SkinEngine& e) { return e.GetBackgroundColor(); }, 0xFF2040C0, 0xFFFFFFFF},
        {"GetWindowAlpha", [](SkinEngine& e) { return e.GetWindowAlpha(); }, 255, -1},
        {"GetBackgroundAlpha", [](SkinEngine& e) { return e.GetBackgroundAlpha(); }, 255, -1},
        {"GetWindowShowState", [](SkinEngine& e) { return e.GetWindowShowState(); }, 1, -1},
        {"GetShowInTaskbar", [](SkinEngine& e) { return e.GetShowInTaskbar(); }, 1, 0},
        {"GetResizable", [](SkinEngine& e) { return e.GetResizable(); }, 0, 0},
        {"IsWindowShown", [](SkinEngine& e) { return e.IsWindowShown(); }, 0, 0},
        {"IsWindowMouseTransparent", [](SkinEngine& e) { return e.IsWindowMouseTransparent(); }, 0, 0},
        {"IsWindowNoActivate", [](SkinEngine& e) { return e.IsWindowNoActivate(); }, 0, 0},
    };
    // The attached engine's list is not empty, so the element getters search a real list that
    // simply lacks nobody. GetElementIdAt(0) still answers -1 because positions count from 1, as
    // the next test shows.
    AttachedEngine attached;
    attached.AddElement(0, 0);
    // Default-constructed and never attached to a window, so every call takes the detached path.
    SkinEngine detached;
    // Each case runs on both engines, and the row's name is streamed so that a failure says which
    // getter it was.
    for (const GetterCase& c : cases) {
        EXPECT_EQ(c.get(*attached.engine), c.missing) << c.name;
        EXPECT_EQ(c.get(detached), c.detached) << c.name;
    }
    EXPECT_EQ(attached.engine->GetElementName(nobody), "");
    EXPECT_EQ(attached.engine->GetElementText(nobody), "");
    // For a missing id the wide text is not empty but a lone two-byte zero terminator, the same as
    // an element whose text was cleared.
    EXPECT_EQ(attached.engine->GetElementTextWide(nobody), std::string(2, '\0'));
    // A missing element yields a default-constructed FontSpec rather than any stored font.
    EXPECT_EQ(attached.engine->GetElementFont(nobody), FontSpec());
    EXPECT_EQ(attached.engine->EmptyOperation2(), "");
}

// Positions are 1-based in creation order. Position 0, one past the end (4) and negative positions
// all answer -1.
TEST(RemainingOperations, ElementsAreCountedAndFoundByPositionAndName) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId first = engine.CreateElement(0, 0, 1, "cover");
    const ElementId second = engine.CreateElement(0, 0, 1, "title");
    const ElementId third = engine.CreateElement(0, 0, 1, "title");
    EXPECT_EQ(engine.GetElementCount(), 3);
    // Each pair maps a position to the id expected there; -1 marks a position outside the list.
    const std::pair<std::int32_t, ElementId> positions[] = {
        {0, -1}, {1, first}, {2, second}, {3, third}, {4, -1}, {-1, -1}};
    for (const auto& [position, id] : positions) EXPECT_EQ(engine.GetElementIdAt(position), id) << position;
    // Two elements share the name "title", and the search returns the one earlier in the list.
    EXPECT_EQ(engine.FindElementByName("title"), second);
    engine.SetElementName(second, "chapter");
    // After second is renamed, the same search moves on to the next element named "title".
    EXPECT_EQ(engine.FindElementByName("title"), third);
    EXPECT_EQ(engine.GetElementName(second), "chapter");
    // ElementExists answers the integer 1, not merely a non-zero value.
    EXPECT_EQ(engine.ElementExists(first), 1);
}

// Slicing switched on gets the slices 0, 0, 10, 10, switched off all zeros; 2 and more
// are refused. The element is re-rendered only when it is drawn at another size.
TEST(RemainingOperations, SetElementSlicedSetsDefaultSlicesAndRefusesTwo) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    // A 20 by 20 element, so the scale change below can be compared against this size.
    const ElementId id = fixture.AddElement(0, 0, 20, 20);
    // Reads the slice margins from a snapshot of the element's state, in the order offsetY,
    // offsetX, cornerWidth, cornerHeight.
    auto slices = [&] {
        const SliceMargins s = fixture.Read(id).slices;
        return std::vector<float>{s.offsetY, s.offsetX, s.cornerWidth, s.cornerHeight};
    };
    // A value of 2 is refused outright: the flag stays 0 and the margins stay zero.
    engine.SetElementSliced(id, 2);
    EXPECT_EQ(engine.GetElementSliced(id), 0);
    EXPECT_EQ(slices(), (std::vector<float>{0, 0, 0, 0}));
    engine.SetElementSliced(id, 1);
    EXPECT_EQ(engine.GetElementSliced(id), 1);
    EXPECT_EQ(slices(), (std::vector<float>{0, 0, 10, 10}));
    // Switching slicing on at the element's own size does not mark it for re-rendering.
    EXPECT_EQ(fixture.Read(id).dirty, 0);
    // The scale is forced to 500 directly, so switching slicing off now happens at another drawn
    // size and sets dirty to 1.
    fixture.Edit(id, [](SkinElement& e) { e.scaleX = e.scaleY = 500; });
    engine.SetElementSliced(id, 0);
    EXPECT_EQ(slices(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(fixture.Read(id).dirty, 1);
}

TEST(RemainingOperations, SetAllTextHintsAcceptsZeroToFourOnly) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId a = fixture.AddElement(0, 0);
    const ElementId b = fixture.AddElement(0, 0);
    fixture.Edit(b, [](SkinElement& e) { e.textHint = 2; });
    // A value of 5 is outside 0 to 4 and changes nothing: a keeps its default hint 4, b keeps its
    // 2, and nothing becomes dirty.
    engine.SetAllTextHints(5);
    EXPECT_EQ(engine.GetElementTextHint(a), 4);
    EXPECT_EQ(engine.GetElementTextHint(b), 2);
    EXPECT_EQ(fixture.Read(a).dirty, 0);
    // Only elements whose hint actually changes are re-rendered: a goes from 4 to 2 and becomes
    // dirty, while b already held 2 and stays clean.
    engine.SetAllTextHints(2);
    EXPECT_EQ(engine.GetElementTextHint(a), 2);
    EXPECT_EQ(fixture.Read(a).dirty, 1);
    EXPECT_EQ(fixture.Read(b).dirty, 0);
    // The default hint refuses 7 and keeps 4, but accepts 0, unlike the per-element setter below
    // that refuses 0.
    engine.SetDefaultTextHint(7);
    EXPECT_EQ(engine.GetDefaultTextHint(), 4);
    engine.SetDefaultTextHint(0);
    EXPECT_EQ(engine.GetDefaultTextHint(), 0);
}

TEST(RemainingOperations, TurningAndMovingForwardFollowTheHeading) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    // The element starts at (100, 50) with heading 0.
    const ElementId id = fixture.AddElement(100, 50);
    std::vector<std::array<std::int32_t, 3>> moved;
    // Records every moved event so that each non-zero move can be checked against the position it
    // reports.
    engine.SetOnElementMoved([&](std::int32_t movedId, std::int32_t x, std::int32_t y) {
        moved.push_back({movedId, x, y});
    });
    struct Case {
        std::int32_t turn;
        std::int32_t heading;  // after the turn
        std::int32_t distance;
        std::int32_t x, y;     // after moving forward
    };
    // Traced from heading 0: +90 gives 90 (right, x+10); +90 gives 180 (down, y+10, since y grows
    // downwards); +180 gives 360 (up, y-5). The +1 would give 361 and is refused, so heading 360
    // moves y back to 50. The -721 would give -361 and is also refused. Finally -630 gives -270,
    // which points right, so x+10.
    const Case cases[] = {
        {90, 90, 10, 110, 50},     // right
        {90, 180, 10, 110, 60},    // down
        {180, 360, 5, 110, 55},    // up
        {1, 360, 5, 110, 50},      // 361 is refused: still up
        {-721, 360, 0, 110, 50},   // -361 is refused; a distance of 0 moves nothing
        {-630, -270, 10, 120, 50}, // -270 is right
    };
    // Counts the moves expected to fire an event; a distance of 0 fires none.
    std::size_t events = 0;
    for (const Case& c : cases) {
        engine.TurnElement(id, c.turn);
        EXPECT_EQ(engine.GetElementHeading(id), c.heading) << c.turn;
        engine.MoveElementForward(id, c.distance);
        EXPECT_EQ(fixture.Read(id).x, c.x) << c.turn;
        EXPECT_EQ(fixture.Read(id).y, c.y) << c.turn;
        if (c.distance != 0) {
            ++events;
            // ASSERT stops the loop before moved.back() is read from a vector of the wrong size.
            ASSERT_EQ(moved.size(), events);
            EXPECT_EQ(moved.back(), (std::array<std::int32_t, 3>{id, c.x, c.y}));
        }
    }
    EXPECT_EQ(moved.size(), events);
}

TEST(RemainingOperations, SettersStoreWhatTheirRulesSay) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(0, 0);
    // Flags: 1 stays 1, anything else becomes 0.
    for (const auto& [given, stored] : {std::pair{1, 1}, {5, 0}, {-1, 0}, {0, 0}}) {
        engine.SetElementPixelHitTest(id, given);
        EXPECT_EQ(engine.GetElementPixelHitTest(id), stored) << given;
        engine.SetElementHitWhenUnfocused(id, given);
        EXPECT_EQ(engine.GetElementHitWhenUnfocused(id), stored) << given;
        engine.SetDefaultHitWhenUnfocused(given);
        EXPECT_EQ(engine.GetDefaultHitWhenUnfocused(), stored) << given;
    }
    // Accelerations are kept negated and read back as given.
    engine.SetMoveAcceleration(id, 15);
    engine.SetSpinAcceleration(id, -20);
    engine.SetFadeAcceleration(id, 5);
    // Only the move field is read raw, and it shows the negated -15; all three getters undo the
    // negation.
    EXPECT_EQ(fixture.Read(id).moveIntervalChange, -15);
    EXPECT_EQ(engine.GetMoveAcceleration(id), 15);
    EXPECT_EQ(engine.GetSpinAcceleration(id), -20);
    EXPECT_EQ(engine.GetFadeAcceleration(id), 5);
    // GIF frames are kept inside the picture.
    fixture.Edit(id, [](SkinElement& e) { e.gifFrameCount = 3; });
    for (const auto& [given, stored] : {std::pair{1, 1}, {7, 2}, {3, 2}, {0, 0}}) {
        engine.SetGifFrame(id, given);
        EXPECT_EQ(engine.GetGifFrame(id), stored) << given;
    }
    // With a single frame, any request (here 5) clamps to frame 0.
    fixture.Edit(id, [](SkinElement& e) { e.gifFrameCount = 1; });
    engine.SetGifFrame(id, 5);
    EXPECT_EQ(engine.GetGifFrame(id), 0);
    // Plain values.
    engine.SetElementTag(id, 77);
    // An alpha of 300 is stored as given, with no clamp to 255.
    engine.SetElementAlpha(id, 300);
    engine.SetElementFlip(id, 3);
    engine.SetElementColorKey(id, 0xFF00FF00);
    EXPECT_EQ(engine.GetElementTag(id), 77);
    EXPECT_EQ(engine.GetElementAlpha(id), 300);
    EXPECT_EQ(engine.GetElementFlip(id), 3);
    EXPECT_EQ(engine.GetElementColorKey(id), 0xFF00FF00u);
    // Setting frames does not start playback.
    EXPECT_EQ(engine.IsGifPlaying(id), 0);
    // Text options refuse values outside their ranges.
    engine.SetElementTextAlign(id, 3);
    EXPECT_EQ(engine.GetElementTextAlign(id), 0);
    engine.SetElementTextAlign(id, 2);
    EXPECT_EQ(engine.GetElementTextAlign(id), 2);
    // A per-element hint of 0 is refused and the default 4 stays.
    engine.SetElementTextHint(id, 0);
    EXPECT_EQ(engine.GetElementTextHint(id), 4);
}

TEST(RemainingOperations, WindowOptionsChangeTheWindow) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    // Each flag is switched on and then off again, and each must read back exactly as given.
    for (const std::int32_t on : {1, 0}) {
        engine.SetWindowMouseTransparent(on);
        EXPECT_EQ(engine.IsWindowMouseTransparent(), on);
        engine.SetWindowNoActivate(on);
        EXPECT_EQ(engine.IsWindowNoActivate(), on);
        engine.SetWindowShown(on);
        EXPECT_EQ(engine.IsWindowShown(), on);
        engine.SetShowInTaskbar(on);
        EXPECT_EQ(engine.GetShowInTaskbar(), on);
    }
    // A border of 11 or 0 does not keep the previous value (7) but resets it to 5; 7 and 10 are
    // accepted.
    for (const auto& [given, stored] : {std::pair{7, 7}, {11, 5}, {0, 5}, {10, 10}}) {
        engine.SetResizeBorder(given);
        EXPECT_EQ(engine.GetResizeBorder(), stored) << given;
    }
    engine.SetWindowAlpha(128);
    EXPECT_EQ(engine.GetWindowAlpha(), 128);
    engine.SetBackgroundAlpha(90);
    EXPECT_EQ(engine.GetBackgroundAlpha(), 90);
    // With no argument the background colour becomes 0.
    engine.SetBackgroundColor();
    EXPECT_EQ(engine.GetBackgroundColor(), 0u);
    engine.SetResizable(3);
    EXPECT_EQ(engine.GetResizable(), 3);
    // The resizable value 3 is kept as given, but a full-screen value of 5 reads back as 1.
    engine.SetMaximizeFullScreen(5);
    EXPECT_EQ(engine.GetMaximizeFullScreen(), 1);
    // The top margin is passed as an empty value and reads back as 0; the margins are read from
    // the engine's state through the probe.
    engine.SetMaximizeMargins(1, {}, 3);
    const MaximizeMargins margins = SkinEngineProbe(engine).State().maximizeMargins;
    EXPECT_EQ(margins.left, 1);
    EXPECT_EQ(margins.top, 0);
    EXPECT_EQ(margins.right, 3);
}

// Text in its other forms: UTF-16 bytes gain their terminator, ANSI text is converted
// and read back, and the same text again changes nothing.
TEST(RemainingOperations, TextCanBeGivenAndReadInItsOtherForms) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(0, 0);
    // Four bytes of UTF-16 with no terminator: the read-back gains a two-byte zero terminator, the
    // narrow getter converts them to "AB", and the text is laid out to a non-zero width.
    engine.SetElementTextWideOnly(id, std::string("A\0B\0", 4));
    EXPECT_EQ(engine.GetElementTextWide(id), std::string("A\0B\0\0\0", 6));
    EXPECT_EQ(engine.GetElementText(id), "AB");
    EXPECT_GT(engine.GetElementWidth(id), 0);

    engine.SetElementTextOnly(id, "播放");
    EXPECT_EQ(engine.GetElementText(id), "播放");
    // Two UTF-16 units (four bytes) followed by the two-byte terminator.
    EXPECT_EQ(engine.GetElementTextWide(id), std::string("\xad\x64\x3e\x65\0\0", 6));
    // textDirty is cleared by hand so that the repeat call can show that setting identical text
    // marks nothing.
    fixture.Edit(id, [](SkinElement& e) { e.textDirty = 0; });
    engine.SetElementTextOnly(id, "播放");
    EXPECT_EQ(fixture.Read(id).textDirty, 0);

    // With no text, the wide form shrinks to the terminator alone and the element's width drops to
    // 0.
    engine.SetElementTextOnly(id);
    EXPECT_EQ(engine.GetElementTextWide(id), std::string(2, '\0'));
    EXPECT_EQ(engine.GetElementWidth(id), 0);

    const FontSpec font = MakeFontSpec("Tahoma", 11, 1);
    // Sets text, font and colour in one call; here the two given bytes come back unchanged, with
    // no terminator appended as there was after SetElementTextWideOnly.
    engine.SetElementTextWide(id, std::string("1\0", 2), font, 0xFF112233);
    EXPECT_EQ(engine.GetElementFont(id), font);
    EXPECT_EQ(engine.GetElementTextColor(id), 0xFF112233u);
    EXPECT_EQ(engine.GetElementTextWide(id), std::string("1\0", 2));
    engine.SetElementTextColor(id, 0xFF000000);
    EXPECT_EQ(engine.GetElementTextColor(id), 0xFF000000u);
}

}  // namespace
