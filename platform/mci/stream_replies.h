#pragma once

// The stream device's replies that depend only on what it knows, not on how it plays:
// the same on every edition, whatever plays the stream.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mci/command_parser.h"

namespace mci {

// What the caller last asked the stream to do.
enum class StreamTarget { Stopped, Playing, Paused };

// The device's state as its replies tell it.
struct StreamFacts {
    StreamTarget target = StreamTarget::Stopped;
    bool prerolled = false;  // ready to play
    bool ended = false;      // played to its end
    bool broken = false;     // an error stopped it
    std::int64_t volume = 0;
    std::int64_t speed = 0;
    std::string_view failure;
};

// "stopped" at the end or once broken off, "not ready" until ready, else the target.
const char* StreamModeText(const StreamFacts& facts);

// The reply to "status <item>", 0 or an MCI error number. The position and length are
// asked for only when the item names them: reading them may ask the player.
int StreamStatusReply(StatusItem item, std::optional<std::int64_t> track, const StreamFacts& facts,
                      const std::function<std::int64_t()>& positionMs,
                      const std::function<std::optional<std::int64_t>()>& lengthMs,
                      std::string& reply);

// 0 for the one time format a stream has (milliseconds), else MCIERR_BAD_TIME_FORMAT.
int StreamTimeFormat(std::string_view format);

}  // namespace mci
