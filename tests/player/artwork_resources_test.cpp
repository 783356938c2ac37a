// The artwork is compiled into the program: every picture the player window uses comes
// out of the program itself, decodes, and has its layout size.

#include <gtest/gtest.h>

#include <QImage>

#include "player/artwork.h"

namespace {

// Fetches each picture by name from the compiled-in artwork, decodes it as PNG and checks its size
// against the listed width and height; each failure message names the picture.
TEST(ArtworkResources, PlayerPicturesAreCompiledIn) {
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {
        {"background.png", 420, 160},  {"minimise.png", 18, 18},       {"close.png", 18, 18},
        {"previous.png", 25, 19},      {"play.png", 15, 17},           {"pause.png", 19, 19},
        {"next.png", 25, 19},          {"search.png", 16, 16},         {"volume_track.png", 225, 24},
        {"volume_knob.png", 16, 24},   {"default_cover.png", 72, 96},  {"badge_finished.png", 30, 28},
        {"badge_ongoing.png", 30, 28}, {"speaker.png", 14, 14},
        {"progress_track.png", 225, 11}, {"progress_fill.png", 225, 11},
    };
    for (const auto& picture : pictures) {
        const std::string bytes = ArtworkBytes(picture.name);
        // Empty bytes mean there is no compiled-in picture by that name; ASSERT ends the whole
        // test here rather than decoding nothing.
        ASSERT_FALSE(bytes.empty()) << picture.name;
        // Forcing the PNG format means bytes in any other format decode to a null image.
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                              static_cast<int>(bytes.size()), "PNG");
        ASSERT_FALSE(image.isNull()) << picture.name;
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.name;
    }
}

// An unknown name and the empty name both give empty bytes.
TEST(ArtworkResources, UnknownPictureIsEmpty) {
    EXPECT_TRUE(ArtworkBytes("missing.png").empty());
    EXPECT_TRUE(ArtworkBytes("").empty());
}

}  // namespace
