#pragma once

// The player window's input handlers: hover feedback on the buttons, the click dispatch
// on release, and dragging the volume knob. The skin engine calls them on the
// user-interface thread; their results are ignored.

#include <cstdint>
#include <string>

#include "player/player_session.h"
#include "player/volume_knob.h"
#include "skin/skin_types.h"

std::int32_t OnButtonEnter(PlayerSession& session, ElementId hovered, ElementId pressed);
std::int32_t OnButtonLeave(PlayerSession& session, ElementId left, ElementId pressed);
std::int32_t OnElementPressed(PlayerSession& session, ElementId pressed);
std::int32_t OnElementReleased(PlayerSession& session, ElementId hovered, ElementId pressed);
// x and y in window coordinates.
std::int32_t OnMouseMovedOverElement(PlayerSession& session, std::int32_t x, std::int32_t y,
                                     ElementId pressed);

// The wheel over the volume track changes the volume in steps of 5 %.
std::int32_t OnWheelTurned(PlayerSession& session, std::int32_t delta, std::int32_t keys);

// The tooltip of a button with its key ("播放 (空格)"), of the volume knob ("音量 61%"),
// or the whole book title when its place cuts it off; empty for other elements. It
// shows once the cursor has rested on the element for win::kToolTipDelay.
std::string ButtonToolTip(PlayerSession& session, ElementId id);

// Registers the mouse handlers with the skin engine, in their order, then the wheel's and
// the keys'.
void RegisterPlayerInputHandlers(PlayerSession& session);
