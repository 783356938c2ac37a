// The player window's keys, sent as the window system sends them (Qt key events to the
// window), through the window procedure and the skin engine to the player's handler.

#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>

#include "platform/win/keyboard.h"
#include "player/listening.h"
#include "player/player_actions.h"
#include "player/player_input.h"
#include "three_chapter_book.h"

namespace {

class PlayerKeysTest : public ThreeChapterBookTest {
  protected:
    // The book at volume 500, the player window focused.
    void OpenBook() {
        ThreeChapterBookTest::OpenBook({{"voice", "500"}});
        win::SetFocus(Handle());
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window.get(), &release);
    }
};

TEST(PlayerKeyMap, EveryKeyAndItsShortcutText) {
    const struct {
        int key;
        bool shift, control;
        std::optional<PlayerAction> action;
    } cases[] = {
        {win::VK_SPACE, false, false, PlayerAction::PlayPause},
        {win::VK_LEFT, false, false, PlayerAction::SkipBack},
        {win::VK_RIGHT, false, false, PlayerAction::SkipForward},
        {win::VK_LEFT, true, false, PlayerAction::PreviousChapter},
        {win::VK_RIGHT, true, false, PlayerAction::NextChapter},
        {win::VK_PRIOR, false, false, PlayerAction::PreviousChapter},
        {win::VK_NEXT, false, false, PlayerAction::NextChapter},
        {win::VK_UP, false, false, PlayerAction::VolumeUp},
        {win::VK_DOWN, false, false, PlayerAction::VolumeDown},
        {win::VK_OEM_4, false, false, PlayerAction::SpeedDown},
        {win::VK_OEM_6, false, false, PlayerAction::SpeedUp},
        {'F', false, true, PlayerAction::SearchWindow},
        {win::VK_F3, false, false, PlayerAction::SearchWindow},
        {win::VK_ESCAPE, false, false, PlayerAction::Minimise},
        {'Q', false, true, PlayerAction::Quit},
        // Letters alone, and Control with other keys, do nothing.
        {'F', false, false, std::nullopt},
        {'Q', false, false, std::nullopt},
        {win::VK_SPACE, false, true, std::nullopt},
        {'A', false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyAction(c.key, c.shift, c.control), c.action)
            << c.key << " shift " << c.shift << " control " << c.control;
    }
}

TEST_F(PlayerKeysTest, EachKeyActsOnThePlayer) {
    using Modifiers = Qt::KeyboardModifiers;
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<bool()> after;
    } cases[] = {
        // clang-format off
        {"Space plays", Qt::Key_Space, {}, [&] {}, [&] { return PauseShown(); }},
        {"Space pauses", Qt::Key_Space, {}, [&] { PlayPressed(session); },
         [&] { return !PauseShown() && CurrentPlaybackState(session) != PlaybackState::Playing; }},
        {"Left goes 15 s back", Qt::Key_Left, {}, [&] {}, [&] { return ChapterPositionMs(session) == 45000; }},
        {"Left stops at the start", Qt::Key_Left, {}, [&] { MoveInChapter(session, 10000); },
         [&] { return ChapterPositionMs(session) == 0; }},
        {"Right goes 30 s on", Qt::Key_Right, {}, [&] {}, [&] { return ChapterPositionMs(session) == 90000; }},
        {"Right past the end moves to the next chapter", Qt::Key_Right, {},
         [&] { MoveInChapter(session, 80000); }, [&] { return session.chapterIndex == 1; }},
        {"PageDown plays the next chapter", Qt::Key_PageDown, {}, [&] {},
         [&] { return session.chapterIndex == 1 && session.streamUrl.ends_with("/2.mp3"); }},
        {"Shift+Right plays the next chapter", Qt::Key_Right, Modifiers(Qt::ShiftModifier), [&] {},
         [&] { return session.chapterIndex == 1; }},
        {"PageUp plays the previous chapter", Qt::Key_PageUp, {}, [&] { session.chapterIndex = 2; },
         [&] { return session.chapterIndex == 1 && session.streamUrl.ends_with("/2.mp3"); }},
        {"Shift+Left plays the previous chapter", Qt::Key_Left, Modifiers(Qt::ShiftModifier),
         [&] { session.chapterIndex = 2; }, [&] { return session.chapterIndex == 1; }},
        {"Up raises the volume 5 %", Qt::Key_Up, {}, [&] {},
         [&] { return session.volumeLevel == 550 && ReadSetting("voice") == "550"; }},
        {"Down lowers it", Qt::Key_Down, {}, [&] {},
         [&] { return session.volumeLevel == 450 && ReadSetting("voice") == "450"; }},
        {"Up stops at full", Qt::Key_Up, {}, [&] { SetVolumeLevel(session, 980); }, [&] { return session.volumeLevel == 1000; }},
        {"Down stops at silence", Qt::Key_Down, {}, [&] { SetVolumeLevel(session, 20); }, [&] { return session.volumeLevel == 0; }},
        {"] speeds up by 0.1", Qt::Key_BracketRight, {}, [&] {}, [&] { return CurrentSpeed(session) == 11; }},
        {"[ slows down by 0.1", Qt::Key_BracketLeft, {}, [&] {}, [&] { return CurrentSpeed(session) == 9; }},
        {"[ stops at 0.5x", Qt::Key_BracketLeft, {}, [&] { SetSpeed(session, kMinSpeedTenths); },
         [&] { return CurrentSpeed(session) == kMinSpeedTenths; }},
        {"Escape minimises", Qt::Key_Escape, {}, [&] {},
         [&] { return win::IsIconic(session.skin.GetWindowHandle()) != 0; }},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBook();
        c.before();
        Key(c.key, c.modifiers);
        EXPECT_TRUE(c.after());
        NextCase();
        SetUp();
    }
}

TEST_F(PlayerKeysTest, SearchKeysLoadTheSearchWindow) {
    OpenBook();
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(searchWindowLoads, 1);
    Key(Qt::Key_F3);
    EXPECT_EQ(searchWindowLoads, 2);
    // F alone is not a shortcut.
    Key(Qt::Key_F);
    EXPECT_EQ(searchWindowLoads, 2);
}

TEST_F(PlayerKeysTest, AHeldKeyRepeatsOnlyWhatIsMeantToRepeat) {
    OpenBook();
    Key(Qt::Key_Up, {}, true);
    Key(Qt::Key_Up, {}, true);
    EXPECT_EQ(session.volumeLevel, 600);
    // A held Space does not flicker between play and pause.
    Key(Qt::Key_Space, {}, true);
    EXPECT_FALSE(PauseShown());
    Key(Qt::Key_F3, {}, true);
    EXPECT_EQ(searchWindowLoads, 0);
}

}  // namespace
