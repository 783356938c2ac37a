#include "user_interface.h"

#include <cstdlib>
#include <memory>

namespace support {
namespace {

std::unique_ptr<win::UserInterface>& Instance() {
    static std::unique_ptr<win::UserInterface> userInterface;
    return userInterface;
}

#ifdef _WIN32
// Win32 has one window system; there is nothing to choose.
void ChoosePlatform(Display) {}
char programName[] = "tests";
#else
void ChoosePlatform(Display display) {
    const char* x = std::getenv("DISPLAY");
    if (display == Display::kXServerWhenAvailable && x != nullptr && *x != '\0') {
        // CTest sets offscreen for every test; a test that asks for the X server wins.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); !chosen || !*chosen) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}
char* const programName = program_invocation_name;
#endif

}  // namespace

win::UserInterface& EnsureUserInterface(Display display, const win::ApplicationIdentity& identity) {
    std::unique_ptr<win::UserInterface>& userInterface = Instance();
    if (!userInterface) {
        ChoosePlatform(display);
        static int argc = 1;
        static char* argv[] = {programName, nullptr};
        userInterface = std::make_unique<win::UserInterface>(argc, argv, identity);
    }
    return *userInterface;
}

void CloseUserInterface() {
    Instance().reset();
}

bool HasUserInterface() {
    return Instance() != nullptr;
}

}  // namespace support
