#pragma once

// The chapter's progress line under the chapter title: a faint track with the part heard
// drawn over it in the accent colour. Hovering shows the time under the cursor in the
// read-out; a click, or a drag let go, seeks there.

#include <cstdint>

#include "player/player_session.h"
#include "skin/skin_types.h"

// Where the line lies in the window: its picture takes the mouse over its whole height,
// the drawn line is 3 pixels in its middle.
inline constexpr std::int32_t kProgressLeft = 157;
inline constexpr std::int32_t kProgressTop = 81;
inline constexpr std::int32_t kProgressWidth = 225;
inline constexpr std::int32_t kProgressHeight = 11;

// Makes the two elements, empty.
void CreateProgressLine(PlayerSession& session);

// Draws the part heard of a chapter of `lengthMs`; nothing while the length is unknown.
void ShowProgress(PlayerSession& session, std::int64_t positionMs, std::int64_t lengthMs);

// The time at window x over the line, for a chapter of `lengthMs`, clamped to the line.
std::int64_t ProgressTimeAtX(std::int32_t x, std::int64_t lengthMs);

// From the player's input handlers: the cursor entering and leaving the line, moving
// (x in window coordinates) and a button let go after a press on the line. Each
// answers whether the event was the line's.
bool OnProgressEnter(PlayerSession& session, ElementId hovered);
bool OnProgressLeave(PlayerSession& session, ElementId left);
bool OnProgressMouseMove(PlayerSession& session, std::int32_t x, ElementId pressed);
bool OnProgressReleased(PlayerSession& session, ElementId pressed);
