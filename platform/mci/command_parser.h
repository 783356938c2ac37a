#pragma once

// Reading an MCI command string: a verb, a device (an alias, a device type or, for
// "open", an element such as a file name or an address) and the verb's keywords.
// Keywords match in any letter case; a device written in double quotes is one name
// whatever spaces or keywords it holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mci {

enum class Verb { Open, Close, Play, Pause, Resume, Stop, Seek, Status, Set, SetAudio };

// Error is this system's own item: why a stream stopped when it did not reach its end.
enum class StatusItem {
    Position,
    Length,
    Mode,
    Volume,
    MediaPresent,
    NumberOfTracks,
    Ready,
    Error,
    Speed
};

enum class SeekTarget { Start, End, Position };

enum class DoorState { Open, Closed };

struct Command {
    Verb verb = Verb::Open;
    std::string device;
    bool deviceQuoted = false;
    bool wait = false;

    std::string alias;                  // open: the "alias" keyword's name, empty when none
    std::optional<std::int64_t> from;   // play: the "from" position
    SeekTarget seekTarget = SeekTarget::Start;
    std::int64_t seekPosition = 0;      // seek: the "to" position
    StatusItem statusItem = StatusItem::Mode;
    std::optional<std::int64_t> track;  // status: "length track N"
    std::string timeFormat;             // set: "time format X", empty when not given
    std::optional<DoorState> door;      // set: "door open" or "door closed"
    std::optional<std::int64_t> speed;  // set: "speed N", thousandths of the normal rate
    std::int64_t volume = 0;            // setaudio: "volume to N"
};

// Reads `text` into `command`; returns 0 or the MCI error number of the first fault
// (an unknown verb, a missing device, an unknown keyword, a bad number...).
int ParseCommand(std::string_view text, Command& command);

}  // namespace mci
