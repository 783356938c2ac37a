#pragma once

// Threads as handles: created running, waited for, closed.

#include <cstdint>
#include <functional>

#include "platform/win/window.h"

namespace win {

struct ThreadObject;
using HANDLE = ThreadObject*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Starts `body(parameter)` on a new thread; nullptr when no thread could be made.
HANDLE CreateThread(std::function<DWORD(std::intptr_t)> body, std::intptr_t parameter);
// WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT after `milliseconds`;
// WAIT_FAILED for nullptr. Waiting for a handle from its own thread fails at once
// instead of waiting for ever.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Frees the handle; the thread, if still running, goes on and frees itself at its end.
BOOL CloseHandle(HANDLE handle);
void Sleep(DWORD milliseconds);
DWORD GetCurrentThreadId();

}  // namespace win
