#pragma once

// Where the player window stands: moved by dragging the skin's background, stored in
// the settings ("left", "top") once it comes to rest, and put back there at the next
// start when it still fits the work area; kept above other windows when the setting
// "topmost" is "1". User-interface thread only.

#include <cstdint>
#include <optional>

#include "platform/win/window.h"
#include "player/player_session.h"

// A press on the background (no element under it): the window system moves the
// window while the button stays down, or the platform's own move where there is none.
void StartWindowMove(PlayerSession& session);

// The stored position, when both keys hold a whole number (a leading "-" allowed).
std::optional<win::POINT> StoredWindowPosition();

// Whether a 420 x 160 window at `place` lies wholly inside the work area.
bool FitsWorkArea(const win::POINT& place);

// Right after the engine has attached the window: moves it to the stored position when
// that fits the work area, keeps it on top when asked to, and starts following the
// window's moves.
void PlaceWindowFromSettings(PlayerSession& session);

// Keeps the window above the others, or lets it go back among them, and remembers the
// choice in "topmost" for the next start.
void SetAlwaysOnTop(PlayerSession& session, bool onTop);
bool AlwaysOnTop(PlayerSession& session);

// How long the window must rest before its position is written, in milliseconds: a drag
// moves it many times, and only where it ends is worth keeping.
inline constexpr std::uint32_t windowRestDelay = 250;
