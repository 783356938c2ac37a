#pragma once

// The Win32 headers, for the Windows backend sources of platform/ and for nothing
// else: no header of platform/ or above includes this, so the Win32 macros never
// reach product code.
//
// A backend source includes its own platform header first, then this one. Win32
// defines function-name macros (SendMessage -> SendMessageW...) that share names
// with the platform's own functions; they are undefined here so that a definition of
// win::SendMessage stays win::SendMessage, and backends call the wide functions by
// their full names (::SendMessageW): every Win32 call that takes text takes UTF-16.
// Constant macros (CP_UTF8, WM_CREATE...) are left alone: the platform's constants
// of the same names are checked against them by static_assert in each backend.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Needing windows.h before them.
#include <knownfolders.h>
#include <shlobj.h>
// The window system's: the common controls (the tooltip), the desktop compositor, the
// multimedia timers and the taskbar.
#include <commctrl.h>
#include <dwmapi.h>
#include <mmsystem.h>
#include <shellapi.h>
// C runtime descriptors over Win32 handles (_open_osfhandle).
#include <fcntl.h>
#include <io.h>

#undef CreateWindowEx
#undef DefWindowProc
#undef CallWindowProc
#undef SendMessage
#undef PostMessage
#undef GetWindowLong
#undef SetWindowLong
#undef GetWindowText
#undef SetWindowText
#undef LoadCursor
#undef LoadCursorFromFile
#undef GetClassLongPtr
#undef SetClassLongPtr
#undef GetVersionEx
#undef GetPrivateProfileString
#undef WritePrivateProfileString
#undef GetProfileString
#undef mciSendString
#undef GetMonitorInfo
