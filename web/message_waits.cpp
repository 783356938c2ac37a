#include "web/message_waits.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/win/message_pump.h"

namespace web {
namespace {

// Milliseconds per unit; a missing amount in milliseconds is 0 of this.
constexpr double kOmittedAmountMultiplier = 18'000'000;
// Due times count 100-nanosecond ticks.
constexpr double kTicksPerMillisecond = 10'000;

double Multiplier(int unit) {
    switch (unit) {
        case kMilliseconds:
            return 1;
        case kSeconds:
            return 1'000;
        case kMinutes:
            return 60'000;
        case kHours:
            return 3'600'000;
        default:
            return unit;
    }
}

}  // namespace

void PumpPendingInput() {
    win::DispatchPendingMessages();
}

bool WaitWhilePumping(std::optional<double> amount, int unit) {
    double multiplier = Multiplier(unit);
    if (!amount && unit == kMilliseconds) multiplier = kOmittedAmountMultiplier;
    // A due time of 0 or later than now in absolute terms has already passed; only
    // a negative (relative) one waits.
    const double dueTicks = std::trunc(amount.value_or(0) * multiplier * -kTicksPerMillisecond);
    if (!(dueTicks < 0)) return true;
    const double milliseconds = std::ceil(-dueTicks / kTicksPerMillisecond);
    const int capped = milliseconds >= std::numeric_limits<int>::max()
                           ? std::numeric_limits<int>::max()
                           : static_cast<int>(milliseconds);
    win::DispatchMessagesFor(capped);
    return true;
}

}  // namespace web
