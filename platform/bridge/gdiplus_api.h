#pragma once

// GDI+ (its flat API, Gdiplus::DllExports) and the COM streams it reads from, for the
// Windows drawing backend of platform/gfx only. Included after the backend's own
// platform headers, as windows_api.h is.

#include "platform/bridge/windows_api.h"

// GDI+ needs the COM interfaces that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <gdiplus.h>
// SHCreateMemStream: a stream over bytes in memory.
#include <shlwapi.h>
