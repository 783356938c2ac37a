#include "platform/bus/notifications.h"

// No session bus on Windows: nothing is sent.
namespace bus {

NotifyOutcome Notify(const std::string&, const std::string&, const std::string&) {
    return NotifyOutcome::NoBus;
}

}  // namespace bus
