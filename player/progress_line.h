#pragma once

// The chapter's progress line under the chapter title: a faint track with the part heard
// drawn over it in the accent colour. Hovering shows the time under the cursor in the
// read-out; a click, or a drag let go, seeks there.

#include <cstdint>

#include "player/player_face.h"
#include "player/player_session.h"
#include "skin/skin_types.h"

// The time at window x over the line, for a chapter of `lengthMs`, clamped to the line.
std::int64_t ProgressTimeAtX(std::int32_t x, std::int64_t lengthMs);

// From the player's input handlers: the cursor entering and leaving the line, moving
// (x in window coordinates) and a button let go after a press on the line. Each
// answers whether the event was the line's.
bool OnProgressEnter(PlayerSession& session, ElementId hovered);
bool OnProgressLeave(PlayerSession& session, ElementId left);
bool OnProgressMouseMove(PlayerSession& session, std::int32_t x, ElementId pressed);
bool OnProgressReleased(PlayerSession& session, ElementId pressed);
