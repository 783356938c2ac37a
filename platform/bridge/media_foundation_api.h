#pragma once

// The Media Foundation headers, for the Windows backend of platform/mci only. Like
// windows_api.h (which it includes first), never included by a header of platform/
// or above. mmsystem.h brings the platform's MCIERR_* macros: a source includes its
// platform headers (mci_errors.h among them) before this one, and
// platform/mci/windows/mci_constants.cpp checks that the values agree.

#include "windows_api.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mmsystem.h>
