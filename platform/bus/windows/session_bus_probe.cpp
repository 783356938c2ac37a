// Windows has no session bus: nothing is named and nothing answers, so whatever asks
// goes on without one at once.

#include "platform/bus/session_bus_probe.h"

namespace bus {

std::string SessionBusAddress() {
    return {};
}

BusProbe ProbeBus(const std::string&, std::chrono::milliseconds) {
    return BusProbe::Silent;
}

}  // namespace bus
