#pragma once

// Synthetic mouse messages through the player window's procedure, the cursor placed
// where each message says it is. A moment passes before each, as between a listener's
// actions, so that what changed is drawn: the mouse finds elements where they were
// last drawn.

#include "platform/win/input.h"
#include "platform/win/message_pump.h"
#include "skin/skin_engine.h"

namespace mouse {

inline void Send(SkinEngine& skin, win::HWND window, win::UINT message, int x, int y,
                 win::WPARAM keys) {
    win::DispatchMessagesFor(20);
    win::SetCursorPos(skin.GetWindowLeft() + x, skin.GetWindowTop() + y);
    win::SendMessage(window, message, keys, win::MAKELPARAM(x, y));
}
inline void MoveTo(SkinEngine& skin, win::HWND window, int x, int y, bool buttonDown = false) {
    Send(skin, window, win::WM_MOUSEMOVE, x, y, buttonDown ? win::MK_LBUTTON : 0);
}
inline void Click(SkinEngine& skin, win::HWND window, int x, int y) {
    MoveTo(skin, window, x, y);
    Send(skin, window, win::WM_LBUTTONDOWN, x, y, win::MK_LBUTTON);
    MoveTo(skin, window, x, y, true);
    Send(skin, window, win::WM_LBUTTONUP, x, y, 0);
}
// `notches` of the wheel (negative: towards the listener) with the cursor at x, y.
inline void Wheel(SkinEngine& skin, win::HWND window, int x, int y, int notches) {
    MoveTo(skin, window, x, y);
    win::SetCursorPos(skin.GetWindowLeft() + x, skin.GetWindowTop() + y);
    win::SendMessage(window, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, notches * 120),
                     win::MAKELPARAM(skin.GetWindowLeft() + x, skin.GetWindowTop() + y));
}

// The fade-in is followed by a flip; elements take the mouse only after both.
inline bool OpeningOver(const SkinEngine& skin) {
    return skin.transition.mode == 3 && skin.transitionTimerId == 0;
}

}  // namespace mouse
