#pragma once

// Top-level windows made from window records: the form of a window (its caption and
// size) compiled into the program under the record's name. On Linux a record is a
// designer form of the toolkit's (resources/*.ui) that the build compiles with
// velmorandis_add_window_record; on Windows it is a dialog template among the
// program's resources. User-interface thread only.

#include <functional>

#include "platform/win/window.h"

namespace win {

// A compiled window record. Its generated header declares it, as win::records::<Name>.
struct WindowRecord;

// Called once when a window made from a record is gone, with its old handle.
using WindowGoneProc = std::function<void(HWND)>;

// A new hidden top-level window made from `record`, with the default procedure. Its
// object outlives its handle: DestroyWindow (and the default handling of WM_CLOSE)
// ends the handle at once and leaves the object to the event loop, as a procedure may
// still be running inside it; `onGone` runs when the object itself is gone. nullptr
// without a user interface.
HWND CreateWindowFromRecord(const WindowRecord& record, WindowGoneProc onGone = {});

// Destroys a window made from a record, object and all, within the call: WM_DESTROY
// and WM_NCDESTROY while the handle is still a window, then `onGone`. A window whose
// handle DestroyWindow has already ended, and whose object is still waiting for the
// event loop, is finished the same way. False when nothing of it is left. (Where
// DestroyWindow ends the object with the handle, as on Windows, the two are one call.)
BOOL DestroyRecordWindow(HWND hwnd);

}  // namespace win
