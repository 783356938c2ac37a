// Element and background pictures.

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "picture_bytes.h"

namespace {

using namespace test_pictures;

using PicturesTest = EngineTest;

// Setting an image decodes it, sizes the element to the picture, and raises the element's dirty
// flag and the engine's redraw flag. Setting identical bytes again keeps the same decoded image
// and raises neither flag. An id with no element returns -1.
TEST_F(PicturesTest, TheSameBytesAgainDecodeNothingAndRedrawNothing) {
    const ElementId id = NewElement();
    const std::string png = PngBytes(30, 20);
    engine->SetElementImage(id, png);
    gfx::GpImage* first = Record(id).image;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Probe().NeedsRedraw(), 1);
    EXPECT_EQ(Record(id).dirty, 1);
    EXPECT_EQ(engine->GetElementWidth(id), 30);
    EXPECT_EQ(engine->GetElementHeight(id), 20);

    // A frame is drawn and the engine flag is zeroed by hand, so any nonzero value afterwards
    // could only come from the repeated call.
    Frame();
    Probe().SetNeedsRedraw(0);
    engine->SetElementImage(id, png);
    EXPECT_EQ(Record(id).image, first);
    EXPECT_EQ(Probe().NeedsRedraw(), 0);
    EXPECT_EQ(Record(id).dirty, 0);
    EXPECT_EQ(engine->SetElementImage(9999, png), -1);
}

// The 10 x 8 picture at (40, 30) covers x 40 to 49 and y 30 to 37. So (45, 34) is red, and columns
// 39 and 50 are the first ones outside on each side.
TEST_F(PicturesTest, APictureIsDrawnWhereItsElementIs) {
    const ElementId id = NewElement(40, 30);
    engine->SetElementImage(id, PngBytes(10, 8, 0xFFFF0000));
    const win::LayeredContent frame = Frame();
    EXPECT_EQ(frame.Pixel(45, 34), 0xFFFF0000u);
    EXPECT_EQ(frame.Pixel(39, 34), 0u);
    EXPECT_EQ(frame.Pixel(50, 34), 0u);
}

// A clone decodes its own copy of the picture, so deleting the source frees nothing
// the clone still draws.
TEST_F(PicturesTest, ACloneOwnsItsPictureAndOutlivesItsSource) {
    const ElementId source = NewElement(40, 30);
    engine->SetElementImage(source, PngBytes(10, 8, 0xFFFF0000));
    // A positive id means the clone was made. Its picture at (100, 30) covers x 100 to 109, so
    // (105, 34) is red after the source is gone, and the source's old spot is empty.
    const ElementId clone = engine->CloneElement(source, 100, 30);
    ASSERT_GT(clone, 0);
    ASSERT_NE(Record(clone).image, nullptr);
    EXPECT_NE(Record(clone).image, Record(source).image);

    engine->DeleteElement(source);
    const win::LayeredContent frame = Frame();
    EXPECT_EQ(frame.Pixel(105, 34), 0xFFFF0000u);
    EXPECT_EQ(frame.Pixel(45, 34), 0u);
}

// A scale of 500 set before any picture still applies when one arrives: here the 100 x 40 picture
// reports 50 x 20.
TEST_F(PicturesTest, ScaleAndFixedSizeCarryOverToANewPicture) {
    const ElementId scaled = NewElement();
    engine->SetElementScale(scaled, 500);
    engine->SetElementImage(scaled, PngBytes(100, 40));
    EXPECT_EQ(engine->GetElementWidth(scaled), 50);
    EXPECT_EQ(engine->GetElementHeight(scaled), 20);

    const ElementId cover = NewElement();
    engine->SetElementImage(cover, PngBytes(30, 30));
    // A fixed size set while one picture is shown survives a JPEG replacing it. The record's width
    // holds the new natural 120, while the getters report the fixed 72 x 96.
    engine->SetElementSize(cover, 72, 96);
    engine->SetElementImage(cover, JpegBytes(120, 160));
    EXPECT_EQ(Record(cover).width, 120);
    EXPECT_EQ(engine->GetElementWidth(cover), 72);
    EXPECT_EQ(engine->GetElementHeight(cover), 96);
}

// Delays come from each frame's graphic control block, in hundredths of a second, and are stored
// in frame order with the current frame at 0. Without those blocks the count is still 3 but no
// delays are stored. A later PNG sets the count back to 0.
TEST_F(PicturesTest, AnimatedPicturesGiveTheirFramesAndDelays) {
    const ElementId id = NewElement();
    engine->SetElementImage(id, GifBytes(8, 8, 3, std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Record(id).gifFrameCount, 3);
    EXPECT_EQ(Record(id).gifDelays, (std::vector<std::int32_t>{10, 20, 30}));
    EXPECT_EQ(Record(id).gifFrame, 0);

    // No delay blocks: the frames, and no delays.
    engine->SetElementImage(id, GifBytes(8, 8, 3));
    EXPECT_EQ(Record(id).gifFrameCount, 3);
    EXPECT_TRUE(Record(id).gifDelays.empty());

    engine->SetElementImage(id, PngBytes(8, 8));
    EXPECT_EQ(Record(id).gifFrameCount, 0);
}

// After a frame has been drawn, empty bytes clear the decoded image and the stored bytes, and zero
// both the natural and the drawn sizes. Nothing is then left to draw anywhere in the 420 x 160
// window.
TEST_F(PicturesTest, EmptyBytesRemoveThePictureAndAllSizes) {
    const ElementId id = NewElement();
    engine->SetElementImage(id, PngBytes(30, 20));
    Frame();
    engine->SetElementImage(id, "");
    const SkinElement& element = Record(id);
    EXPECT_EQ(element.image, nullptr);
    EXPECT_EQ(element.imageStream->GetSize(), 0);
    EXPECT_EQ(element.width, 0);
    EXPECT_EQ(element.height, 0);
    EXPECT_EQ(element.drawnWidth, 0);
    EXPECT_EQ(element.drawnHeight, 0);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
}

TEST_F(PicturesTest, UndecodableBytesLeaveNoPictureAndDrawNothing) {
    const std::string png = PngBytes(30, 20);
    // The two bad inputs are text that is no picture at all and the first half of a valid PNG.
    // Each element is deleted after its check, so every frame tests one input alone.
    for (const std::string& bad : {std::string("not a picture"), png.substr(0, png.size() / 2)}) {
        const ElementId id = NewElement(5, 5);
        engine->SetElementImage(id, bad);
        EXPECT_EQ(Record(id).image, nullptr);
        EXPECT_EQ(Record(id).gifFrameCount, 0);
        EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
        engine->DeleteElement(id);
    }
    // A picture that then fails to decode keeps its natural size but shows nothing.
    const ElementId id = NewElement(5, 5);
    engine->SetElementImage(id, png);
    engine->SetElementImage(id, "garbage");
    EXPECT_EQ(Record(id).width, 30);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
}

TEST_F(PicturesTest, SlicesOutOfRangeChangeNothing) {
    const ElementId id = NewElement();
    engine->SetElementImage(id, PngBytes(40, 40));
    Frame();
    struct Case {
        std::int32_t offsetY, offsetX, cornerWidth, cornerHeight;
    };
    // The rejected cases are all four values zero, or any single value negative. Each leaves
    // sliced at 0 and requests no redraw.
    for (const Case c : {Case{0, 0, 0, 0}, Case{-1, 0, 10, 10}, Case{0, -1, 10, 10},
                         Case{0, 0, -10, 10}, Case{0, 0, 10, -1}}) {
        Probe().SetNeedsRedraw(0);
        engine->SetElementSlices(id, c.offsetY, c.offsetX, c.cornerWidth, c.cornerHeight);
        EXPECT_EQ(Record(id).sliced, 0);
        EXPECT_EQ(Probe().NeedsRedraw(), 0);
    }
    // A corner height of 0 is accepted when the corner width is 10. The order is offsetY, offsetX,
    // then corners, so offsetX reads 2.
    engine->SetElementSlices(id, 1, 2, 10, 0);
    EXPECT_EQ(Record(id).sliced, 1);
    EXPECT_EQ(Record(id).slices.offsetX, 2);
    EXPECT_EQ(Record(id).slices.cornerWidth, 10);
    Frame();
    Probe().SetNeedsRedraw(0);
    // Repeating the same slice values after a frame requests no redraw.
    engine->SetElementSlices(id, 1, 2, 10, 0);
    EXPECT_EQ(Probe().NeedsRedraw(), 0);
}

// A 60 x 60 picture whose top-left 20 x 20 corner is red and the rest blue.
std::string CornerPicture() {
    // Starts with a blue 60 x 60 picture and paints the top-left 20 x 20 red, so 20-pixel corners
    // hold exactly the red area.
    Picture picture = Filled(60, 60, 0xFF0000FF);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) picture.Set(x, y, 0xFFFF0000);
    }
    return PngBytes(picture);
}

TEST_F(PicturesTest, BackgroundSlicesStoredWithoutAPictureServeTheNextSlicedPicture) {
    // The negative offset is rejected, so slicing stays off and the corner stays 0.
    engine->SetBackgroundSlices(0, -5, 35, 35);
    EXPECT_EQ(Probe().State().backgroundSliced, 0);
    EXPECT_EQ(Probe().State().backgroundSlices.cornerWidth, 0);

    // The two-argument form turns slicing on with 10 x 10 corners. The 20 x 20 call that follows
    // replaces them before any picture exists.
    engine->SetBackgroundSlices(0, 0);
    EXPECT_EQ(Probe().State().backgroundSliced, 1);
    EXPECT_EQ(Probe().State().backgroundSlices.cornerWidth, 10);
    EXPECT_EQ(Probe().State().backgroundSlices.cornerHeight, 10);
    engine->SetBackgroundSlices(0, 0, 20, 20);

    engine->SetBackgroundImage(CornerPicture(), {}, 1);
    EXPECT_EQ(Probe().State().backgroundSlices.cornerWidth, 20);
    // Nine-sliced, the 20-pixel corner keeps its size; stretched it would be 140 wide.
    const win::LayeredContent sliced = Frame();
    EXPECT_EQ(sliced.Pixel(10, 10), 0xFFFF0000u);
    // Stretched over 420 pixels, the 60-wide picture grows sevenfold, so red would reach x 139.
    // Sliced, x 30 is already blue, and the far corner at (400, 150) is blue as well.
    EXPECT_EQ(sliced.Pixel(30, 10), 0xFF0000FFu);
    EXPECT_EQ(sliced.Pixel(400, 150), 0xFF0000FFu);

    // Not sliced: stretched over the window.
    engine->SetBackgroundImage(PngBytes(4, 4), {}, 0);
    engine->SetBackgroundImage(CornerPicture(), 128, 0);
    EXPECT_EQ(Probe().State().backgroundSliced, 0);
    EXPECT_EQ(Probe().State().backgroundAlpha, 128);
    const win::LayeredContent stretched = Frame();
    // x 100 lies inside the 140-pixel stretched red corner. At alpha 128 its red channel reads
    // 0x80, about half of 0xFF.
    EXPECT_EQ(stretched.Pixel(100, 10) & 0x00FF0000u, 0x00800000u);
}

// A background picture brings a decoded image and a drawing surface. Empty bytes free both, and
// garbage bytes leave no image. DetachWindow frees the surface and empties the stored bytes.
TEST_F(PicturesTest, EmptyBackgroundBytesRemoveThePictureAndItsSurface) {
    engine->SetBackgroundImage(PngBytes(20, 20), {}, 0);
    ASSERT_NE(Probe().State().backgroundImage, nullptr);
    ASSERT_NE(Probe().State().backgroundSurface.dc, nullptr);
    EXPECT_TRUE(AnyPixel(Frame(), 0, 0, windowW, windowH));
    engine->SetBackgroundImage("");
    EXPECT_EQ(Probe().State().backgroundImage, nullptr);
    EXPECT_EQ(Probe().State().backgroundSurface.dc, nullptr);
    EXPECT_EQ(Probe().State().backgroundSurface.bitmap, nullptr);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
    // Undecodable background bytes draw nothing either.
    engine->SetBackgroundImage("garbage");
    EXPECT_EQ(Probe().State().backgroundImage, nullptr);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
    // Detaching releases what such bytes left behind.
    engine->DetachWindow();
    EXPECT_EQ(Probe().State().backgroundSurface.dc, nullptr);
    EXPECT_EQ(Probe().State().backgroundStream->GetSize(), 0);
}

}  // namespace
