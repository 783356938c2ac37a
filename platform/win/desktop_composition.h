#pragma once

// Which system the process runs on, and the desktop compositor's blur behind windows.
// This platform is no version of the original system and its compositor offers no
// blur: programs that ask fall back to their plain look.

#include <cstdint>

#include "platform/win/window.h"

namespace win {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
};
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;  // the 9x family
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// False: there is no version of the original system to report.
BOOL GetVersionEx(OSVERSIONINFO* info);

struct RegionObject;
using HRGN = RegionObject*;
constexpr DWORD DWM_BB_ENABLE = 0x1;
constexpr DWORD DWM_BB_BLURREGION = 0x2;
struct DWM_BLURBEHIND {
    DWORD dwFlags = 0;
    BOOL fEnable = 0;
    HRGN hRgnBlur = nullptr;
    BOOL fTransitionOnMaximized = 0;
};

// Composition with blur is never on here.
HRESULT DwmIsCompositionEnabled(BOOL* enabled);
HRESULT DwmEnableBlurBehindWindow(HWND hwnd, const DWM_BLURBEHIND* blurBehind);

// Rectangular regions, only as far as the blur request needs them.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL DeleteRgn(HRGN region);

}  // namespace win
