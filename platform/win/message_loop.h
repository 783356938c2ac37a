#pragma once

// The user-interface thread's message loop.

#include <memory>
#include <string>

namespace win {

// How the desktop knows the program. `desktopName` is its desktop entry's name without
// ".desktop": it becomes the class of its windows (WM_CLASS), its application id and
// the name of its icon in the icon theme. Where the theme has no such icon, the
// pictures compiled in as resources under :/icons/hicolor/<n>x<n>/apps/ serve.
struct ApplicationIdentity {
    std::string desktopName;
};

// The window system of the process; made once on the user-interface thread before
// any window, and kept until the program ends.
class UserInterface {
public:
    UserInterface(int& argc, char** argv, const ApplicationIdentity& identity = {});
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
