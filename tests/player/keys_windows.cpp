/*
 * Sends a key press and release straight to the window's procedure, first putting Shift and
 * Control into the thread's keyboard state, where GetKeyState reads them, then clearing both.
 */
#include "keys.h"

#include <cstdint>

#include "platform/bridge/windows_api.h"

namespace keys {

void Press(win::HWND window, int virtualKey, bool shift, bool control, bool repeat) {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    const auto hold = [&state](bool shiftDown, bool controlDown) {
        state[VK_SHIFT] = state[VK_LSHIFT] = shiftDown ? 0x80 : 0;
        state[VK_CONTROL] = state[VK_LCONTROL] = controlDown ? 0x80 : 0;
        ::SetKeyboardState(state);
    };
    hold(shift, control);
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    // Repeat count 1 in the low bits, the scan code in bits 16 to 23, and bit 30 (already down)
    // for a held key.
    const std::uint32_t data = 1u | (scan & 0xFF) << 16 | (repeat ? 1u << 30 : 0u);
    win::SendMessage(window, WM_KEYDOWN, static_cast<win::WPARAM>(virtualKey),
                     static_cast<win::LPARAM>(static_cast<std::int32_t>(data)));
    // Key-up always sets bits 30 and 31, previously down and being released.
    win::SendMessage(window, WM_KEYUP, static_cast<win::WPARAM>(virtualKey),
                     static_cast<win::LPARAM>(static_cast<std::int32_t>(data | 3u << 30)));
    hold(false, false);
}

}  // namespace keys
