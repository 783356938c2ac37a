#pragma once

// The volume slider: a knob dragged along its track, the wheel over the track, the knob
// or the speaker in steps of 5 %, and the tooltip that says the volume. The input
// handlers hand it their events; each answers whether the event was the slider's.

#include <cstdint>
#include <optional>
#include <string>

#include "player/player_session.h"
#include "skin/skin_types.h"

// The knob's x range and the volume at a knob x: 156 gives 0, 367 gives 1000.
inline constexpr std::int32_t volumeKnobLeft = 156;
inline constexpr std::int32_t volumeKnobRight = 367;
std::int32_t VolumeAtKnobX(std::int32_t x);

// A move with the knob pressed, the cursor at window x: the knob follows within its
// range (less where the press caught it) and the volume with it.
bool OnVolumeKnobDragged(PlayerSession& session, std::int32_t x, ElementId pressed);
// The knob let go: the drag wrote "voice" at every step without waiting; its end has it
// synced once.
bool OnVolumeKnobReleased(PlayerSession& session, ElementId pressed);
// The wheel turned by `delta` (120 a notch), acting only over the track, the knob or the
// speaker; smaller steps of a fine wheel add up to a notch.
bool OnVolumeWheel(PlayerSession& session, std::int32_t delta);
// "音量 61%" over the knob or the track; none over other elements.
std::optional<std::string> VolumeToolTip(const PlayerSession& session, ElementId id);
