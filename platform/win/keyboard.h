#pragma once

// Virtual-key codes, as WM_KEYDOWN and WM_KEYUP carry them in wParam, and the state of
// the modifier keys. User-interface thread only.

#include <cstdint>

namespace win {

constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F3 = 0x72;
constexpr int VK_OEM_4 = 0xDB;  // [
constexpr int VK_OEM_6 = 0xDD;  // ]

// Whether Shift, Control (or Alt, VK_MENU) was held when the input message being handled
// was made: negative while held, 0 otherwise. Other keys give 0.
std::int16_t GetKeyState(int virtualKey);

}  // namespace win
