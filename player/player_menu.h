#pragma once

// The player window's menu: a right-click anywhere on the window opens it at the
// cursor. A real menu of the toolkit, in the system's font, made afresh each time so
// that its texts and check marks say how things stand. User-interface thread only.

#include <cstdint>
#include <memory>

class QMenu;

// The menu as it would open now. Each item that has a key shows it, and does what the
// key does.
std::unique_ptr<QMenu> MakePlayerMenu();

// Opens the menu at the screen point; a menu still open closes first.
void ShowPlayerMenu(std::int32_t x, std::int32_t y);
// The menu on screen; null when none is open.
QMenu* OpenPlayerMenu();

// The engine's right-button handler: window coordinates.
std::int32_t OnPlayerRightButtonUp(std::int32_t x, std::int32_t y);
