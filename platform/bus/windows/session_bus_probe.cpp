#include "platform/bus/session_bus_probe.h"

// No session bus on Windows: none is named and none answers.
namespace bus {

std::string SessionBusAddress() { return {}; }

BusProbe ProbeBus(const std::string&, std::chrono::milliseconds) { return BusProbe::Silent; }

}  // namespace bus
