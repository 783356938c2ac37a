/*
 * Turns the operations into MCI command strings for the device kind in deviceType, with CD
 * commands on the alias "cd" and MP3 commands on "MM", and passes them to the sender. Record keeps
 * a command's result in lastResult for the caller, while Query lends a space-filled buffer and
 * returns the reply up to its first NUL. Positions move between milliseconds, hundredths and the
 * CD's position text, and track carries the last position read into SeekTrack and
 * GetTrackLengthText.
 */
#include "media/mci_player.h"

#include <utility>

#include "platform/mci/mci.h"
#include "platform/text/ansi_text.h"

namespace {

// A reply buffer is 129 spaces lent to the device as 128 bytes; an operation that sends
// nothing answers with the untouched buffer.
constexpr std::size_t kReplyBufferLength = 129;
// An untouched buffer holds no NUL, so Query then returns all 129 spaces.
constexpr unsigned kReplyBufferSize = 128;

std::string EmptyReply() { return std::string(kReplyBufferLength, ' '); }

// Rounds toward negative infinity, unlike "/": -7 / 2 gives q = -3 with remainder -1 and differing
// signs, so the result is -4.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A number as at least two digits.
std::string TwoDigits(std::int64_t value) {
    std::string digits = std::to_string(value);
    return digits.size() == 1 ? "0" + digits : digits;
}

// minutes:seconds:hundredths of a count of hundredths.
std::string HundredthsText(std::int64_t hundredths) {
    // 6123 hundredths gives 1 minute with rest 123, so "01:01:23"; -150 gives minutes -1 and rest
    // 5850, so "-1:58:50", since "-1" already has two characters.
    std::int64_t minutes = FloorDiv(hundredths, 6000);
    std::int64_t rest = hundredths - minutes * 6000;
    return TwoDigits(minutes) + ":" + TwoDigits(rest / 100) + ":" + TwoDigits(rest % 100);
}

// `count` characters of `text` starting `fromEnd` characters before its end; as many
// as there are when the text is shorter.
std::string_view TailPart(std::string_view text, std::size_t fromEnd, std::size_t count) {
    // When the text is too short, the missing leading characters eat into count: "2:03" with
    // fromEnd 5 and count 2 misses one character and gives "2".
    if (fromEnd > text.size()) {
        std::size_t missing = fromEnd - text.size();
        return missing >= count ? std::string_view() : text.substr(0, count - missing);
    }
    return text.substr(text.size() - fromEnd, count);
}

int LeadingTwo(std::string_view text) { return text::LeadingInteger(text.substr(0, 2)); }

}  // namespace

std::string CentisecondText(std::int64_t milliseconds) {
    return HundredthsText(FloorDiv(milliseconds, 10));
}

MciPlayer::MciPlayer(MciCommandSender sender) : sender(std::move(sender)) {
    // An empty sender, including the default argument, is replaced here, so Send and Query have
    // one to call.
    if (!this->sender) {
        this->sender = [](const std::string& command, char* reply, unsigned size) {
            return mci::mciSendString(command, reply, size);
        };
    }
}

bool MciPlayer::IsMp3() const { return deviceType == "mp3" || deviceType == "MP3"; }

bool MciPlayer::IsCd() const { return deviceType == "cd" || deviceType == "CD"; }

// Passes no reply buffer and does not keep the result in lastResult; SetVolume sends this way, so
// its failures leave lastResult as it was.
int MciPlayer::Send(const std::string& command) { return sender(command, nullptr, 0); }

int MciPlayer::Record(const std::string& command) {
    lastResult = Send(command);
    return lastResult;
}

// The sender's result is dropped and lastResult is left alone; the reply is cut at its first NUL.
std::string MciPlayer::Query(const std::string& command) {
    std::string buffer = EmptyReply();
    sender(command, buffer.data(), kReplyBufferSize);
    return buffer.substr(0, buffer.find('\0'));
}

void MciPlayer::SetDeviceType(const std::string& type) { deviceType = type; }

int MciPlayer::SetDoor(int open) {
    return Record(open == 1 ? "set CDAudio door open" : "set CDAudio door closed");
}

// The CD and MP3 checks are independent; when none of the three commands runs, the result of an
// earlier recorded command is returned.
int MciPlayer::Prepare(const std::string& timeFormat) {
    if (IsCd()) Record("open cdaudio alias cd wait");
    if (IsMp3()) Record("open mp3file Alias sonido");
    if (timeFormat == "毫秒") Record("set cd time format tmsf wait");
    return lastResult;
}

std::string MciPlayer::GetPositionText() {
    std::string result = EmptyReply();
    if (IsCd()) result = Query("status cd position");
    // The MP3 reply in milliseconds becomes minutes:seconds:hundredths, so the track set below
    // comes from the minutes part.
    if (IsMp3()) result = CentisecondText(text::LeadingInteger(Query("status MM position")));
    track = LeadingTwo(result);
    return result;
}

int MciPlayer::Play(const std::string& fileName) {
    if (IsCd()) Record("play cd");
    if (IsMp3()) {
        // The address is one quoted name, so that spaces or words such as "wait" inside
        // it cannot change the command; an address holding a quote cannot be written
        // that way and is not opened.
        if (fileName.find('"') == std::string::npos) {
            Record("Open \"" + fileName + "\" Alias MM");
        } else {
            lastResult = mci::MCIERR_FILE_NOT_FOUND;
        }
        Record("play MM");
    }
    return lastResult;
}

int MciPlayer::PlayAt(const std::string& fileName, std::int64_t fromMs) {
    if (!IsMp3()) return lastResult;
    if (fileName.find('"') != std::string::npos) {
        lastResult = mci::MCIERR_FILE_NOT_FOUND;
        return lastResult;
    }
    // A failed open returns its error without trying to play.
    if (Record("Open \"" + fileName + "\" Alias MM") != 0) return lastResult;
    return Record("play MM from " + std::to_string(fromMs < 0 ? 0 : fromMs));
}

std::string MciPlayer::GetErrorText() {
    return IsMp3() ? Query("status MM error") : std::string();
}

std::int64_t MciPlayer::GetPositionMs() {
    return IsMp3() ? text::LeadingInteger(Query("status MM position")) : 0;
}

std::int64_t MciPlayer::GetLengthMs() {
    return IsMp3() ? text::LeadingInteger(Query("status MM length")) : 0;
}

int MciPlayer::SeekTo(std::int64_t positionMs, bool play) {
    if (!IsMp3()) return lastResult;
    const std::string to = std::to_string(positionMs < 0 ? 0 : positionMs);
    if (play) return Record("play MM from " + to);
    // A seek leaves the device stopped; paused, it reads as paused and resumes there.
    if (Record("seek MM to " + to) != 0) return lastResult;
    return Record("Pause MM");
}

int MciPlayer::SetSpeed(std::int32_t speed) {
    if (!IsMp3()) return lastResult;
    return Record("set MM speed " + std::to_string(speed));
}

int MciPlayer::Stop(int close) {
    return close == 1 ? Close() : Pause();
}

int MciPlayer::Pause() {
    if (IsCd()) Record("stop cd wait");
    if (IsMp3()) Record("Pause MM");
    return lastResult;
}

int MciPlayer::Close() {
    if (IsCd()) {
        Record("stop cd wait");
        Record("close cd");
    }
    if (IsMp3()) {
        Record("Stop MM");
        Record("close MM");
    }
    return lastResult;
}

StreamMode MciPlayer::Mode() {
    // Without a device kind the reply is the untouched buffer, not a mode.
    if (!IsMp3() && !IsCd()) return StreamMode::NotOpen;
    return StreamModeFromText(GetMode());
}

std::optional<StreamFailure> MciPlayer::Failure() {
    return StreamFailureFromReason(GetErrorText());
}

void MciPlayer::PlayFrom(int offset, int absolute) {
    if (IsCd()) {
        std::string position = Query("status cd position");
        // The position is read from its end, two characters each: for "01:02:03:04" the frames are
        // "04", the seconds "03" and the minutes "02", and the leading "01" is kept as the track.
        std::int64_t frames = text::LeadingInteger(TailPart(position, 2, 2));
        std::int64_t seconds = text::LeadingInteger(TailPart(position, 5, 2));
        std::int64_t minutes = text::LeadingInteger(TailPart(position, 8, 2));
        // Frames count as hundredths, so offset 0 rebuilds the same text: 4 + 300 + 12000 = 12304
        // gives "02:03:04", and offset 10 gives "02:03:14"; a nonzero absolute replaces this
        // count.
        std::int64_t n = frames + seconds * 100 + minutes * 6000 + offset;
        if (absolute != 0) n = absolute;
        Record("play cd from " + position.substr(0, 2) + ":" + HundredthsText(n));
    }
    if (IsMp3()) {
        std::int64_t position = text::LeadingInteger(Query("status MM position"));
        // The MP3 offset and absolute are hundredths turned into milliseconds: offset 50 plays
        // from 500 ms after the current position.
        std::int64_t t = position + std::int64_t{offset} * 10;
        if (absolute != 0) t = std::int64_t{absolute} * 10;
        Record("play MM from " + std::to_string(t));
    }
}

int MciPlayer::SeekTrack(int offset, int play) {
    if (!IsCd()) return 0;
    // Widened before adding; track is the one the last position read stored.
    std::string n = std::to_string(std::int64_t{track} + offset);
    // A play of 0 only seeks; any other value starts playing there.
    return Record(play == 0 ? "seek cd to " + n : "play cd from " + n);
}

std::string MciPlayer::GetMode() {
    if (IsCd()) return Query("status cd mode");
    if (IsMp3()) return Query("status MM mode");
    return EmptyReply();
}

std::string MciPlayer::GetVolumeText() {
    if (IsCd()) return Query("status cd volume");
    if (IsMp3()) return Query("status mm volume");
    return EmptyReply();
}

void MciPlayer::SetVolume(const std::string& level) {
    if (IsCd()) Send("setaudio cd volume to " + level);
    if (IsMp3()) Send("setaudio mm volume to " + level);
}

std::string MciPlayer::GetMediaPresent() {
    return IsCd() ? Query("status cd media present") : EmptyReply();
}

std::string MciPlayer::GetTrackCount() {
    return IsCd() ? Query("status cd number of tracks wait") : EmptyReply();
}

std::string MciPlayer::GetLengthText() {
    if (IsCd()) return Query("status cd length wait");
    if (IsMp3()) return CentisecondText(text::LeadingInteger(Query("status MM length wait")));
    return EmptyReply();
}

std::string MciPlayer::GetTrackLengthText() {
    return IsCd() ? Query("status cd length track " + std::to_string(track)) : EmptyReply();
}

int MciPlayer::GetCurrentTrack() {
    // Only the CD kind refreshes track; otherwise the last stored value is returned.
    if (IsCd()) track = LeadingTwo(Query("status cd position"));
    return track;
}
