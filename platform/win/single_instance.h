#pragma once

// One running copy of the program per user: the first copy listens on a local socket
// in the user's runtime folder; a later copy hands over to it and ends.

#include <functional>
#include <string>

namespace win {

// Called on the user-interface thread once the window system exists. When a copy
// that holds `name` is running, asks it to come forward and returns false: this copy
// should end now. Otherwise this process holds `name` from now on (a socket left by a
// copy that crashed is taken over) and `onAnotherStart` runs on the user-interface
// thread each time a later copy starts. A second call in the same process returns true.
bool ClaimSingleInstance(const std::string& name, std::function<void()> onAnotherStart);

// Where the socket of `name` lives: $XDG_RUNTIME_DIR/<name>.socket, or a per-user name
// in the temporary folder when there is no runtime folder.
std::string SingleInstanceSocketPath(const std::string& name);

}  // namespace win
