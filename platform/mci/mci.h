#pragma once

// The Media Control Interface's command strings, over GStreamer on Linux and a Media
// Foundation Media Session on Windows.
//
// Two kinds of device:
//  - the stream device: an element that is a file path or an http, https or file
//    address, opened with "open <element> alias <name>", played by GStreamer's
//    playbin (Linux) or a Media Session (Windows). Times are in milliseconds.
//  - the CD-audio device "cdaudio": this machine has no CD drive, so opening it
//    (directly or through a command that names "cdaudio") fails.
// Aliases are process-wide and match in any letter case, as the platform's do.
// Text is code page 936.

#include <chrono>
#include <string_view>

#include "platform/mci/mci_errors.h"

namespace mci {

// Carries out one command. When `returnString` is not null and `returnLength` is not
// 0, the reply is written there, NUL-terminated, and an empty text when the command
// fails or has no reply; a reply that does not fit leaves the buffer empty and gives
// MCIERR_PARAM_OVERFLOW. Returns 0 or an MCI error number. Commands without "wait"
// return once the device has taken them; "play ... wait" returns at the end of the
// stream. "status <alias> error" (this system's own) answers why a stream stopped
// without reaching its end: empty, "unplayable: <reason>" or "lost: <reason>".
int mciSendString(std::string_view command, char* returnString, unsigned returnLength);

// Where the stream device's sound goes.
enum class AudioOutput {
    // The desktop's sound server or audio device when there is one, otherwise the
    // fake sink; decided once, at the first open.
    Automatic,
    // A clock-synchronised sink that discards the sound: the stream still plays in
    // real time, so position and end of stream behave as with a sound card.
    Fake,
};

// Chooses the output for streams opened from now on (tests use the fake sink).
void SetAudioOutput(AudioOutput output);

// How long "open" waits for a network stream to be ready to play; past it the stream
// opens in the mode "not ready" and starts when its data comes. No wait unless changed
// (tests). A local file is always waited for.
void SetOpenWait(std::chrono::milliseconds wait);

}  // namespace mci
