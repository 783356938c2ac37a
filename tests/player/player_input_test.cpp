// The player's buttons and volume knob driven by synthetic mouse messages through the
// window procedure, with the cursor placed where the messages say it is.

#include "player/player_input.h"

#include <chrono>
#include <vector>

#include "chapter_server.h"
#include "platform/fs/files.h"
#include "platform/win/tooltip.h"
#include "player_fixture.h"
#include "skin_engine_probe.h"

namespace {

// A spot of the window's face where no element is.
constexpr int emptyX = 20, emptyY = 140;

class PlayerInputTest : public PlayerWindowTest {
  protected:
    // Mouse messages at window coordinates, the cursor moved there first. A moment passes
    // before each, as between a listener's actions, so that what changed is drawn: the
    // mouse finds elements where they were last drawn.
    void Send(win::HWND window, win::UINT message, int x, int y, win::WPARAM keys) {
        win::DispatchMessagesFor(20);
        win::SetCursorPos(session.skin.GetWindowLeft() + x, session.skin.GetWindowTop() + y);
        win::SendMessage(window, message, keys, win::MAKELPARAM(x, y));
    }
    void MoveTo(win::HWND window, int x, int y, bool buttonDown = false) {
        Send(window, win::WM_MOUSEMOVE, x, y, buttonDown ? win::MK_LBUTTON : 0);
    }
    void Press(win::HWND window, int x, int y) {
        MoveTo(window, x, y);
        Send(window, win::WM_LBUTTONDOWN, x, y, win::MK_LBUTTON);
    }
    void Release(win::HWND window, int x, int y) {
        MoveTo(window, x, y, true);
        Send(window, win::WM_LBUTTONUP, x, y, 0);
    }
    // The middle of an element, in window coordinates.
    int CentreX(ElementId id) {
        return session.skin.GetElementX(id) + session.skin.GetElementWidth(id) / 2;
    }
    int CentreY(ElementId id) {
        return session.skin.GetElementY(id) + session.skin.GetElementHeight(id) / 2;
    }

    // The fade-in is followed by a flip; elements take the mouse only after both.
    bool OpeningOver() {
        return session.skin.transition.mode == 3 && session.skin.transitionTimerId == 0;
    }

    // Whether an element's fade runs. Hover handlers start and stop fades while they handle
    // the mouse message, so a fade that none started will not begin later.
    bool Fading(ElementId id) {
        const SkinEngineProbe probe(session.skin);
        const auto lock = probe.Lock();
        const SkinElement* element = probe.Element(id);
        return element && element->fadeInterval != 0;
    }

    void OpenAndWait() {
        Open();
        win::SetFocus(Handle());
        ASSERT_TRUE(WaitFor([&] { return OpeningOver(); }));
    }
    void Click(ElementId id) {
        Press(Handle(), CentreX(id), CentreY(id));
        Release(Handle(), CentreX(id), CentreY(id));
    }
};

TEST(VolumeKnob, VolumeAtKnobPositions) {
    const struct {
        int x, volume;
    } cases[] = {{156, 0}, {157, 4}, {261, 497}, {283, 601}, {367, 1000}};
    for (const auto& c : cases) EXPECT_EQ(VolumeAtKnobX(c.x), c.volume) << c.x;
}

TEST_F(PlayerInputTest, HoverFadesAButtonAndLeavingBringsItBack) {
    OpenAndWait();
    MoveTo(Handle(), CentreX(session.nextButton), CentreY(session.nextButton));
    EXPECT_EQ(session.skin.hoverId, session.nextButton);
    ASSERT_TRUE(WaitFor([&] { return session.skin.GetElementAlpha(session.nextButton) == 100; }));
    MoveTo(Handle(), emptyX, emptyY);
    ASSERT_TRUE(WaitFor([&] { return session.skin.GetElementAlpha(session.nextButton) == 255; }));
    // The knob has no hover feedback.
    MoveTo(Handle(), CentreX(session.volumeKnob), CentreY(session.volumeKnob));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_FALSE(Fading(session.volumeKnob));
    EXPECT_EQ(session.skin.GetElementAlpha(session.volumeKnob), 255);
}

TEST_F(PlayerInputTest, PressDarkensAPressableButtonAndReleaseActs) {
    session.chapterList = {{"第1集", "http://127.0.0.1:9/1.mp3"},
                           {"第2集", "http://127.0.0.1:9/2.mp3"}};
    OpenAndWait();
    Press(Handle(), CentreX(session.nextButton), CentreY(session.nextButton));
    EXPECT_FLOAT_EQ(session.skin.GetElementBrightness(session.nextButton), -1.0f);
    EXPECT_EQ(win::GetCapture(), Handle());
    // The hover fade stopped where it was.
    const int alpha = session.skin.GetElementAlpha(session.nextButton);
    EXPECT_FALSE(Fading(session.nextButton));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(session.skin.GetElementAlpha(session.nextButton), alpha);

    Release(Handle(), CentreX(session.nextButton), CentreY(session.nextButton));
    EXPECT_FLOAT_EQ(session.skin.GetElementBrightness(session.nextButton), 0.0f);
    EXPECT_EQ(win::GetCapture(), nullptr);
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(session.chapterTitle, "第2集");

    // The window's own buttons are not darkened.
    Press(Handle(), CentreX(session.minimiseButton), CentreY(session.minimiseButton));
    EXPECT_FLOAT_EQ(session.skin.GetElementBrightness(session.minimiseButton), 0.0f);
    Release(Handle(), emptyX, emptyY);
}

TEST_F(PlayerInputTest, ReleaseOverPlayStartsPlaybackWhereverThePressBegan) {
    ChapterServer server;
    Setting("url", server.Url("/1.mp3"));
    OpenAndWait();
    Press(Handle(), emptyX, emptyY);
    EXPECT_EQ(session.skin.pressedId, 0);
    Release(Handle(), CentreX(session.playButton), CentreY(session.playButton));
    EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 0);
    EXPECT_EQ(StatusTimerPeriod(session), 500);
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));

    // Pressing pause and letting go elsewhere does nothing.
    Press(Handle(), CentreX(session.pauseButton), CentreY(session.pauseButton));
    Release(Handle(), emptyX, emptyY);
    EXPECT_EQ(session.player.Mode(), StreamMode::Playing);
    Click(session.pauseButton);
    EXPECT_EQ(session.player.Mode(), StreamMode::Paused);
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);
}

TEST_F(PlayerInputTest, DraggingTheKnobSetsTheVolume) {
    OpenAndWait();
    const int grip = 5;  // where the knob is taken, from its left edge
    const int y = CentreY(session.volumeKnob);
    Press(Handle(), session.skin.GetElementX(session.volumeKnob) + grip, y);
    EXPECT_EQ(session.dragOffsetX, grip);
#ifdef _WIN32
    // Windows sends a mouse move of its own where the cursor was put, the knob already
    // held: the knob is dragged to where it is, and takes the volume of its place.
    const int heldVolume = VolumeAtKnobX(283);
    EXPECT_TRUE(WaitFor([&] { return session.volumeLevel == heldVolume; },
                        std::chrono::seconds(5)));
#else
    const int heldVolume = 600;
#endif
    const struct {
        int knobX;      // where the cursor asks the knob to go
        int expectedX;  // where it is afterwards
        int volume;
    } steps[] = {{155, 283, heldVolume}, {156, 156, 0},    {261, 261, 497},
                 {368, 261, 497}, {367, 367, 1000}, {100, 367, 1000}};
    // Every accepted step stores "voice" at once, without waiting for the disk; the
    // release has the file written with the last step and synced, once.
    const std::uint64_t syncs = fs::DiskSyncCount();
    for (const auto& s : steps) {
        MoveTo(Handle(), s.knobX + grip, y + 30, true);  // off the track vertically, too
        EXPECT_EQ(session.skin.GetElementX(session.volumeKnob), s.expectedX) << s.knobX;
        EXPECT_EQ(session.skin.GetElementY(session.volumeKnob), 92) << s.knobX;
        EXPECT_EQ(session.volumeLevel, s.volume) << s.knobX;
        if (s.expectedX != 283) {
            EXPECT_EQ(ReadSetting("voice"), std::to_string(s.volume));
        }
    }
    EXPECT_EQ(fs::DiskSyncCount(), syncs);
    Release(Handle(), 367 + grip, y);
    EXPECT_EQ(ReadSetting("voice"), "1000");
    EXPECT_TRUE(WaitFor([&] {
        return fs::DiskSyncCount() > syncs &&
               profile::GetPrivateProfileString("config", "voice", "", SettingsPath()) == "1000";
    }));
    EXPECT_TRUE(fs::WaitForDiskSyncs());
    EXPECT_EQ(fs::DiskSyncCount(), syncs + 1);
    // Moving without the knob pressed moves nothing.
    MoveTo(Handle(), 200, y);
    EXPECT_EQ(session.skin.GetElementX(session.volumeKnob), 367);
}

TEST_F(PlayerInputTest, MinimiseActsOnWhereThePressWentDown) {
    OpenAndWait();
    Press(Handle(), CentreX(session.minimiseButton), CentreY(session.minimiseButton));
    Release(Handle(), emptyX, emptyY);
    EXPECT_TRUE(WaitFor([&] { return win::IsIconic(Handle()) != 0; }));
}

TEST_F(PlayerInputTest, SearchButtonLoadsTheSearchWindowWhenThereIsOne) {
    OpenAndWait();
    Click(session.searchButton);  // no search window yet: nothing happens
    int loads = 0;
    session.loadSearchWindow = [&] { ++loads; };
    Click(session.searchButton);
    session.loadSearchWindow = nullptr;
    EXPECT_EQ(loads, 1);
}

// Resting on a button for a moment shows what it does; leaving takes it away.
TEST_F(PlayerInputTest, RestingOnAButtonShowsItsTooltip) {
    Setting("voice", "610");
    OpenAndWait();
    const struct {
        const ElementId* id;
        const char* text;
    } cases[] = {
        {&session.previousButton, "上一集 (PgUp)"}, {&session.playButton, "播放 (空格)"},
        {&session.nextButton, "下一集 (PgDn)"},     {&session.searchButton, "搜索 (Ctrl+F)"},
        {&session.volumeKnob, "音量 61%"},          {&session.minimiseButton, "最小化 (Esc)"},
        {&session.closeButton, "关闭 (Ctrl+Q)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MoveTo(Handle(), CentreX(*c.id), CentreY(*c.id));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(win::ShownToolTip(), "");
        ASSERT_TRUE(WaitFor([&] { return win::ShownToolTip() == c.text; }));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
        MoveTo(Handle(), emptyX, emptyY);
        ASSERT_TRUE(WaitFor([&] { return win::ShownToolTip().empty(); }));
    }
    // The pause button is hidden while nothing plays; its text is its own.
    EXPECT_EQ(ButtonToolTip(session, session.pauseButton), "暂停 (空格)");
    EXPECT_EQ(ButtonToolTip(session, session.coverElement), "");
}

// The pause button's tooltip goes with the button when it turns to play by itself (a
// key, the desktop, the end of the book), and a book title too long for its place
// shows whole in a tooltip of its own; a title that fits has none.
TEST_F(PlayerInputTest, TooltipsFollowWhatIsShown) {
    const std::string longTitle = "三体全集：地球往事、黑暗森林与死神永生（广播剧版）";
    Setting("album", longTitle);
    OpenAndWait();
    ShowPlayPauseButton(session, PlayPauseButton::Pause);
    MoveTo(Handle(), CentreX(session.pauseButton), CentreY(session.pauseButton));
    ASSERT_TRUE(WaitFor([&] { return win::ShownToolTip() == "暂停 (空格)"; }));
    ShowPlayPauseButton(session, PlayPauseButton::Play);
    EXPECT_TRUE(WaitFor([&] { return win::ShownToolTip().empty(); }));

    ASSERT_GT(session.skin.GetElementWidth(session.albumTitleElement), 160);
    EXPECT_EQ(ButtonToolTip(session, session.albumTitleElement), longTitle);
    MoveTo(Handle(), 200, 50);
    ASSERT_TRUE(WaitFor([&] { return win::ShownToolTip() == longTitle; }));
    MoveTo(Handle(), emptyX, emptyY);
    ASSERT_TRUE(WaitFor([&] { return win::ShownToolTip().empty(); }));

    NextCase();
    Setting("album", "短书名");
    OpenAndWait();
    EXPECT_EQ(ButtonToolTip(session, session.albumTitleElement), "");
}

// A click on the background, press and release within milliseconds and no move
// between, starts no move of the window (a window manager would take a move begun by
// the press after the release came, and keep the window on the pointer); a press that
// moves the pointer with the button down does move it.
TEST_F(PlayerInputTest, OnlyADragOfTheBackgroundMovesTheWindow) {
    OpenAndWait();
    Send(Handle(), win::WM_LBUTTONDOWN, emptyX, emptyY, win::MK_LBUTTON);
    EXPECT_EQ(win::GetCapture(), nullptr);
    Send(Handle(), win::WM_LBUTTONUP, emptyX, emptyY, 0);
    MoveTo(Handle(), emptyX + 20, emptyY);
    EXPECT_EQ(win::GetCapture(), nullptr);

    Send(Handle(), win::WM_LBUTTONDOWN, emptyX, emptyY, win::MK_LBUTTON);
    MoveTo(Handle(), emptyX + 1, emptyY, true);  // a tremble is no drag
    EXPECT_EQ(win::GetCapture(), nullptr);
    MoveTo(Handle(), emptyX + 10, emptyY, true);
    EXPECT_EQ(win::GetCapture(), Handle());
    Send(Handle(), win::WM_LBUTTONUP, emptyX + 10, emptyY, 0);
}

// Moving on before the moment is over shows nothing for the button left: the next
// button's tooltip is the first to show.
TEST_F(PlayerInputTest, PassingOverAButtonShowsNoTooltip) {
    OpenAndWait();
    MoveTo(Handle(), CentreX(session.nextButton), CentreY(session.nextButton));
    MoveTo(Handle(), CentreX(session.searchButton), CentreY(session.searchButton));
    std::vector<std::string> shown;
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = win::ShownToolTip();
        if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
        return text == "搜索 (Ctrl+F)";
    }));
    EXPECT_EQ(shown, std::vector<std::string>{"搜索 (Ctrl+F)"});
}

}  // namespace
