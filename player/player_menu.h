#pragma once

// The player window's menu: a right-click anywhere on the window opens it at the
// cursor. A popup menu of the platform, made afresh each time so that its texts and
// check marks say how things stand. User-interface thread only.

#include <cstdint>

#include "platform/win/menus.h"
#include "player/player_session.h"

// The menu as it would open now; the caller frees it (win::DestroyMenu). Each item
// that has a key shows it after a tab, and does what the key does.
win::HMENU MakePlayerMenu(PlayerSession& session);
// Does what the menu's item with this command id does; nothing for 0 (dismissed).
void DoPlayerMenuCommand(PlayerSession& session, win::UINT command);

// Opens the menu at the screen point and does the chosen item once it closes; a menu
// still open closes first. Returns when the menu has closed.
void ShowPlayerMenu(PlayerSession& session, std::int32_t x, std::int32_t y);

// The engine's right-button handler: window coordinates.
std::int32_t OnPlayerRightButtonUp(PlayerSession& session, std::int32_t x, std::int32_t y);
