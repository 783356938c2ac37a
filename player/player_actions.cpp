/*
 * Turns key presses into player actions and carries them out, using the same action list as the
 * menu. OnPlayerKeyDown reads Shift and Control from the live key state and maps the key through
 * KeyAction. It drops auto-repeated presses for actions that ActionRepeats does not allow, then
 * hands the rest to DoPlayerAction, which calls the playback, listening and skin functions.
 * Quitting normally goes through the close button's window flip, whose completion handler ends the
 * program; when a transition timer is already running, the program ends at once instead.
 */
#include "player/player_actions.h"

#include "platform/win/input.h"
#include "platform/win/keyboard.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/program_exit.h"

namespace {

// Bit 14 of the key message's flags: the key was down before this message (a repeat).
constexpr std::int32_t kKeyWasDown = 1 << 14;
// The kind of flip that FlipWindow is asked for when the window closes.
constexpr std::int32_t closingFlipKind = 2;

// The flip's completion handler: the program ends only after the closing flip has played out.
std::int32_t EndProgramWhenClosed() {
    EndProgram();
    return 0;
}

}  // namespace

// Control is checked first and wins. With Ctrl held, only F and Q give an action and every other
// key gives none, so Ctrl+Left does nothing. Shift changes only Left and Right, turning a skip
// into a chapter move; elsewhere it is ignored, so Shift+Space still toggles play and pause.
std::optional<PlayerAction> KeyAction(std::int32_t key, bool shift, bool control) {
    if (control) {
        if (key == 'F') return PlayerAction::SearchWindow;
        if (key == 'Q') return PlayerAction::Quit;
        return std::nullopt;
    }
    switch (key) {
        case win::VK_SPACE:
            return PlayerAction::PlayPause;
        case win::VK_LEFT:
            return shift ? PlayerAction::PreviousChapter : PlayerAction::SkipBack;
        case win::VK_RIGHT:
            return shift ? PlayerAction::NextChapter : PlayerAction::SkipForward;
        case win::VK_PRIOR:
            return PlayerAction::PreviousChapter;
        case win::VK_NEXT:
            return PlayerAction::NextChapter;
        case win::VK_UP:
            return PlayerAction::VolumeUp;
        case win::VK_DOWN:
            return PlayerAction::VolumeDown;
        // These are the OEM keys that ShortcutText shows as "[" and "]"; they lower and raise the
        // speed.
        case win::VK_OEM_4:
            return PlayerAction::SpeedDown;
        case win::VK_OEM_6:
            return PlayerAction::SpeedUp;
        case win::VK_F3:
            return PlayerAction::SearchWindow;
        case win::VK_ESCAPE:
            return PlayerAction::Minimise;
        default:
            return std::nullopt;
    }
}

// Only the steps that move by a fixed amount repeat. A held key on play/pause, a chapter move or a
// window action would otherwise fire once per auto-repeat message.
bool ActionRepeats(PlayerAction action) {
    switch (action) {
        case PlayerAction::SkipBack:
        case PlayerAction::SkipForward:
        case PlayerAction::VolumeUp:
        case PlayerAction::VolumeDown:
        case PlayerAction::SpeedDown:
        case PlayerAction::SpeedUp:
            return true;
        default:
            return false;
    }
}

// Only the plain key of each action is shown, not the Shift+Left/Right alternatives. A value
// outside the enum falls through to the empty string.
std::string ShortcutText(PlayerAction action) {
    switch (action) {
        case PlayerAction::PlayPause:
            return "Space";
        case PlayerAction::PreviousChapter:
            return "PgUp";
        case PlayerAction::NextChapter:
            return "PgDown";
        case PlayerAction::SkipBack:
            return "Left";
        case PlayerAction::SkipForward:
            return "Right";
        case PlayerAction::VolumeUp:
            return "Up";
        case PlayerAction::VolumeDown:
            return "Down";
        case PlayerAction::SpeedDown:
            return "[";
        case PlayerAction::SpeedUp:
            return "]";
        case PlayerAction::SearchWindow:
            return "Ctrl+F";
        case PlayerAction::Minimise:
            return "Esc";
        case PlayerAction::Quit:
            return "Ctrl+Q";
    }
    return {};
}

// Volume moves by kVolumeStep either way, and speed by one step either way. The search window
// opens only when its loader has been set.
void DoPlayerAction(PlayerSession& session, PlayerAction action) {
    switch (action) {
        case PlayerAction::PlayPause:
            TogglePlayPause(session);
            break;
        case PlayerAction::PreviousChapter:
            PreviousChapter(session);
            break;
        case PlayerAction::NextChapter:
            NextChapter(session);
            break;
        case PlayerAction::SkipBack:
            SkipBack(session);
            break;
        case PlayerAction::SkipForward:
            SkipForward(session);
            break;
        case PlayerAction::VolumeUp:
            ChangeVolumeBy(session, kVolumeStep);
            break;
        case PlayerAction::VolumeDown:
            ChangeVolumeBy(session, -kVolumeStep);
            break;
        case PlayerAction::SpeedDown:
            ChangeSpeedBy(session, -1);
            break;
        case PlayerAction::SpeedUp:
            ChangeSpeedBy(session, 1);
            break;
        case PlayerAction::SearchWindow:
            if (session.loadSearchWindow) session.loadSearchWindow();
            break;
        case PlayerAction::Minimise:
            session.skin.ShowWindowCommand(win::SW_SHOWMINIMIZED);
            break;
        case PlayerAction::Quit:
            Quit(session);
            break;
    }
}

// The sleep-timer notice listener runs for every key, mapped or not, before the key is looked up.
// A negative GetKeyState means the modifier is down at this moment. Every key is answered with 0,
// whether or not it did anything.
std::int32_t OnPlayerKeyDown(PlayerSession& session, std::int32_t virtualKey, std::int32_t flags) {
    SleepTimerNoticeListener(session);
    const bool shift = win::GetKeyState(win::VK_SHIFT) < 0;
    const bool control = win::GetKeyState(win::VK_CONTROL) < 0;
    const std::optional<PlayerAction> action = KeyAction(virtualKey, shift, control);
    if (!action) return 0;
    // Holding Space sends repeated messages with bit 14 set: the first press toggles, and the
    // repeats are dropped. Holding Right keeps skipping forward.
    if ((flags & kKeyWasDown) != 0 && !ActionRepeats(*action)) return 0;
    DoPlayerAction(session, *action);
    return 0;
}

void ClosePressed(PlayerSession& session) {
    // No second handler is given; only the completion ends the program.
    session.skin.FlipWindow(EndProgramWhenClosed, EventHandler(), closingFlipKind);
}

void Quit(PlayerSession& session) {
    // A non-zero transition timer means another transition holds the window, so a flip started now
    // would have nothing to wait on.
    if (session.skin.transitionTimerId != 0) {
        EndProgram();
        return;
    }
    ClosePressed(session);
}
