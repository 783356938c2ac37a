#include "platform/mci/mci.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/mci/command_parser.h"
#include "platform/mci/stream_device.h"
#include "platform/text/ansi_text.h"

namespace mci {

namespace {

// The CD-audio device's type name. There is no CD drive on this system, so the
// device never opens; this is the error its driver gives.
constexpr std::string_view kCdAudio = "cdaudio";
constexpr int kNoCdDrive = MCIERR_CANNOT_LOAD_DRIVER;

// How long opening a local file may take to be ready.
constexpr std::chrono::milliseconds kFileOpenWait{10000};

struct OpenDevice {
    std::string alias;
    std::unique_ptr<StreamDevice> stream;
};

// The open devices of the process. Never destroyed: like the platform's, a device
// still open when the program ends is released with the process.
struct DeviceTable {
    std::mutex lock;  // guards the fields below; held for a whole command
    std::vector<OpenDevice> devices;
    AudioOutput output = AudioOutput::Automatic;
    // For network streams, none: "open" returns at once and the stream reads "not
    // ready" until it is, so a slow or silent server never holds up the caller.
    std::chrono::milliseconds openWait{0};
};

DeviceTable& Table() {
    static DeviceTable* table = new DeviceTable;
    return *table;
}

std::vector<OpenDevice>::iterator FindDevice(DeviceTable& table, std::string_view alias) {
    auto it = table.devices.begin();
    while (it != table.devices.end() && !text::EqualsIgnoreCaseAnsi(it->alias, alias)) ++it;
    return it;
}

// An element is a file or an address; a single word without "/" or "." can only be a
// device type, and the CD-audio device is the only type this system has.
bool IsElement(std::string_view device) {
    return device.find_first_of("/.") != std::string_view::npos;
}

int Open(DeviceTable& table, const Command& command) {
    const std::string& alias = command.alias.empty() ? command.device : command.alias;
    if (FindDevice(table, alias) != table.devices.end()) {
        return command.alias.empty() ? MCIERR_DEVICE_OPEN : MCIERR_DUPLICATE_ALIAS;
    }
    if (!command.deviceQuoted && text::EqualsIgnoreCaseAnsi(command.device, kCdAudio))
        return kNoCdDrive;
    if (!IsElement(command.device)) return MCIERR_INVALID_DEVICE_NAME;
    std::string uri;
    if (int error = StreamUriForElement(command.device, uri)) return error;
    if (!StreamDevicesReady()) return MCIERR_CANNOT_LOAD_DRIVER;
    // A file is ready as soon as it is read; only a network stream can keep the caller
    // waiting, and it does not.
    const bool network = !uri.starts_with("file:");
    std::unique_ptr<StreamDevice> stream;
    if (int error = StreamDevice::Open(uri, table.output, network ? table.openWait : kFileOpenWait,
                                       stream)) {
        return error;
    }
    table.devices.push_back({alias, std::move(stream)});
    return 0;
}

int Set(StreamDevice& device, const Command& command) {
    if (command.door) return MCIERR_UNSUPPORTED_FUNCTION;
    if (!command.timeFormat.empty()) {
        if (int error = device.SetTimeFormat(command.timeFormat)) return error;
    }
    if (command.speed) return device.SetSpeed(*command.speed);
    return 0;
}

int Execute(DeviceTable& table, const Command& command, std::string& reply) {
    if (command.verb == Verb::Open) return Open(table, command);
    if (command.verb == Verb::Close && !command.deviceQuoted &&
        text::EqualsIgnoreCaseAnsi(command.device, "all")) {
        table.devices.clear();
        return 0;
    }
    auto it = FindDevice(table, command.device);
    if (it == table.devices.end()) {
        // Naming the device type opens it on the fly, which fails without a drive.
        if (text::EqualsIgnoreCaseAnsi(command.device, kCdAudio)) return kNoCdDrive;
        return MCIERR_INVALID_DEVICE_NAME;
    }
    StreamDevice& device = *it->stream;
    switch (command.verb) {
        case Verb::Close: table.devices.erase(it); return 0;
        case Verb::Play: return device.Play(command.from, command.wait);
        case Verb::Pause: return device.Pause();
        case Verb::Resume: return device.Resume();
        case Verb::Stop: return device.Stop();
        case Verb::Seek: return device.Seek(command.seekTarget, command.seekPosition);
        case Verb::Status: return device.Status(command.statusItem, command.track, reply);
        case Verb::Set: return Set(device, command);
        case Verb::SetAudio: return device.SetVolume(command.volume);
        case Verb::Open: break;
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
}

}  // namespace

int mciSendString(std::string_view text, char* returnString, unsigned returnLength) {
    bool hasBuffer = returnString && returnLength > 0;
    if (hasBuffer) returnString[0] = '\0';

    Command command;
    std::string reply;
    int error = ParseCommand(text, command);
    if (error == 0) {
        DeviceTable& table = Table();
        std::lock_guard guard(table.lock);
        error = Execute(table, command, reply);
    }
    if (error != 0 || !hasBuffer) return error;
    if (reply.size() + 1 > returnLength) return MCIERR_PARAM_OVERFLOW;
    std::memcpy(returnString, reply.data(), reply.size());
    returnString[reply.size()] = '\0';
    return 0;
}

void SetAudioOutput(AudioOutput output) {
    DeviceTable& table = Table();
    std::lock_guard guard(table.lock);
    table.output = output;
}

void SetOpenWait(std::chrono::milliseconds wait) {
    DeviceTable& table = Table();
    std::lock_guard guard(table.lock);
    table.openWait = wait;
}

}  // namespace mci
