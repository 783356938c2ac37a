#pragma once

// The user-interface thread's message loop.

#include <memory>

namespace win {

// The window system of the process; made once on the user-interface thread before
// any window, and kept until the program ends.
class UserInterface {
public:
    UserInterface(int& argc, char** argv);
    ~UserInterface();
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;

private:
    struct State;
    std::unique_ptr<State> state;
};

// Runs the message loop until PostQuitMessage; returns its exit code at once when
// the quit was posted before the loop started.
int RunMessageLoop();

// Asks the running (or next) message loop to end.
void PostQuitMessage(int exitCode);

}  // namespace win
