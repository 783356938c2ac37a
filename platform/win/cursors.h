#pragma once

// Mouse cursors: the standard shapes, cursors made from icon or cursor images, the
// cursor shown now, and the class cursor a window shows over its client area.
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/win/window.h"

namespace win {

using BYTE = std::uint8_t;

struct CursorObject;
using HCURSOR = CursorObject*;
struct InstanceHandle;
using HINSTANCE = InstanceHandle*;

// Standard cursor shapes (resource numbers, passed as LoadCursor's name).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;

// The shared cursor of a standard shape (the same handle on every call; it is never
// destroyed); nullptr for an instance or an unknown shape.
HCURSOR LoadCursor(HINSTANCE instance, int name);

// A cursor from one image of an icon or cursor file: a PNG, or a DIB (header, colours,
// colour pixels, mask) of twice the image's height. As an icon (`icon` true) its hot
// spot is the image's centre; as a cursor the bytes start with the hot spot's x and y
// (16 bits each). Only format version 0x30000. nullptr for anything else.
HCURSOR CreateIconFromResource(const BYTE* bytes, DWORD size, BOOL icon, DWORD version);
// A cursor from a .cur or .ico file (the image nearest 32 pixels wide); nullptr when
// the file cannot be read or holds no usable image.
HCURSOR LoadCursorFromFile(const std::string& path);
// Destroys a cursor made by CreateIconFromResource or LoadCursorFromFile. False for a
// shared cursor or nullptr.
BOOL DestroyCursor(HCURSOR cursor);

// Shows `cursor` at once over the window under the pointer (or the window that has
// the capture); nullptr hides it there. Returns the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The hot spot and the image size of a cursor.
struct ICONINFO {
    BOOL fIcon = 0;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
};
BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info);
SIZE GetCursorImageSize(HCURSOR cursor);

// The class cursor. Every window is of its own class, whose cursor starts as the
// standard arrow; the default handling of WM_SETCURSOR over the client area shows it.
constexpr int GCL_HCURSOR = -12;
std::uintptr_t GetClassLongPtr(HWND hwnd, int index);
// Returns the previous value; 0 for a handle that is not a window or another index.
std::uintptr_t SetClassLongPtr(HWND hwnd, int index, std::uintptr_t value);
// Shows the window's class cursor over it now, as the default handling of
// WM_SETCURSOR does for the client area.
void ShowClassCursor(HWND hwnd);

}  // namespace win
