#pragma once

// Where the search window opens: beside the player, on the side with room for it,
// and inside the work area whatever the screen's size and scale. Rectangles are in
// the toolkit's device-independent pixels, as the screen's work area reports them.

#include <QMargins>
#include <QRect>
#include <QSize>

// The window's frame as a window manager typically draws it (title bar and borders):
// the room kept for it at the area's edges, since a window not yet shown cannot
// measure its own.
inline constexpr QMargins kAssumedWindowFrame{4, 30, 4, 4};

// Between the player and the search window beside it.
inline constexpr int kBesideGap = 8;

// Where a window that has none yet goes when there is no player to go beside.
inline constexpr QPoint kPlaceWithoutPlayer{50, 50};

// The window's client rectangle: `wanted` shrunk to fit `area` with `frame` around
// it (never below `minimum`, even on a smaller area); its frame beside `player` with a
// gap, to the right when there is room there, else to the left when there is room
// there, else on the side with more room and then moved inside `area`; top edges
// level, moved inside `area`. A null `player` puts the frame at kPlaceWithoutPlayer
// within `area`.
QRect PlaceBesidePlayer(const QRect& player, QSize wanted, QSize minimum, const QRect& area,
                        const QMargins& frame);
