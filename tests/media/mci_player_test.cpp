#include "media/mci_player.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chapter_streams.h"
#include "platform/mci/mci.h"
#include "wait.h"

namespace {

using support::WaitFor;

// The centisecond format of a position or length, back in milliseconds.
long Milliseconds(const std::string& text) {
    int minutes = 0, seconds = 0, hundredths = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &minutes, &seconds, &hundredths) != 3) return -1;
    return (minutes * 6000L + seconds * 100L + hundredths) * 10;
}

struct SentCommand {
    std::string text;
    int result;
};

// Records every command sent through the real command layer.
struct Recorder {
    std::vector<SentCommand> sent;

    MciCommandSender Sender() {
        return [this](const std::string& command, char* reply, unsigned size) {
            int result = mci::mciSendString(command, reply, size);
            sent.push_back({command, result});
            return result;
        };
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const SentCommand& command : sent) texts.push_back(command.text);
        return texts;
    }
};

TEST(CentisecondText, RoundsDownToHundredths) {
    struct Case {
        std::int64_t milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00:00"},          {9, "00:00:00"},          {10, "00:00:01"},
        {61'234, "01:01:23"},     {187'450, "03:07:45"},    {599'999, "09:59:99"},
        {6'000'000, "100:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentisecondText(c.milliseconds), c.text) << c.milliseconds;
}

// A device that answers from a script: the reply of each command text, or an error.
struct ScriptedDevice {
    std::map<std::string, std::string> replies;
    std::vector<std::string> sent;

    MciCommandSender Sender() {
        return [this](const std::string& command, char* reply, unsigned size) {
            sent.push_back(command);
            if (reply && size > 0) reply[0] = '\0';
            auto it = replies.find(command);
            if (it == replies.end()) return mci::MCIERR_INVALID_DEVICE_NAME;
            if (reply && size > it->second.size()) {
                it->second.copy(reply, it->second.size());
                reply[it->second.size()] = '\0';
            }
            return 0;
        };
    }
};

// The MP3 position text and `track` taken from its first two characters.
TEST(MciPlayer, PositionTextAndTrack) {
    struct Case {
        const char* reply;
        const char* text;
        int track;
    };
    const Case cases[] = {
        {"61234", "01:01:23", 1},
        {"6000000", "100:00:00", 10},
        {"9", "00:00:00", 0},
        {"", "00:00:00", 0},
    };
    for (const Case& c : cases) {
        ScriptedDevice device;
        device.replies["status MM position"] = c.reply;
        MciPlayer player(device.Sender());
        player.SetDeviceType("mp3");
        EXPECT_EQ(player.GetPositionText(), c.text) << c.reply;
        EXPECT_EQ(player.track, c.track) << c.reply;
        EXPECT_EQ(player.lastResult, 0);
    }
}

// Without a device kind nothing is sent and every reply is the untouched buffer.
TEST(MciPlayer, NoDeviceKindSendsNothing) {
    for (const char* type : {"", "Mp3", "cdaudio", "mp3 "}) {
        ScriptedDevice device;
        MciPlayer player(device.Sender());
        player.SetDeviceType(type);
        player.track = 7;
        const std::string spaces(129, ' ');
        EXPECT_EQ(player.GetMode(), spaces);
        EXPECT_EQ(player.GetPositionText(), spaces);
        EXPECT_EQ(player.track, 0);
        EXPECT_EQ(player.GetLengthText(), spaces);
        EXPECT_EQ(player.GetVolumeText(), spaces);
        EXPECT_EQ(player.Play("http://127.0.0.1/a.mp3"), 0);
        EXPECT_EQ(player.Stop(1), 0);
        player.PlayFrom(100, 0);
        player.SetVolume("500");
        EXPECT_EQ(player.SeekTrack(1, 1), 0);
        EXPECT_TRUE(device.sent.empty()) << type;
    }
}

// The CD kind's command texts, replies and track arithmetic, against a scripted drive.
TEST(MciPlayer, CdCommands) {
    ScriptedDevice device;
    device.replies = {
        {"open cdaudio alias cd wait", ""},    {"set cd time format tmsf wait", ""},
        {"status cd position", "03:02:05:40"}, {"play cd from 03:02:06:40", ""},
        {"play cd from 03:00:30:00", ""},      {"seek cd to 2", ""},
        {"play cd from 5", ""},                {"status cd length track 3", "04:10"},
        {"status cd number of tracks wait", "12"}, {"status cd media present", "true"},
        {"stop cd wait", ""},                  {"close cd", ""},
    };
    MciPlayer player(device.Sender());
    player.SetDeviceType("CD");
    EXPECT_EQ(player.Prepare("毫秒"), 0);
    EXPECT_EQ(player.GetCurrentTrack(), 3);
    EXPECT_EQ(player.GetPositionText(), "03:02:05:40");
    // 2 min 05 s 40 plus 100 hundredths; then an absolute 30 s.
    player.PlayFrom(100, 0);
    EXPECT_EQ(player.lastResult, 0);
    player.PlayFrom(0, 3000);
    EXPECT_EQ(player.lastResult, 0);
    EXPECT_EQ(player.SeekTrack(-1, 0), 0);
    EXPECT_EQ(player.SeekTrack(2, 1), 0);
    EXPECT_EQ(player.GetTrackLengthText(), "04:10");
    EXPECT_EQ(player.GetTrackCount(), "12");
    EXPECT_EQ(player.GetMediaPresent(), "true");
    EXPECT_EQ(player.Stop(1), 0);
    EXPECT_EQ(player.GetMode(), "");
    EXPECT_EQ(player.SetDoor(1), mci::MCIERR_INVALID_DEVICE_NAME);
    const std::vector<std::string> expected = {
        "open cdaudio alias cd wait", "set cd time format tmsf wait", "status cd position",
        "status cd position", "status cd position", "play cd from 03:02:06:40",
        "status cd position", "play cd from 03:00:30:00", "seek cd to 2", "play cd from 5",
        "status cd length track 3", "status cd number of tracks wait", "status cd media present",
        "stop cd wait", "close cd", "status cd mode", "set CDAudio door open",
    };
    EXPECT_EQ(device.sent, expected);
}

TEST(MciPlayer, Mp3PlayFromAndVolumeTexts) {
    ScriptedDevice device;
    device.replies = {
        {"status MM position", "1500"}, {"play MM from 2500", ""}, {"play MM from 120000", ""}};
    MciPlayer player(device.Sender());
    player.SetDeviceType("MP3");
    player.PlayFrom(100, 0);
    EXPECT_EQ(player.lastResult, 0);
    player.PlayFrom(-50, 12000);
    EXPECT_EQ(player.lastResult, 0);
    player.SetVolume("497");
    player.GetVolumeText();
    const std::vector<std::string> expected = {
        "status MM position", "play MM from 2500", "status MM position", "play MM from 120000",
        "setaudio mm volume to 497", "status mm volume",
    };
    EXPECT_EQ(device.sent, expected);
    // SetVolume's result is not recorded; the failed volume query is not either.
    EXPECT_EQ(player.lastResult, 0);
}

TEST(MciPlayer, CopyKeepsTheFields) {
    MciPlayer player;
    player.SetDeviceType("mp3");
    player.lastResult = 263;
    player.track = 4;
    MciPlayer copy(player);
    player.SetDeviceType("cd");
    EXPECT_EQ(copy.deviceType, "mp3");
    EXPECT_EQ(copy.lastResult, 263);
    EXPECT_EQ(copy.track, 4);
}

// The device's mode words as modes: the three it plays by, "not ready" and any other
// busy word, and no answer at all (nothing open, or no device kind to ask).
TEST(StreamTypes, ModeFromTheDeviceReply) {
    struct Case {
        const char* type;
        const char* reply;  // null: the device fails the query
        StreamMode mode;
    };
    const Case cases[] = {
        {"mp3", "playing", StreamMode::Playing},  {"mp3", "paused", StreamMode::Paused},
        {"mp3", "stopped", StreamMode::Stopped},  {"mp3", "not ready", StreamMode::NotReady},
        {"cd", "seeking", StreamMode::NotReady},  {"cd", "playing", StreamMode::Playing},
        {"mp3", nullptr, StreamMode::NotOpen},    {"mp3", "", StreamMode::NotOpen},
        {"", "playing", StreamMode::NotOpen},     {"Mp3", "playing", StreamMode::NotOpen},
    };
    for (const Case& c : cases) {
        ScriptedDevice device;
        if (c.reply) {
            device.replies["status MM mode"] = c.reply;
            device.replies["status cd mode"] = c.reply;
        }
        MciPlayer player(device.Sender());
        player.SetDeviceType(c.type);
        EXPECT_EQ(player.Mode(), c.mode) << c.type << " " << (c.reply ? c.reply : "(fails)");
    }
}

// The reasons the stream device gives (and the player's own two) sorted into what the
// player does about them; the whole text stays for the listener.
TEST(StreamTypes, FailureKindsFromTheReasons) {
    using Kind = StreamFailureKind;
    struct Case {
        const char* reason;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"unplayable: Not Found", Kind::Unplayable},
        {"unplayable: not audio (Could not determine type of stream.)", Kind::Unplayable},
        {"unplayable: cannot open the address", Kind::Unplayable},
        {"lost: Could not connect: Connection refused", Kind::CannotConnect},
        {"lost: Could not establish connection to server.", Kind::CannotConnect},
        {"lost: the stream closed early", Kind::ClosedEarly},
        {"lost: stalled, no data", Kind::TimedOut},
        {"lost: Internal data stream error.", Kind::Lost},
        {"lost: unknown error", Kind::Lost},
    };
    for (const Case& c : cases) {
        ScriptedDevice device;
        device.replies["status MM error"] = c.reason;
        MciPlayer player(device.Sender());
        player.SetDeviceType("mp3");
        const std::optional<StreamFailure> failure = player.Failure();
        ASSERT_EQ(failure.has_value(), c.kind.has_value()) << c.reason;
        if (!failure) continue;
        EXPECT_EQ(failure->kind, *c.kind) << c.reason;
        EXPECT_EQ(failure->reason, c.reason);
    }
    // Only the stream device says why; the other kinds have nothing to say.
    ScriptedDevice device;
    device.replies["status cd error"] = "lost: unknown error";
    MciPlayer cd(device.Sender());
    cd.SetDeviceType("cd");
    EXPECT_FALSE(cd.Failure());
    EXPECT_TRUE(device.sent.empty());
}

// Pause keeps the stream open where it stands; Close leaves nothing open. Each answers
// the last command's result.
TEST(StreamTypes, PauseAndCloseCommands) {
    struct Case {
        const char* type;
        bool close;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"mp3", false, {"Pause MM"}},
        {"mp3", true, {"Stop MM", "close MM"}},
        {"cd", false, {"stop cd wait"}},
        {"cd", true, {"stop cd wait", "close cd"}},
        {"", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        for (const bool opened : {true, false}) {
            ScriptedDevice device;
            if (opened)
                for (const std::string& command : c.sent) device.replies[command] = "";
            MciPlayer player(device.Sender());
            player.SetDeviceType(c.type);
            const int result = c.close ? player.Close() : player.Pause();
            const int expected = opened || c.sent.empty() ? 0 : mci::MCIERR_INVALID_DEVICE_NAME;
            EXPECT_EQ(result, expected) << c.type << (c.close ? " close" : " pause");
            EXPECT_EQ(player.lastResult, expected);
            EXPECT_EQ(device.sent, c.sent) << c.type << (c.close ? " close" : " pause");
        }
    }
}

// Playback of the committed MP3 over a loopback server, as the player window drives it.
class MciPlayerStream : public ::testing::Test {
protected:
    void SetUp() override {
        mci::SetAudioOutput(mci::AudioOutput::Fake);
        player.SetDeviceType("mp3");
    }
    void TearDown() override {
        mci::mciSendString("close all", nullptr, 0);
        mci::SetOpenWait(std::chrono::milliseconds(0));
    }

    // Starts a chapter the way the playback sequence does.
    int StartChapter(const std::string& address) {
        player.Stop(1);
        player.SetDeviceType("mp3");
        player.Prepare("毫秒");
        int result = player.Play(address);
        player.SetVolume("700");
        return result;
    }
    long Position() { return Milliseconds(player.GetPositionText()); }
    // The last open sent.
    const SentCommand* LastOpen() const {
        for (auto it = recorder.sent.rbegin(); it != recorder.sent.rend(); ++it) {
            if (it->text.rfind("Open ", 0) == 0) return &*it;
        }
        return nullptr;
    }

    ChapterStreams server;
    Recorder recorder;
    MciPlayer player{recorder.Sender()};
};

TEST_F(MciPlayerStream, PreparePerformsItsCommandsHarmlessly) {
    EXPECT_EQ(player.Prepare("毫秒"), mci::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(player.lastResult, mci::MCIERR_INVALID_DEVICE_NAME);
    ASSERT_EQ(recorder.sent.size(), 2u);
    EXPECT_EQ(recorder.sent[0].text, "open mp3file Alias sonido");
    EXPECT_NE(recorder.sent[0].result, 0);
    EXPECT_EQ(recorder.sent[1].text, "set cd time format tmsf wait");
    EXPECT_NE(recorder.sent[1].result, 0);

    // Nor does it disturb the stream opened next.
    ASSERT_EQ(player.Play(server.Url("/chapter.mp3")), 0);
    EXPECT_TRUE(WaitFor([&] { return player.GetMode() == "playing"; }));
    // Any other time format sends only the open.
    recorder.sent.clear();
    player.Prepare("秒");
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"open mp3file Alias sonido"});
}

TEST_F(MciPlayerStream, PlaysToTheEnd) {
    ASSERT_EQ(StartChapter(server.Url("/chapter.mp3")), 0);
    ASSERT_NE(LastOpen(), nullptr);
    EXPECT_EQ(LastOpen()->text, "Open \"" + server.Url("/chapter.mp3") + "\" Alias MM");
    EXPECT_EQ(player.GetVolumeText(), "700");
    // The fixture's 4.075 s, once the stream is ready.
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "playing"; }));
    EXPECT_EQ(player.GetLengthText(), "00:04:07");
    ASSERT_TRUE(WaitFor([&] { return Position() > 300; }));
    EXPECT_EQ(player.GetMode(), "playing");
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "stopped"; }));
    EXPECT_EQ(player.GetPositionText(), player.GetLengthText());
}

TEST_F(MciPlayerStream, PauseThenPlayResumes) {
    const std::string address = server.Url("/chapter.mp3");
    ASSERT_EQ(StartChapter(address), 0);
    ASSERT_TRUE(WaitFor([&] { return Position() >= 800; }));
    EXPECT_EQ(player.Stop(0), 0);
    EXPECT_EQ(player.GetMode(), "paused");
    long paused = Position();

    // The open fails on the alias in use; "play MM" resumes the paused stream.
    recorder.sent.clear();
    EXPECT_EQ(player.Play(address), 0);
    ASSERT_EQ(recorder.sent.size(), 2u);
    EXPECT_EQ(recorder.sent[0].result, mci::MCIERR_DUPLICATE_ALIAS);
    EXPECT_EQ(player.GetMode(), "playing");
    EXPECT_GE(Position(), paused - 50);
    EXPECT_TRUE(WaitFor([&] { return Position() > paused + 200; }));
    // Still the one stream: the server was asked for it once.
    EXPECT_EQ(server.RequestedPaths().size(), 1u);
}

TEST_F(MciPlayerStream, StopAndCloseThenPlayStartsOver) {
    const std::string address = server.Url("/chapter.mp3");
    ASSERT_EQ(StartChapter(address), 0);
    ASSERT_TRUE(WaitFor([&] { return Position() >= 1500; }));
    EXPECT_EQ(player.Stop(1), 0);
    EXPECT_EQ(player.GetMode(), "");
    EXPECT_EQ(player.GetPositionText(), "00:00:00");
    ASSERT_EQ(player.Play(address), 0);
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "playing"; }));
    EXPECT_LT(Position(), 1000);
}

// Streams that fail: the open and the play return at once, and the stream ends up
// "stopped" saying whether it can never play or was lost, whether the failure comes
// after the open or inside it (a refused connection can be reported that fast; an open
// that waits for the stream makes it certain).
TEST_F(MciPlayerStream, BrokenStreamsSayWhy) {
    const struct {
        std::string address;
        const char* reason;
    } cases[] = {
        {server.Url("/missing.mp3"), "unplayable: "},
        {server.Url("/page.mp3"), "unplayable: not audio"},
        {"http://127.0.0.1:1/x.mp3", "lost: "},  // nothing listening
        // Half of the stream, then the server goes: not an end.
        {server.Url("/dies.mp3"), "lost: "},
    };
    for (const auto wait : {std::chrono::milliseconds(0), std::chrono::milliseconds(5000)}) {
        mci::SetOpenWait(wait);
        for (const auto& c : cases) {
            EXPECT_EQ(StartChapter(c.address), 0) << c.address << " wait " << wait.count();
            const std::string early = player.GetErrorText();
            EXPECT_TRUE(early.empty() || early.starts_with(c.reason)) << c.address << ": " << early;
            ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "stopped"; })) << c.address;
            EXPECT_TRUE(player.GetErrorText().starts_with(c.reason))
                << c.address << " wait " << wait.count() << ": " << player.GetErrorText();
            EXPECT_LT(Position(), 4075) << c.address;
        }
    }
    // A stream played to its end has no error.
    ASSERT_EQ(StartChapter(server.Url("/chapter.mp3")), 0);
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "stopped"; }));
    EXPECT_EQ(player.GetErrorText(), "");
}

// A server that takes the connection and never answers: the open returns at once, the
// stream stays "not ready", and the caller is never held up (held, it would wait for a
// server that never answers; the bound leaves room for a slow sanitizer build).
TEST_F(MciPlayerStream, SilentServerNeverHoldsUpTheCaller) {
    SilentServer silent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StartChapter(silent.Url("/x.mp3")), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(player.GetMode(), "not ready");
        player.GetPositionText();
        player.GetLengthText();
    }
    player.Stop(1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Playing from a place given before the stream is ready starts there once it is.
TEST_F(MciPlayerStream, PlayAtStartsFromThePlaceGiven) {
    EXPECT_EQ(player.PlayAt(server.Url("/chapter.mp3"), 2500), 0);
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "playing" && Position() > 0; }));
    EXPECT_GE(player.GetPositionMs(), 2000);
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "stopped"; }));
    EXPECT_EQ(player.GetErrorText(), "");
}

// A server slower than the open's wait: the stream opens "not ready" at once and plays
// when its data comes.
TEST_F(MciPlayerStream, SlowServerStartsLater) {
    mci::SetOpenWait(std::chrono::milliseconds(100));
    ASSERT_EQ(StartChapter(server.Url("/slow.mp3")), 0);
    EXPECT_EQ(player.GetMode(), "not ready");
    EXPECT_EQ(player.GetPositionText(), "00:00:00");
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "playing"; }));
    EXPECT_TRUE(WaitFor([&] { return Position() > 200; }));
    EXPECT_EQ(player.GetLengthText(), "00:04:07");
}

// An address with spaces and MCI keywords is opened as one address.
TEST_F(MciPlayerStream, AddressIsOneQuotedName) {
    const std::string address = server.Url("/a b wait alias X.mp3");
    ASSERT_EQ(StartChapter(address), 0);
    ASSERT_NE(LastOpen(), nullptr);
    EXPECT_EQ(LastOpen()->text, "Open \"" + address + "\" Alias MM");
    EXPECT_EQ(LastOpen()->result, 0);
    ASSERT_TRUE(WaitFor([&] { return player.GetMode() == "playing"; }));
    EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{"/a b wait alias X.mp3"});
    char reply[32];
    EXPECT_EQ(mci::mciSendString("status X mode", reply, sizeof reply),
              mci::MCIERR_INVALID_DEVICE_NAME);

    // An address holding a quote cannot be one name: it is not opened at all.
    recorder.sent.clear();
    player.Stop(1);
    recorder.sent.clear();
    EXPECT_EQ(player.Play(server.Url("/chapter.mp3\" alias Y wait \"x")),
              mci::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"play MM"});
    EXPECT_EQ(server.RequestedPaths().size(), 1u);
}

}  // namespace
