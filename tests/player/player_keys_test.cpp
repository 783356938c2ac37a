// The player window's keys, sent as the window system sends them (keys.h), through the
// window procedure and the skin engine to the player's handler.

#include <functional>

#include "platform/win/keyboard.h"
#include "player/listening.h"
#include "player/player_actions.h"
#include "player/player_input.h"
#include "keys.h"
#include "three_chapter_book.h"

namespace {

// Adds two things to the three-chapter book fixture: opening the book at a known volume, and a key
// helper aimed at the player window.
class PlayerKeysTest : public ThreeChapterBookTest {
  protected:
    // The book at volume 500, the player window focused.
    void OpenBook() {
        // A volume of 500 puts the 5 % steps at 550 and 450, and two repeated Ups at 600, as the
        // cases below expect.
        ThreeChapterBookTest::OpenBook({{"voice", "500"}});
        // Focus is set after the window opens, so every key of a case is sent to a focused player
        // window.
        win::SetFocus(Handle());
    }
    // Shift, Control and repeat default to false, which is a plain first press; repeat marks the
    // auto-repeated press of a held key.
    void Key(int key, bool shift = false, bool control = false, bool repeat = false) {
        keys::Press(Handle(), key, shift, control, repeat);
    }
};

// Checks the key map alone, with no window. Each row gives a key, its Shift and Control state and
// the action expected, with nullopt where the combination must do nothing. Both Shift+arrow and
// PgUp/PgDn lead to the chapter actions, and both Ctrl+F and F3 lead to the search window.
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
    // The key and modifier values are streamed into the failure message because they are the only
    // label a row has.
    for (const auto& c : cases) {
        EXPECT_EQ(KeyAction(c.key, c.shift, c.control), c.action)
            << c.key << " shift " << c.shift << " control " << c.control;
    }
}

// The positions show that the book opens 60 s into its chapter: Left's 15 s lands at 45000 and
// Right's 30 s at 90000. MoveInChapter(10000) followed by Left reaching 0 shows the skip back is
// held at the chapter's start.
TEST_F(PlayerKeysTest, EachKeyActsOnThePlayer) {
    const struct {
        const char* name;
        int key;
        // Shift is false except in the Shift+arrow rows; the {} in one row value-initialises it to
        // false.
        bool shift;
        // Both lambdas capture the fixture by reference, so they act on whichever session is
        // current when they run, including the one NextCase rebuilds in place.
        std::function<void()> before;
        std::function<bool()> after;
    } cases[] = {
        // clang-format off
        {"Space plays", win::VK_SPACE, false, [&] {}, [&] { return PauseShown(); }},
        {"Space pauses", win::VK_SPACE, false, [&] { PlayPressed(session); },
         [&] { return !PauseShown() && CurrentPlaybackState(session) != PlaybackState::Playing; }},
        {"Left goes 15 s back", win::VK_LEFT, false, [&] {}, [&] { return ChapterPositionMs(session) == 45000; }},
        {"Left stops at the start", win::VK_LEFT, false, [&] { MoveInChapter(session, 10000); },
         [&] { return ChapterPositionMs(session) == 0; }},
        {"Right goes 30 s on", win::VK_RIGHT, false, [&] {}, [&] { return ChapterPositionMs(session) == 90000; }},
        {"Right past the end moves to the next chapter", win::VK_RIGHT, {},
         [&] { MoveInChapter(session, 80000); }, [&] { return session.chapterIndex == 1; }},
        {"PageDown plays the next chapter", win::VK_NEXT, false, [&] {},
         [&] { return session.chapterIndex == 1 && session.streamUrl.ends_with("/2.mp3"); }},
        {"Shift+Right plays the next chapter", win::VK_RIGHT, true, [&] {},
         [&] { return session.chapterIndex == 1; }},
        {"PageUp plays the previous chapter", win::VK_PRIOR, false, [&] { session.chapterIndex = 2; },
         [&] { return session.chapterIndex == 1 && session.streamUrl.ends_with("/2.mp3"); }},
        {"Shift+Left plays the previous chapter", win::VK_LEFT, true,
         [&] { session.chapterIndex = 2; }, [&] { return session.chapterIndex == 1; }},
        {"Up raises the volume 5 %", win::VK_UP, false, [&] {},
         [&] { return session.volumeLevel == 550 && ReadSetting("voice") == "550"; }},
        {"Down lowers it", win::VK_DOWN, false, [&] {},
         [&] { return session.volumeLevel == 450 && ReadSetting("voice") == "450"; }},
        {"Up stops at full", win::VK_UP, false, [&] { SetVolumeLevel(session, 980); }, [&] { return session.volumeLevel == 1000; }},
        {"Down stops at silence", win::VK_DOWN, false, [&] { SetVolumeLevel(session, 20); }, [&] { return session.volumeLevel == 0; }},
        {"] speeds up by 0.1", win::VK_OEM_6, false, [&] {}, [&] { return CurrentSpeed(session) == 11; }},
        {"[ slows down by 0.1", win::VK_OEM_4, false, [&] {}, [&] { return CurrentSpeed(session) == 9; }},
        {"[ stops at 0.5x", win::VK_OEM_4, false, [&] { SetSpeed(session, kMinSpeedTenths); },
         [&] { return CurrentSpeed(session) == kMinSpeedTenths; }},
        {"Escape minimises", win::VK_ESCAPE, false, [&] {},
         [&] { return win::IsIconic(session.skin.GetWindowHandle()) != 0; }},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBook();
        // before runs once the book is open, so a state it sets, such as chapter index 2 or volume
        // 980, is not replaced by the opening.
        c.before();
        Key(c.key, c.shift);
        // after is checked at once, with no wait, so the key's effect must be complete by the time
        // the press returns.
        EXPECT_TRUE(c.after());
        // NextCase destroys the window and rebuilds the session; SetUp then runs the fixture's
        // set-up again before the next row opens the book.
        NextCase();
        SetUp();
    }
}

// Ctrl+F and F3 each add one load; a plain F adds none.
TEST_F(PlayerKeysTest, SearchKeysLoadTheSearchWindow) {
    OpenBook();
    Key('F', false, true);
    EXPECT_EQ(searchWindowLoads, 1);
    Key(win::VK_F3);
    EXPECT_EQ(searchWindowLoads, 2);
    // F alone is not a shortcut.
    Key('F');
    EXPECT_EQ(searchWindowLoads, 2);
}

// From 500, two repeated Ups give 600, so volume steps repeat. A repeated Space leaves the pause
// button hidden, so it starts nothing, and a repeated F3 loads no search window.
TEST_F(PlayerKeysTest, AHeldKeyRepeatsOnlyWhatIsMeantToRepeat) {
    OpenBook();
    Key(win::VK_UP, false, false, true);
    Key(win::VK_UP, false, false, true);
    EXPECT_EQ(session.volumeLevel, 600);
    // A held Space does not flicker between play and pause.
    Key(win::VK_SPACE, false, false, true);
    EXPECT_FALSE(PauseShown());
    Key(win::VK_F3, false, false, true);
    EXPECT_EQ(searchWindowLoads, 0);
}

}  // namespace
