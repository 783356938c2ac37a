#pragma once

// What a listener can ask of the player window from the keyboard and its menu. Keys and
// menu items name the same actions, so a key does exactly what its menu item does and
// the menu shows the key. User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "player/player_session.h"

enum class PlayerAction {
    PlayPause,
    PreviousChapter,
    NextChapter,
    SkipBack,
    SkipForward,
    VolumeUp,
    VolumeDown,
    SpeedDown,
    SpeedUp,
    SearchWindow,
    Minimise,
    Quit,
};

// The action of a virtual key with the modifiers held; none for other keys.
std::optional<PlayerAction> KeyAction(std::int32_t virtualKey, bool shift, bool control);

// Whether holding the key down repeats the action (moving, volume, speed) rather than
// acting once (play/pause, chapters, windows).
bool ActionRepeats(PlayerAction action);

// The key as a menu shows it: "Space", "Ctrl+F"; empty for none.
std::string ShortcutText(PlayerAction action);

// The close button's action: the window flips away, then the program ends.
void ClosePressed(PlayerSession& session);
// Quitting from a key, the menu or the desktop: the close button's flip; while another
// transition holds the window (the opening one), at once, for there is no flip to
// wait for and a quit is not ignored.
void Quit(PlayerSession& session);

// Does the action, as the skin's buttons and the knob would.
void DoPlayerAction(PlayerSession& session, PlayerAction action);

// The engine's key handler: the key's action, when the player window has the focus.
// `flags` is the key message's lParam >> 16 (bit 14: the key was already down).
std::int32_t OnPlayerKeyDown(PlayerSession& session, std::int32_t virtualKey, std::int32_t flags);
