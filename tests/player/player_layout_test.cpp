// The player window as its creation handler builds it from the settings and caches.

#include "platform/gfx/picture_decoding.h"
#include "platform/win/screen.h"
#include "picture_encoding.h"
#include "player/artwork.h"
#include "player_fixture.h"

namespace {

using PlayerLayoutTest = PlayerWindowTest;

// The rows fit x = (width − 420) / 2 and y = (height − 200) / 2, with division truncated toward
// zero. For 421 × 161 this gives x = 1 / 2 = 0 and y = −39 / 2 = −19, so a window larger than the
// screen can sit above its top edge.
TEST(PlayerPlacement, CentredTwentyPixelsAboveTheMiddle) {
    const struct {
        int screenWidth, screenHeight, x, y;
    } cases[] = {{1920, 1080, 750, 440}, {1366, 768, 473, 284}, {421, 161, 0, -19}};
    for (const auto& c : cases) {
        const win::POINT place = PlayerWindowPlacement(c.screenWidth, c.screenHeight);
        EXPECT_EQ(place.x, c.x) << c.screenWidth;
        EXPECT_EQ(place.y, c.y) << c.screenHeight;
    }
}

// A first start in an empty run directory gives a 420 × 160 window at the screen's computed place
// with alpha 230. It shows the placeholder titles and the default cover, with the volume at 600,
// no chapters, no stream and the status timer off.
TEST_F(PlayerLayoutTest, FirstStartShowsThePlaceholders) {
    Open();
    EXPECT_EQ(session.skin.GetWindowWidth(), 420);
    EXPECT_EQ(session.skin.GetWindowHeight(), 160);
    const win::POINT place = PlayerWindowPlacement(win::GetSystemMetrics(win::SM_CXSCREEN),
                                                   win::GetSystemMetrics(win::SM_CYSCREEN));
    EXPECT_EQ(session.skin.GetWindowLeft(), place.x);
    EXPECT_EQ(session.skin.GetWindowTop(), place.y);
    EXPECT_EQ(session.skin.GetWindowAlpha(), 230);

    EXPECT_EQ(session.skin.GetElementText(session.albumTitleElement), "暂无，请点击搜索！");
    EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), "暂无，请点击播放！");
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), "00:00 / 00:00");
    // The window's own text joins the book title and the chapter title with " / ".
    EXPECT_EQ(win::GetWindowText(Handle()), "暂无，请点击搜索！ / 暂无，请点击播放！");
    EXPECT_EQ(session.skin.GetElementX(session.volumeKnob), 283);
    EXPECT_EQ(session.volumeLevel, 600);
    // No book: the placeholder cover carries no badge.
    EXPECT_EQ(session.skin.GetElementVisible(session.ongoingBadge), 0);
    EXPECT_EQ(session.skin.GetElementVisible(session.finishedBadge), 0);
    EXPECT_EQ(session.skin.GetElementImageBytes(session.coverElement),
              ArtworkBytes("default_cover.png"));
    EXPECT_TRUE(session.chapterList.Empty());
    EXPECT_EQ(session.chapterIndex, 0);
    EXPECT_EQ(session.streamUrl, "");
    EXPECT_EQ(StatusTimerPeriod(session), 0);
    // Nothing was written: the settings file is made by the first change.
    EXPECT_FALSE(fs::FileExists(SettingsPath()));
}

// Each row gives an element's name, place, visibility and click-through flag as the creation
// handler leaves them. clickThrough is 1 only for elements that are drawn but are not meant to
// take the mouse.
TEST_F(PlayerLayoutTest, ElementsInTheirOrderWithTheirNamesAndPlaces) {
    Open();
    const struct {
        ElementId id;
        const char* name;
        int x, y, visible, clickThrough;
    } elements[] = {
        {session.minimiseButton, "最小化", 330, 40, 1, 0},
        {session.closeButton, "关闭", 365, 40, 1, 0},
        {session.previousButton, "上一集", 247, 110, 1, 0},
        {session.playButton, "播放", 289, 111, 1, 0},
        {session.pauseButton, "暂停", 287, 110, 0, 0},
        {session.nextButton, "下一集", 323, 110, 1, 0},
        {session.searchButton, "搜索", 364, 112, 1, 0},
        {session.volumeTrack, "Loading", 157, 90, 1, 1},
        {session.volumeKnob, "Slider", 283, 92, 1, 0},
        {session.coverElement, "Loading", 45, 40, 1, 1},
        // No book yet: neither badge.
        {session.finishedBadge, "完结", 100, 23, 0, 1},
        {session.ongoingBadge, "连载", 100, 23, 0, 1},
        {session.albumTitleElement, "", 157, 40, 1, 1},
        {session.chapterTitleElement, "", 157, 60, 1, 1},
        {session.timeElement, "", 157, 113, 1, 1},
        {session.speakerElement, "音量", 140, 97, 1, 1},
        {session.progressTrack, "进度", 157, 81, 1, 0},
        {session.progressFill, "", 157, 81, 0, 1},
        {session.sleepTimerElement, "", 157, 22, 0, 1},
    };
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        const auto& e = elements[i];
        // A row's index gives its id, starting from 1, so the table must follow the order in which
        // the handler creates elements; any reordering there fails here.
        EXPECT_EQ(e.id, static_cast<ElementId>(i + 1)) << e.name;
        EXPECT_EQ(session.skin.GetElementName(e.id), e.name) << i;
        EXPECT_EQ(session.skin.GetElementX(e.id), e.x) << i;
        EXPECT_EQ(session.skin.GetElementY(e.id), e.y) << i;
        EXPECT_EQ(session.skin.GetElementVisible(e.id), e.visible) << i;
        EXPECT_EQ(session.skin.GetElementClickThrough(e.id), e.clickThrough) << i;
    }
    // Nineteen matches the number of rows, so no element goes unchecked.
    EXPECT_EQ(session.skin.GetElementCount(), 19);
    EXPECT_EQ(session.skin.GetElementImageBytes(session.playButton), ArtworkBytes("play.png"));
    EXPECT_EQ(session.skin.GetElementWidth(session.coverElement), 72);
    EXPECT_EQ(session.skin.GetElementHeight(session.coverElement), 96);
    EXPECT_EQ(session.skin.GetBackgroundImageBytes(), ArtworkBytes("background.png"));
}

// The rows fit knob x = 157 + volume × 211 / 1000, truncated: 600 gives 283.6, which becomes 283,
// and 250 gives 209. A missing key means 600, text that is not a number reads as 0, a leading + is
// accepted, and a negative value is held at 0.
TEST_F(PlayerLayoutTest, KnobFollowsTheSavedVolume) {
    const struct {
        const char* voice;  // nullptr: not in the settings
        int knobX, volume;
    } cases[] = {{"600", 283, 600}, {"0", 157, 0},     {"1000", 368, 1000}, {nullptr, 283, 600},
                 {"abc", 157, 0},   {"250", 209, 250}, {"+7", 158, 7},      {"-5", 157, 0}};
    for (const auto& c : cases) {
        // Each row starts with no settings file, so the previous row's voice cannot leak into the
        // missing-key row.
        RemoveSettings();
        if (c.voice) Setting("voice", c.voice);
        Open();
        EXPECT_EQ(session.skin.GetElementX(session.volumeKnob), c.knobX)
            << (c.voice ? c.voice : "missing");
        EXPECT_EQ(session.volumeLevel, c.volume) << (c.voice ? c.voice : "missing");
        // The next row gets a fresh session and window in the same run directory.
        NextCase();
    }
}

// albumid is always set, so a book is present; the no-book case shows neither badge. Only the
// exact text "0" shows the finished badge; "1", "00" and a missing key show the ongoing badge.
TEST_F(PlayerLayoutTest, BadgeFollowsThePublicationState) {
    const struct {
        const char* serialize;
        int finishedVisible;
    } cases[] = {{"0", 1}, {"1", 0}, {nullptr, 0}, {"00", 0}};
    for (const auto& c : cases) {
        RemoveSettings();
        Setting("albumid", "77");
        if (c.serialize) Setting("serialize", c.serialize);
        Open();
        const char* label = c.serialize ? c.serialize : "missing";
        EXPECT_EQ(session.skin.GetElementVisible(session.finishedBadge), c.finishedVisible)
            << label;
        EXPECT_EQ(session.skin.GetElementVisible(session.ongoingBadge), 1 - c.finishedVisible)
            << label;
        NextCase();
    }
}

// The chapter index comes from episodeid, read as index 1 here. The stream URL comes from the url
// setting, not from the cached list, whose second entry points elsewhere.
TEST_F(PlayerLayoutTest, RestoresTheBookAndChapterFromSettingsAndCache) {
    MakeCaches();
    Setting("album", "三体");
    Setting("albumid", "42");
    Setting("episode", "第二集");
    Setting("episodeid", "1");
    Setting("url", "http://127.0.0.1:1/2.mp3");
    // The cached chapter list stores title|url pairs joined by *.
    fs::WriteWholeFile(CachePath(ChapterListCache("42")),
                       "第一集|http://a/1.mp3*第二集|http://a/2.mp3");
    // A 10 × 12 picture is used so that the check shows the cover is decoded to the cover
    // element's 72 × 96 size, while the element keeps its own size.
    const std::string png = test_pictures::EncodedFilled(10, 12, 0xFFFF0000, "png");
    fs::WriteWholeFile(CachePath(kCoverCache), png);

    Open();
    EXPECT_EQ(session.skin.GetElementText(session.albumTitleElement), "三体");
    EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), "第二集");
    EXPECT_EQ(win::GetWindowText(Handle()), "三体 / 第二集");
    EXPECT_EQ(session.chapterList,
              (ChapterList{{"第一集", "http://a/1.mp3"}, {"第二集", "http://a/2.mp3"}}));
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(session.streamUrl, "http://127.0.0.1:1/2.mp3");
    // The cached cover, decoded at the cover's size.
    EXPECT_EQ(session.skin.GetElementImageBytes(session.coverElement),
              gfx::PictureForDisplay(png, 72, 96));
    EXPECT_EQ(session.skin.GetElementWidth(session.coverElement), 72);
    EXPECT_EQ(session.skin.GetElementHeight(session.coverElement), 96);
}

// An empty cover file, and covers a site could send that the program refuses: a GIF
// whose few bytes would decode to gigabytes, a format outside the four.
TEST_F(PlayerLayoutTest, EmptyOrRefusedCoverFileShowsTheDefaultCover) {
    std::string gifBomb = std::string("GIF89a\xA0\x0F\xA0\x0F\0\0\0", 13);  // 4000 x 4000
    for (int frame = 0; frame < 40; ++frame) {
        gifBomb +=
            std::string("\x2C\0\0\0\0\x01\0\x01\0\x80\xFF\0\0\0\0\xFF\x02\x02\x44\x01\0", 21);
    }
    gifBomb += "\x3B";
    // Each cover is written to the cover cache in a case of its own: an empty file, the GIF built
    // above, and a small picture in a format outside the four the program accepts.
    const std::string covers[] = {"", gifBomb, std::string("P6\n1 1\n255\n\xFF\0\0", 14)};
    for (const std::string& cover : covers) {
        MakeCaches();
        fs::WriteWholeFile(CachePath(kCoverCache), cover);
        Open();
        // Comparing with == inside EXPECT_TRUE makes a failure print only the cover's size, not
        // both byte strings.
        EXPECT_TRUE(session.skin.GetElementImageBytes(session.coverElement) ==
                    ArtworkBytes("default_cover.png"))
            << "cover of " << cover.size() << " bytes";
        NextCase();
    }
}

}  // namespace

namespace {

// Gives an element an exact width: the element takes the size of this opaque picture.
std::string BlankPicture(int width, int height) {
    return test_pictures::EncodedFilled(width, height, 0xFF000000, "png");
}

// A long book title scrolls once the fade-in and the flip are over; a short one stays.
TEST_F(PlayerLayoutTest, LongTitlesScrollLeftAfterTheOpening) {
    Setting("album", "一二三四五六七八九十一二三四五六七八九十");  // 40 bytes, far wider than 160
    Open();
    // The title starts at its home x of 157; scrolling begins only after the opening, so the wait
    // follows.
    EXPECT_EQ(session.skin.GetElementX(session.albumTitleElement), 157);
    ASSERT_TRUE(WaitFor([&] { return session.skin.GetElementX(session.albumTitleElement) < 157; }));
    // A heading of −90 marks a title that scrolls; the short placeholder chapter title never gets
    // it.
    EXPECT_EQ(session.skin.GetElementHeading(session.albumTitleElement), -90);
    // The placeholder chapter title is narrower than its clip.
    EXPECT_EQ(session.skin.GetElementX(session.chapterTitleElement), 157);
    EXPECT_NE(session.skin.GetElementHeading(session.chapterTitleElement), -90);
}

// Another book's titles start at their home place, whatever the scroll of the last
// ones had reached: no first glyph is cut off.
TEST_F(PlayerLayoutTest, ANewBooksTitlesStartUnscrolled) {
    Setting("album", "一二三四五六七八九十一二三四五六七八九十");
    Setting("episode", "一二三四五六七八九十一二三四五六七八九十");
    Open();
    ASSERT_TRUE(WaitFor([&] {
        return session.skin.GetElementX(session.albumTitleElement) < 150 &&
               session.skin.GetElementX(session.chapterTitleElement) < 150;
    }));
    // Showing another book must put both titles back at 157 at once, even though both had scrolled
    // below 150.
    ShowBook(session, {.title = "短书名", .firstChapter = ChapterEntry{"第1集", "http://h/1.mp3"}});
    EXPECT_EQ(session.skin.GetElementX(session.albumTitleElement), 157);
    EXPECT_EQ(session.skin.GetElementX(session.chapterTitleElement), 157);
    EXPECT_EQ(session.skin.GetElementText(session.albumTitleElement), "短书名");
    EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), "第1集");
}

// Twelve Chinese characters are 24 bytes: each pass goes 24 x 10 - 225 = 15 pixels.
TEST_F(PlayerLayoutTest, ChapterTitleMovesFifteenPixelsPerPass) {
    Setting("episode", "一二三四五六七八九十一二");
    Open();
    // The clip of the chapter title is 225 wide, so this title scrolls only if its element is
    // wider than that.
    ASSERT_GT(session.skin.GetElementWidth(session.chapterTitleElement), 225);
    // 142 is 157 − 15, the left end of one pass.
    ASSERT_TRUE(
        WaitFor([&] { return session.skin.GetElementX(session.chapterTitleElement) == 142; }));
    // Each pass starts again from home: 147 after 142, for ever.
    int leftmost = 157;
    bool restarted = false;
    bool passEnded = false;
    // The predicate always returns false, so WaitFor samples the position for the full 1200 ms and
    // its result is ignored.
    WaitFor(
        [&] {
            const int x = session.skin.GetElementX(session.chapterTitleElement);
            leftmost = std::min(leftmost, x);
            passEnded = passEnded || x == 142;
            // 147 is also passed on the way down from 157, so it counts as a restart only after a
            // pass has reached 142.
            restarted = restarted || (passEnded && x == 147);
            return false;
        },
        std::chrono::milliseconds(1200));
    // Never going left of 142 shows that each pass stops after its 15 pixels.
    EXPECT_EQ(leftmost, 142);
    EXPECT_TRUE(restarted);
}

// The thresholds are strict: exactly the clip's width does not scroll.
TEST_F(PlayerLayoutTest, MarqueeThresholdsAreTheClipWidths) {
    // The rows sit exactly at and one pixel beyond each clip width: 160 for the book title and 225
    // for the chapter title.
    Open();
    const struct {
        int width;
        bool chapter;
        bool scrolls;
    } cases[] = {{160, false, false}, {161, false, true}, {225, true, false}, {226, true, true}};
    for (const auto& c : cases) {
        // The element is created at the title's home place, x 157 and y 40 or 60; the picture
        // below fixes its width.
        const ElementId stand_in = session.skin.CreateElement(157, c.chapter ? 60 : 40, 1);
        session.skin.SetElementImage(stand_in, BlankPicture(c.width, 20));
        if (c.chapter) {
            // Pointing the session's title element at the new element makes the marquee start act
            // on it; the 40-character title gives it text to scroll, while the width comes from
            // the picture.
            session.chapterTitleElement = stand_in;
            session.chapterTitle = std::string(40, 'x');
            StartChapterTitleMarquee(session);
        } else {
            session.albumTitleElement = stand_in;
            session.albumTitle = std::string(40, 'x');
            StartAlbumTitleMarquee(session);
        }
        EXPECT_EQ(session.skin.GetElementHeading(stand_in) == -90, c.scrolls) << c.width;
        if (c.scrolls) {
            EXPECT_TRUE(WaitFor([&] { return session.skin.GetElementX(stand_in) < 157; }))
                << c.width;
        }
        // The element is deleted after each row, so the next row checks only its own.
        session.skin.DeleteElements(stand_in);
    }
}

}  // namespace
