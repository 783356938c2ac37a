#pragma once

// The player's buttons as one table: each with its element, its place and picture, its
// tooltip with the key that does the same, whether it darkens while pressed, and what
// it does. The input handlers find a control by its element id, in place of comparing
// ids one by one; the window's creation makes them in the table's order.

#include <cstdint>
#include <span>
#include <string_view>

#include "player/player_face.h"
#include "player/player_session.h"
#include "skin/skin_types.h"

struct PlayerControl {
    ElementId PlayerSession::*id = nullptr;
    FacePicture face;
    // The tooltip, with the key so that the keyboard is found.
    std::string_view toolTip;
    // Darkens while pressed and acts where the release ends: the playback buttons and
    // search. The window's own buttons (close, minimise) act where the press went down.
    bool pressable = false;
    void (*action)(PlayerSession& session) = nullptr;
};

// Every control, in the order the window makes them (their element ids follow from it).
// Each fades while the cursor is on it.
std::span<const PlayerControl> PlayerControls();

// The control whose element is `id`; none for 0 and for other elements.
const PlayerControl* FindControl(const PlayerSession& session, ElementId id);
