#pragma once

// The Media Foundation headers, for the Windows backend of platform/mci only. Like
// windows_api.h (which it includes first), never included by a header of platform/
// or above.

#include "windows_api.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <objidl.h>
