// Playing the frames of an animated picture: pacing by each frame's delay, loops,
// rewinding, and what starts nothing.

#include <gtest/gtest.h>

#include "animation_support.h"
#include "platform/win/message_pump.h"
#include "tests/skin_pictures/picture_bytes.h"

namespace {

using namespace animation_test;

std::int32_t Frame(const SkinElement& e) { return e.gifFrame; }

// Frame delays in hundredths: 0 stands for 100 ms (ten slices), 2 for 20 ms (two); an
// extra delay of 0 adds one slice-less stop test before each frame.
TEST(GifAnimation, EachFrameWaitsItsOwnDelayAndZeroMeansATenth) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId id = fixture.AddElement(0, 0);
    ASSERT_EQ(engine.SetElementImage(id, test_pictures::GifBytes(2, 2, 3, std::vector<int>{0, 2, 0})), 0);
    ASSERT_EQ(engine.GetGifFrameCount(id), 3);
    StopTestRecorder recorder(engine, Frame);
    int ended = 0, frames = 0;
    engine.SetOnGifEnded([&](std::int32_t endedId) { ended += endedId == id ? 1 : 0; });
    engine.SetOnGifFrame([&] { ++frames; });
    EXPECT_EQ(engine.PlayGif(id, 1, 0, 0, 0, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(recorder.Ticks(gifAnimation), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(recorder.CallsPerTick(gifAnimation), (std::vector<int>{11, 3, 11}));
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(engine.IsGifPlaying(id), 0);
}

// Two loops end on the first frame when rewinding, else on the last; a pause between
// loops waits once per loop.
TEST(GifAnimation, LoopsEndOnTheFirstFrameWithRewindAndOnTheLastWithout) {
    for (const std::int32_t rewind : {1, 0}) {
        AttachedEngine fixture;
        SkinEngine& engine = *fixture.engine;
        const ElementId id = fixture.AddElement(0, 0);
        engine.SetElementImage(id, test_pictures::GifBytes(2, 2, 3, std::vector<int>{1, 1, 1}));
        StopTestRecorder recorder(engine, Frame);
        int ended = 0, frames = 0;
        engine.SetOnGifEnded([&] { ++ended; });
        engine.SetOnGifFrame([&] { ++frames; });
        engine.PlayGif(id, 2, 0, 0, 30, rewind);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; })) << rewind;
        EXPECT_EQ(engine.GetGifFrame(id), rewind ? 0 : 2) << rewind;
        EXPECT_EQ(frames, 6) << rewind;
        // Frame 0 of the second loop also waits the 30 ms pause: 3 + 1 + 1 stop tests.
        EXPECT_EQ(recorder.CallsPerTick(gifAnimation), (std::vector<int>{2, 2, 2, 5, 2, 2}))
            << rewind;
    }
}

TEST(GifAnimation, NegativeLoopsOnlyStopAndAPictureWithoutTimeFramesStartsNothing) {
    AttachedEngine fixture;
    SkinEngine& engine = *fixture.engine;
    const ElementId gif = fixture.AddElement(0, 0);
    engine.SetElementImage(gif, test_pictures::GifBytes(2, 2, 3, std::vector<int>{1, 1, 1}));
    StopTestRecorder recorder(engine, Frame);
    const LiveAnimationThreads threads(engine);
    int ended = 0;
    engine.SetOnGifEnded([&] { ++ended; });
    engine.PlayGif(gif, 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() >= 3; }));
    EXPECT_EQ(engine.IsGifPlaying(gif), 1);
    EXPECT_EQ(engine.PlayGif(gif, -1), 0);
    EXPECT_EQ(engine.IsGifPlaying(gif), 0);
    EXPECT_EQ(fixture.Read(gif).gifThread, nullptr);
    const int calls = recorder.Count();

    const ElementId png = fixture.AddElement(0, 0);
    engine.SetElementImage(png, test_pictures::PngBytes(4, 4));
    EXPECT_EQ(engine.PlayGif(png, 0), 0);
    EXPECT_EQ(engine.IsGifPlaying(png), 0);
    EXPECT_EQ(fixture.Read(png).gifThread, nullptr);
    EXPECT_EQ(threads.Count(), 0);
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(recorder.Count(), calls);
    EXPECT_EQ(ended, 0);
}

}  // namespace
