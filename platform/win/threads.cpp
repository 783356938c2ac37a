/*
 * Runs functions on detached std::threads and returns a heap handle through which callers wait for
 * the end or let go. The handle and the running lambda each hold a shared_ptr to one ThreadState,
 * so whichever is done with it last frees it; CloseHandle deletes only the handle. The thread sets
 * done under the state's mutex and wakes every waiter, and that flag is what WaitForSingleObject
 * blocks on. Thread ids come from a process-wide counter, not from the system.
 */
#include "platform/win/threads.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace win {

namespace {

// Shared by the handle and the running thread, so that either may go first.
struct ThreadState {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread::id id;
};

std::atomic<DWORD> lastThreadId{0};
// 0 means this thread has not asked for its id yet, so the first id handed out is 1.
thread_local DWORD currentThreadId = 0;

}  // namespace

struct ThreadObject {
    std::shared_ptr<ThreadState> state;
};

HANDLE CreateThread(std::function<DWORD(std::intptr_t)> body, std::intptr_t parameter) {
    auto state = std::make_shared<ThreadState>();
    try {
        std::thread thread([state, body = std::move(body), parameter] {
            // Named, so that tools and benches can tell the program's own threads
            // from those of the libraries.
            pthread_setname_np(pthread_self(), "win-thread");
            body(parameter);
            // done is set and notified under the lock, so a waiter that has just seen done as
            // false is already waiting and cannot miss the wake-up.
            std::lock_guard guard(state->lock);
            state->done = true;
            state->ended.notify_all();
        });
        // The id is read before detach, which leaves the std::thread object without one; it is
        // used only to refuse a wait from the thread itself.
        state->id = thread.get_id();
        thread.detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return new ThreadObject{state};
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    if (!handle) return WAIT_FAILED;
    ThreadState& state = *handle->state;
    std::unique_lock guard(state.lock);
    if (!state.done && state.id == std::this_thread::get_id()) return WAIT_FAILED;
    if (milliseconds == INFINITE) {
        state.ended.wait(guard, [&] { return state.done; });
        return WAIT_OBJECT_0;
    }
    const bool done = state.ended.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                           [&] { return state.done; });
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle) return 0;
    delete handle;
    return 1;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD GetCurrentThreadId() {
    if (currentThreadId == 0) currentThreadId = ++lastThreadId;
    return currentThreadId;
}

}  // namespace win
