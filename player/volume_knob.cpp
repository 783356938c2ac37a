/*
 * Turns the slider's input into volume changes. A drag moves the knob and takes the volume from
 * the knob's new x. A release flushes the settings the drag wrote. Wheel turns over the
 * speaker-to-track area change the volume by whole notches, and the session keeps any remainder
 * between calls.
 */
#include "player/volume_knob.h"

#include "platform/win/input.h"
#include "player/listening.h"
#include "skin/skin_engine.h"
#include "state/settings.h"

namespace {

// One notch of a mouse wheel.
constexpr std::int32_t kWheelNotch = 120;

}  // namespace

// Linear over the knob's range and truncated toward zero: x 261 gives 105 / 211 * 1000 = 497.6, so
// 497.
std::int32_t VolumeAtKnobX(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<double>(x - volumeKnobLeft) /
                                     (volumeKnobRight - volumeKnobLeft) * 1000);
}

bool OnVolumeKnobDragged(PlayerSession& session, std::int32_t x, ElementId pressed) {
    const std::int32_t knobX = x - session.dragOffsetX;
    // A press on another element, or a knob x past either end, is not taken and leaves the knob
    // where it was.
    if (pressed == 0 || pressed != session.volumeKnob || knobX < volumeKnobLeft ||
        knobX > volumeKnobRight) {
        return false;
    }
    session.skin.SetElementPosition(session.volumeKnob, knobX,
                                    session.skin.GetElementY(session.volumeKnob));
    // The volume is read back from the knob's x after the move, so it matches where the knob was
    // drawn.
    TakeVolume(session, VolumeAtKnobX(session.skin.GetElementX(session.volumeKnob)));
    return true;
}

bool OnVolumeKnobReleased(PlayerSession& session, ElementId pressed) {
    if (pressed == 0 || pressed != session.volumeKnob) return false;
    FlushSettings();
    return true;
}

bool OnVolumeWheel(PlayerSession& session, std::int32_t delta) {
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    const std::int32_t x = cursor.x - session.skin.GetWindowLeft();
    const std::int32_t y = cursor.y - session.skin.GetWindowTop();
    const std::int32_t left = session.skin.GetElementX(session.speakerElement);
    const std::int32_t right = session.skin.GetElementX(session.volumeTrack) +
                               session.skin.GetElementWidth(session.volumeTrack);
    const std::int32_t top = session.skin.GetElementY(session.volumeTrack);
    const std::int32_t bottom = top + session.skin.GetElementHeight(session.volumeTrack);
    if (x < left || x >= right || y < top || y >= bottom) return false;
    session.wheelPending += delta;
    // Division truncates toward zero, so the remainder keeps its sign. Three turns of 40 give one
    // notch, and -130 gives -1 notch with -10 kept.
    const std::int32_t notches = session.wheelPending / kWheelNotch;
    session.wheelPending -= notches * kWheelNotch;
    if (notches != 0) ChangeVolumeBy(session, notches * kVolumeStep);
    return true;
}

std::optional<std::string> VolumeToolTip(const PlayerSession& session, ElementId id) {
    if (id == 0 || (id != session.volumeKnob && id != session.volumeTrack)) return std::nullopt;
    return "音量 " + std::to_string(session.volumeLevel / 10) + "%";
}
