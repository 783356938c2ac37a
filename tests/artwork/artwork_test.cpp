// The committed pictures: their sizes are fixed by the window layouts, and the window
// background must nine-slice with corners of 35.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace {

const QString kResources = QStringLiteral(VELMORANDIS_RESOURCES);

QImage LoadPicture(const QString& name) {
    return QImage(kResources + "/artwork/" + name).convertToFormat(QImage::Format_ARGB32);
}

TEST(Artwork, EveryPictureHasItsLayoutSize) {
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {
        {"background.png", 420, 160},  {"minimise.png", 18, 18},
        {"close.png", 18, 18},         {"previous.png", 25, 19},
        {"play.png", 15, 17},          {"pause.png", 19, 19},
        {"next.png", 25, 19},          {"search.png", 16, 16},
        {"volume_track.png", 225, 24}, {"volume_knob.png", 16, 24},
        {"default_cover.png", 72, 96}, {"badge_finished.png", 30, 28},
        {"badge_ongoing.png", 30, 28}, {"check_mark.png", 14, 14},
        {"state_play.png", 14, 14},    {"state_pause.png", 14, 14},
        {"state_stop.png", 14, 14},    {"speaker.png", 14, 14},
        {"progress_track.png", 225, 11}, {"progress_fill.png", 225, 11},
    };
    for (const auto& picture : pictures) {
        const QImage image = LoadPicture(picture.name);
        ASSERT_FALSE(image.isNull()) << picture.name;
        EXPECT_EQ(image.width(), picture.width) << picture.name;
        EXPECT_EQ(image.height(), picture.height) << picture.name;
        // Nothing is an empty picture.
        bool anyVisible = false;
        for (int y = 0; y < image.height() && !anyVisible; ++y) {
            for (int x = 0; x < image.width() && !anyVisible; ++x) {
                anyVisible = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(anyVisible) << picture.name;
    }
}

TEST(Artwork, ResourceListNamesExactlyTheCommittedPictures) {
    QFile list(kResources + "/artwork.qrc");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(list.readAll());
    QSet<QString> listed;
    QRegularExpression entry("<file>artwork/([^<]+)</file>");
    for (auto match = entry.globalMatch(text); match.hasNext();) {
        listed.insert(match.next().captured(1));
    }
    EXPECT_EQ(listed.size(), 20);
    for (const QString& name : listed) {
        EXPECT_FALSE(LoadPicture(name).isNull()) << name.toStdString();
    }
}

// Corners of 35 keep their size; the edges between them stretch along one axis and
// the centre along both. So outside the corners nothing may change across x, and in
// the left and right edges the shape (alpha) may not change down y.
TEST(Artwork, BackgroundNineSlicesWithCornersOf35) {
    const QImage image = LoadPicture("background.png");
    ASSERT_EQ(image.size(), QSize(420, 160));
    constexpr int kCorner = 35;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = kCorner + 1; x < image.width() - kCorner; ++x) {
            ASSERT_EQ(image.pixel(x, y), image.pixel(kCorner, y)) << x << "," << y;
        }
    }
    for (int x : {0, 5, 10, 11, 20, 34, 385, 409, 419}) {
        for (int y = kCorner + 1; y < image.height() - kCorner; ++y) {
            ASSERT_EQ(qAlpha(image.pixel(x, y)), qAlpha(image.pixel(x, kCorner))) << x << "," << y;
        }
    }
    // A rounded, shadowed panel: clear outer corners, an opaque face.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(419, 159)), 0);
    EXPECT_EQ(qAlpha(image.pixel(210, 80)), 255);
    // Just inside the panel's bounding box but outside its rounded corner.
    EXPECT_LT(qAlpha(image.pixel(12, 13)), 255);
}

}  // namespace
