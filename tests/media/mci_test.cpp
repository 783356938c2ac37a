/*
 * Tests the MCI command-string interface against a fake audio output. Each test opens an MP3
 * fixture under an alias, sends text commands through mciSendString, and checks the replies and
 * error codes. Send and Error turn both outcomes into strings that can be compared, and Number
 * reads numeric replies. SetUp selects the fake output before any command runs, and TearDown
 * closes every device so that no alias carries over into the next test. Playback advances in real
 * time, so the playback tests poll with WaitFor.
 */
#include "platform/mci/mci.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wait.h"

namespace {

using support::WaitFor;

// Sends a command and returns its reply, or "error N".
std::string Send(const std::string& command) {
    char reply[128];
    int error = mci::mciSendString(command, reply, sizeof reply);
    // A nonzero code takes precedence over the reply text, so a success with an empty reply gives
    // "" and a failure gives "error N".
    return error ? "error " + std::to_string(error) : std::string(reply);
}

std::string Error(int number) { return "error " + std::to_string(number); }

// A reply that is not a number reads as 0. For example, Number("error 5") is 0, so a failed status
// would look like position 0.
long Number(const std::string& reply) { return std::strtol(reply.c_str(), nullptr, 10); }

// MEDIA_TEST_DATA must be a string literal, because it is joined to the file name at compile time.
const std::string kFixture = MEDIA_TEST_DATA "/chapter.mp3";

class MciTest : public ::testing::Test {
protected:
    void SetUp() override { mci::SetAudioOutput(mci::AudioOutput::Fake); }
    // A null reply buffer of size 0 discards the answer. Closing all devices frees every alias for
    // the next test.
    void TearDown() override { mci::mciSendString("close all", nullptr, 0); }
};

// The answers a program gets from devices that are not open, unknown or absent.
TEST_F(MciTest, DevicesThatCannotBeReached) {
    struct Case {
        const char* command;
        int error;
    };
    const Case cases[] = {
        {"status MM mode", mci::MCIERR_INVALID_DEVICE_NAME},
        {"close MM", mci::MCIERR_INVALID_DEVICE_NAME},
        {"setaudio mm volume to 500", mci::MCIERR_INVALID_DEVICE_NAME},
        {"open mp3file Alias sonido", mci::MCIERR_INVALID_DEVICE_NAME},
        {"set cd time format tmsf wait", mci::MCIERR_INVALID_DEVICE_NAME},
        {"open cdaudio alias cd wait", mci::MCIERR_CANNOT_LOAD_DRIVER},
        {"set CDAudio door open", mci::MCIERR_CANNOT_LOAD_DRIVER},
        {"status cdaudio media present", mci::MCIERR_CANNOT_LOAD_DRIVER},
        {"open ftp://127.0.0.1/a.mp3 alias MM", mci::MCIERR_INVALID_DEVICE_NAME},
        {"open \"/no/such/folder/a.mp3\" alias MM", mci::MCIERR_FILE_NOT_FOUND},
        {"open \"file:///no/such/folder/a.mp3\" alias MM", mci::MCIERR_FILE_NOT_FOUND},
        {"open \"" MEDIA_TEST_DATA "/README.md\" alias MM", mci::MCIERR_INVALID_FILE},
    };
    for (const Case& c : cases) {
        // Seeding the buffer with text lets the check below prove that a failing call clears it to
        // "".
        char reply[16] = "untouched";
        EXPECT_EQ(mci::mciSendString(c.command, reply, sizeof reply), c.error) << c.command;
        EXPECT_STREQ(reply, "") << c.command;
    }
    // The same failure seen through Send comes back in its "error N" form.
    EXPECT_EQ(Send("status MM mode"), Error(mci::MCIERR_INVALID_DEVICE_NAME));
}

TEST_F(MciTest, OpensAFileAndAnswersItsStatus) {
    ASSERT_EQ(Send("open \"" + kFixture + "\" alias Book wait"), "");
    EXPECT_EQ(Send("status book mode"), "stopped");
    // The fixture is 4.075 s of MP3 (156 frames of 576 samples at 22,050 Hz).
    EXPECT_EQ(Send("status BOOK length"), "4075");
    EXPECT_EQ(Send("status book position"), "0");
    EXPECT_EQ(Send("status book volume"), "1000");
    EXPECT_EQ(Send("status book media present"), "true");
    EXPECT_EQ(Send("status book number of tracks"), "1");
    // With one track, track 2 is out of range.
    EXPECT_EQ(Send("status book length track 2"), Error(mci::MCIERR_OUTOFRANGE));
    EXPECT_EQ(Send("set book time format milliseconds"), "");
    EXPECT_EQ(Send("set book time format tmsf"), Error(mci::MCIERR_BAD_TIME_FORMAT));
    EXPECT_EQ(Send("set book door open"), Error(mci::MCIERR_UNSUPPORTED_FUNCTION));

    EXPECT_EQ(Send("setaudio book volume to 250"), "");
    // Volume runs from 0 to 1000. The rejected 1001 leaves the earlier 250 in place.
    EXPECT_EQ(Send("setaudio book volume to 1001"), Error(mci::MCIERR_OUTOFRANGE));
    EXPECT_EQ(Send("status book volume"), "250");

    // Speed in thousandths, 0.5 to 3 times; a rate given stays through seeks.
    EXPECT_EQ(Send("status book speed"), "1000");
    EXPECT_EQ(Send("set book speed 499"), Error(mci::MCIERR_OUTOFRANGE));
    EXPECT_EQ(Send("set book speed 3001"), Error(mci::MCIERR_OUTOFRANGE));
    EXPECT_EQ(Send("set book speed 1500"), "");
    EXPECT_EQ(Send("seek book to 1000"), "");
    EXPECT_EQ(Send("status book speed"), "1500");
    EXPECT_EQ(Send("status book position"), "1000");
    // The speed and the time format are accepted together in one command.
    EXPECT_EQ(Send("set book speed 1000 time format ms"), "");
    EXPECT_EQ(Send("status book speed"), "1000");

    // The alias is taken in any letter case, whatever is opened under it.
    EXPECT_EQ(Send("open \"" + kFixture + "\" alias BOOK"), Error(mci::MCIERR_DUPLICATE_ALIAS));
    // The same file can be opened again under its own name. Opening that name a second time is
    // refused.
    EXPECT_EQ(Send("open \"" + kFixture + "\""), "");
    EXPECT_EQ(Send("open \"" + kFixture + "\""), Error(mci::MCIERR_DEVICE_OPEN));

    // A reply that does not fit the buffer is not cut short.
    char small[4] = "xyz";
    // "stopped" needs 8 bytes with its terminator, which does not fit in 4, so the buffer is
    // cleared instead.
    EXPECT_EQ(mci::mciSendString("status book mode", small, sizeof small),
              mci::MCIERR_PARAM_OVERFLOW);
    EXPECT_STREQ(small, "");
    // With no buffer, the reply is dropped and the command still succeeds.
    EXPECT_EQ(mci::mciSendString("status book mode", nullptr, 0), 0);

    EXPECT_EQ(Send("close book"), "");
    EXPECT_EQ(Send("status book mode"), Error(mci::MCIERR_INVALID_DEVICE_NAME));
}

TEST_F(MciTest, PlaysFromAPlaceToTheEndAndAgain) {
    ASSERT_EQ(Send("open \"" + kFixture + "\" alias book"), "");
    // 5000 ms lies past the 4075 ms length.
    EXPECT_EQ(Send("play book from 5000"), Error(mci::MCIERR_OUTOFRANGE));
    EXPECT_EQ(Send("play book from -1"), Error(mci::MCIERR_OUTOFRANGE));
    ASSERT_EQ(Send("play book from 3000"), "");
    EXPECT_EQ(Send("status book mode"), "playing");
    // Playback may already have moved on between the two commands, hence at least 3000.
    EXPECT_GE(Number(Send("status book position")), 3000);

    ASSERT_TRUE(WaitFor([] { return Send("status book mode") == "stopped"; }));
    // A stream that plays out stops with its position equal to its length.
    EXPECT_EQ(Send("status book position"), Send("status book length"));

    // Played to its end, the stream starts over.
    ASSERT_EQ(Send("play book"), "");
    EXPECT_EQ(Send("status book mode"), "playing");
    // A position below 3000 shows that play restarted from the start rather than staying at the
    // end.
    EXPECT_LT(Number(Send("status book position")), 3000);

    ASSERT_EQ(Send("seek book to 1000"), "");
    // Seeking stops playback.
    EXPECT_EQ(Send("status book mode"), "stopped");
    EXPECT_EQ(Send("status book position"), "1000");
}

// "wait" holds the caller until the stream has played out.
TEST_F(MciTest, PlayWaitReturnsAtTheEnd) {
    ASSERT_EQ(Send("open \"" + kFixture + "\" alias book"), "");
    // Starting at 3500 leaves about 575 ms to play, so the wait ends quickly.
    ASSERT_EQ(Send("play book from 3500 wait"), "");
    EXPECT_EQ(Send("status book mode"), "stopped");
}

TEST_F(MciTest, PauseHoldsThePositionAndResumeContinues) {
    ASSERT_EQ(Send("open \"" + kFixture + "\" alias book"), "");
    ASSERT_EQ(Send("play book"), "");
    // Waiting until 500 ms have played makes the pause land mid-stream.
    ASSERT_TRUE(WaitFor([] { return Number(Send("status book position")) >= 500; }));
    ASSERT_EQ(Send("pause book"), "");
    EXPECT_EQ(Send("status book mode"), "paused");
    long paused = Number(Send("status book position"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Staying within 30 ms across a 300 ms sleep shows that the position did not advance while
    // paused.
    EXPECT_NEAR(Number(Send("status book position")), paused, 30);

    ASSERT_EQ(Send("resume book"), "");
    EXPECT_EQ(Send("status book mode"), "playing");
    // Passing 200 ms beyond the paused point shows that playback continued from where it was held.
    EXPECT_TRUE(WaitFor([&] { return Number(Send("status book position")) > paused + 200; }));
    ASSERT_EQ(Send("stop book"), "");
    EXPECT_EQ(Send("status book mode"), "stopped");
}

}  // namespace
