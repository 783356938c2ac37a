// support::WaitFor for test programs built without the window system (the Windows
// edition's platform services so far): no messages to dispatch, so it sleeps in short
// slices.
#include <thread>

#include "wait.h"

namespace support {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace support
