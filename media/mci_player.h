#pragma once

// MciPlayer drives one sound device through MCI command strings: an MP3 stream under
// the alias "MM" or a CD-audio drive under the alias "cd", chosen by `deviceType`.
// Failures are not reported: they are the MCI error numbers kept in `lastResult`.
// Used from the user-interface thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "media/stream_state.h"

// Sends one command string, writing the reply into `reply` (at most `size` bytes with
// its NUL); returns 0 or an MCI error number. mci::mciSendString is the real one.
using MciCommandSender = std::function<int(const std::string& command, char* reply, unsigned size)>;

class MciPlayer {
public:
    // Sends through mci::mciSendString unless given another sender.
    explicit MciPlayer(MciCommandSender sender = {});

    // The operations, in the order of the class's operation table. The destructor
    // frees `deviceType` only: an open device stays open. Copying copies the fields.
    ~MciPlayer() = default;
    MciPlayer(const MciPlayer&) = default;
    MciPlayer& operator=(const MciPlayer&) = default;
    void SetDeviceType(const std::string& type);
    int SetDoor(int open);
    int Prepare(const std::string& timeFormat);
    std::string GetPositionText();
    int Play(const std::string& fileName);
    int Stop(int close);
    void PlayFrom(int offset, int absolute);
    int SeekTrack(int offset, int play);
    std::string GetMode();
    std::string GetVolumeText();
    void SetVolume(const std::string& level);
    std::string GetMediaPresent();
    std::string GetTrackCount();
    std::string GetLengthText();
    std::string GetTrackLengthText();
    int GetCurrentTrack();

    // Additions of this system, MP3 kind only (the others send nothing and answer
    // empty or with `lastResult` unchanged):
    // Opens `fileName` and plays it from `fromMs` milliseconds, once the stream is
    // ready; the open does not wait for the network.
    int PlayAt(const std::string& fileName, std::int64_t fromMs);
    // Why the stream stopped short of its end: empty while it is fine or has ended,
    // "unplayable: ..." when it can never play, "lost: ..." when a retry may help.
    std::string GetErrorText();
    // Position and length in milliseconds (0 when unknown).
    std::int64_t GetPositionMs();
    std::int64_t GetLengthMs();
    // Moves the open stream to `positionMs`: playing on from there when `play`,
    // otherwise left paused there.
    int SeekTo(std::int64_t positionMs, bool play);
    // The playing rate in thousandths of the normal one (500 to 3000), pitch kept; it
    // stays with the open stream, so it is given again after each open.
    int SetSpeed(std::int32_t speed);

    // The typed face of the operations above, for the code that drives playback.
    // Pause: the stream stays open where it stands (the CD drive stops); Stop(0).
    int Pause();
    // Close: stopped and closed, nothing open after it; Stop(1).
    int Close();
    // What the device is doing; NotOpen when no device kind is chosen.
    StreamMode Mode();
    // Why the stream stopped short of its end; none while it is fine or has ended.
    std::optional<StreamFailure> Failure();

    // The result of the last command whose result is recorded: 0 or an MCI error number.
    std::int32_t lastResult = 0;
    // "mp3"/"MP3" selects the MP3 stream, "cd"/"CD" the CD-audio drive; anything else
    // neither, and the operations then send nothing.
    std::string deviceType;
    // CD: the track of the last position query; MP3: the number formed by the first
    // two characters of the last position text.
    std::int32_t track = 0;

private:
    bool IsMp3() const;
    bool IsCd() const;
    int Send(const std::string& command);
    int Record(const std::string& command);
    std::string Query(const std::string& command);

    MciCommandSender sender;
};

// Milliseconds as minutes:seconds:hundredths, each part at least two digits
// (61,234 gives "01:01:23", 6,000,000 gives "100:00:00").
std::string CentisecondText(std::int64_t milliseconds);
