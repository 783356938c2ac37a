// Playing the frames of an animated picture: pacing by each frame's delay, loops,
// rewinding, and what starts nothing.

#include <gtest/gtest.h>

#include "animation_support.h"
#include "platform/win/message_pump.h"
#include "tests/skin_pictures/picture_bytes.h"

namespace {

using namespace animation_test;

// Reads the current frame index for ManualClock::Trace.
std::int32_t Frame(const SkinElement& e) { return e.gifFrame; }
using Samples = std::vector<ManualClock::Sample>;

// Frame delays in hundredths: 0 stands for 100 ms, 2 for 20 ms. The last frame's delay
// runs out before the end.
TEST(GifAnimation, EachFrameWaitsItsOwnDelayAndZeroMeansATenth) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId id = fixture.AddElement(0, 0);
    // A three-frame picture whose frame delays are 0, 2 and 0 hundredths.
    ASSERT_EQ(engine.SetElementImage(id, test_pictures::GifBytes(2, 2, 3, std::vector<int>{0, 2, 0})), 0);
    ASSERT_EQ(engine.GetGifFrameCount(id), 3);
    int ended = 0, frames = 0;
    engine.SetOnGifEnded([&](std::int32_t endedId) { ended += endedId == id ? 1 : 0; });
    engine.SetOnGifFrame([&] { ++frames; });
    // One loop with rewind; 0 reports that playing started.
    EXPECT_EQ(engine.PlayGif(id, 1, 0, 0, 0, 1), 0);
    // Frame 0's delay of 0 counts as 100 ms, so frame 1 shows at 100. Frame 1's 20 ms brings frame
    // 2 at 120. Frame 2's 100 ms ends at 220, where the rewind shows frame 0.
    EXPECT_EQ(clock.Trace(id, Frame), (Samples{{0, 0}, {100, 1}, {120, 2}, {220, 0}}));
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    // One frame event for each of the three frame changes.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(engine.IsGifPlaying(id), 0);
}

// Two loops end on the first frame when rewinding, else on the last; the pause between
// loops comes once, with the first frame shown.
TEST(GifAnimation, LoopsEndOnTheFirstFrameWithRewindAndOnTheLastWithout) {
    for (const std::int32_t rewind : {1, 0}) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        ManualClock clock(engine);
        const ElementId id = fixture.AddElement(0, 0);
        engine.SetElementImage(id, test_pictures::GifBytes(2, 2, 3, std::vector<int>{1, 1, 1}));
        int ended = 0, frames = 0;
        engine.SetOnGifEnded([&] { ++ended; });
        engine.SetOnGifFrame([&] { ++frames; });
        // Two loops, a 30 ms pause between them, and every frame delay 10 ms.
        engine.PlayGif(id, 2, 0, 0, 30, rewind);
        // The gap from 30 to 70 is frame 0's 10 ms delay plus the 30 ms pause. With rewind, the
        // second loop's last delay ends at 90 on frame 0.
        Samples expected{{0, 0}, {10, 1}, {20, 2}, {30, 0}, {70, 1}, {80, 2}};
        if (rewind) expected.push_back({90, 0});
        EXPECT_EQ(clock.Trace(id, Frame), expected) << rewind;
        // The last frame's delay runs out at 90 with or without rewind, so Trace ends at the same
        // time in both cases.
        EXPECT_EQ(clock.Now(), 90) << rewind;
        ASSERT_TRUE(WaitFor([&] { return ended == 1; })) << rewind;
        EXPECT_EQ(engine.GetGifFrame(id), rewind ? 0 : 2) << rewind;
        // Six frame events in both cases; the rewind back to frame 0 at 90 is not counted as one.
        EXPECT_EQ(frames, 6) << rewind;
    }
}

TEST(GifAnimation, NegativeLoopsOnlyStopAndAPictureWithoutTimeFramesStartsNothing) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    ManualClock clock(engine);
    const ElementId gif = fixture.AddElement(0, 0);
    engine.SetElementImage(gif, test_pictures::GifBytes(2, 2, 3, std::vector<int>{1, 1, 1}));
    int ended = 0;
    engine.SetOnGifEnded([&] { ++ended; });
    engine.PlayGif(gif, 0);
    // After 25 ms, ticks at 10 and 20 have moved the picture to frame 2, and it is still playing.
    clock.Advance(25);
    EXPECT_EQ(engine.GetGifFrame(gif), 2);
    EXPECT_EQ(engine.IsGifPlaying(gif), 1);
    // A negative loop count stops playing, returns 0 and leaves no tick pending.
    EXPECT_EQ(engine.PlayGif(gif, -1), 0);
    EXPECT_EQ(engine.IsGifPlaying(gif), 0);
    EXPECT_EQ(clock.NextTick(), -1);

    const ElementId png = fixture.AddElement(0, 0);
    engine.SetElementImage(png, test_pictures::PngBytes(4, 4));
    // A picture without time frames returns 0, yet playing never starts and no tick is asked for.
    EXPECT_EQ(engine.PlayGif(png, 0), 0);
    EXPECT_EQ(engine.IsGifPlaying(png), 0);
    EXPECT_EQ(clock.NextTick(), -1);
    // After another 100 ms the stopped picture still shows frame 2. Posted messages are then
    // delivered, so the zero end count covers any posted event.
    clock.Advance(100);
    EXPECT_EQ(engine.GetGifFrame(gif), 2);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(ended, 0);
}

}  // namespace
