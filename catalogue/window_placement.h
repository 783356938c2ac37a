#pragma once

// Where the search window opens: beside the player, on the side with room for it,
// and inside the work area whatever the screen's size and scale. Rectangles are in
// the toolkit's device-independent pixels, as the screen's work area reports them.

#include "platform/win/window.h"

// The thickness of a window's frame on each side.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The window's frame as a window manager typically draws it (title bar and borders):
// the room kept for it at the area's edges, since a window not yet shown cannot
// measure its own.
inline constexpr FrameMargins kAssumedWindowFrame{4, 30, 4, 4};

// Between the player and the search window beside it.
inline constexpr int kBesideGap = 8;

// Where a window that has none yet goes when there is no player to go beside.
inline constexpr win::POINT kPlaceWithoutPlayer{50, 50};

// The window's client rectangle: `wanted` shrunk to fit `area` with `frame` around
// it (never below `minimum`, even on a smaller area); its frame beside `player` with a
// gap, to the right when there is room there, else to the left when there is room
// there, else on the side with more room and then moved inside `area`; top edges
// level, moved inside `area`. A `player` of no size (all zero) puts the frame at
// kPlaceWithoutPlayer within `area`.
win::RECT PlaceBesidePlayer(const win::RECT& player, win::SIZE wanted, win::SIZE minimum,
                            const win::RECT& area, const FrameMargins& frame);
