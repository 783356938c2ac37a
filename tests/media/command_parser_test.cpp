/*
 * Tests ParseCommand, which reads an MCI command string into a Command and returns 0 or an MCI
 * error code. The first test parses the commands the player sends and checks the fields each one
 * sets. The second pairs malformed strings with the error each must return. The first test reuses
 * one Command for every parse, so after each parse it checks only the fields that parse sets.
 */
#include "platform/mci/command_parser.h"

#include <gtest/gtest.h>

#include "platform/mci/mci_errors.h"

namespace {

using mci::Command;
using mci::ParseCommand;

// Quoted devices stay one name whatever they hold; keywords match in any letter case.
TEST(CommandParser, ReadsTheCommandsThePlayerSends) {
    Command c;
    // The quoted device keeps its spaces and the words "wait" and "Alias" inside it. Only the
    // Alias after the closing quote sets the alias, and wait stays false.
    ASSERT_EQ(ParseCommand("Open \"http://h/a b wait Alias x.mp3\" Alias MM", c), 0);
    EXPECT_EQ(c.verb, mci::Verb::Open);
    EXPECT_EQ(c.device, "http://h/a b wait Alias x.mp3");
    EXPECT_TRUE(c.deviceQuoted);
    EXPECT_EQ(c.alias, "MM");
    EXPECT_FALSE(c.wait);

    // The device is unquoted here, and the keywords match in upper and mixed case ("ALIAS",
    // "WaIt").
    ASSERT_EQ(ParseCommand("open cdaudio ALIAS cd WaIt", c), 0);
    EXPECT_EQ(c.device, "cdaudio");
    EXPECT_FALSE(c.deviceQuoted);
    EXPECT_EQ(c.alias, "cd");
    EXPECT_TRUE(c.wait);

    ASSERT_EQ(ParseCommand("play MM from 61230", c), 0);
    EXPECT_EQ(c.verb, mci::Verb::Play);
    EXPECT_EQ(c.from, 61230);

    // Several words make up one status item: "length track 3" sets both the item and the track,
    // and "number of tracks" may be followed by wait.
    ASSERT_EQ(ParseCommand("status cd length track 3", c), 0);
    EXPECT_EQ(c.statusItem, mci::StatusItem::Length);
    EXPECT_EQ(c.track, 3);

    ASSERT_EQ(ParseCommand("status cd number of tracks wait", c), 0);
    EXPECT_EQ(c.statusItem, mci::StatusItem::NumberOfTracks);
    EXPECT_TRUE(c.wait);

    ASSERT_EQ(ParseCommand("status cd media present", c), 0);
    EXPECT_EQ(c.statusItem, mci::StatusItem::MediaPresent);

    // The time format is kept as the text given.
    ASSERT_EQ(ParseCommand("set cd time format tmsf wait", c), 0);
    EXPECT_EQ(c.timeFormat, "tmsf");

    ASSERT_EQ(ParseCommand("set MM speed 1500", c), 0);
    EXPECT_EQ(c.speed, 1500);
    ASSERT_EQ(ParseCommand("status MM speed", c), 0);
    EXPECT_EQ(c.statusItem, mci::StatusItem::Speed);

    // The device name matches in any letter case, "CDAudio" here.
    ASSERT_EQ(ParseCommand("set CDAudio door closed", c), 0);
    EXPECT_EQ(c.door, mci::DoorState::Closed);

    ASSERT_EQ(ParseCommand("setaudio mm volume to 497", c), 0);
    EXPECT_EQ(c.verb, mci::Verb::SetAudio);
    EXPECT_EQ(c.volume, 497);

    // Seek takes either a number or the word "end".
    ASSERT_EQ(ParseCommand("seek cd to 7", c), 0);
    EXPECT_EQ(c.seekTarget, mci::SeekTarget::Position);
    EXPECT_EQ(c.seekPosition, 7);
    ASSERT_EQ(ParseCommand("seek MM to end", c), 0);
    EXPECT_EQ(c.seekTarget, mci::SeekTarget::End);
}

TEST(CommandParser, RejectsMalformedCommands) {
    struct Case {
        const char* text;
        int error;
    };
    // A quoted verb is not a verb. An empty quoted device counts as missing. Text right after a
    // closing quote is extra. Integers that overflow or hold a fraction are bad. "volume" without
    // "to" lacks its parameter. Two status items in one command count as duplicate flags.
    const Case cases[] = {
        {"", mci::MCIERR_MISSING_COMMAND_STRING},
        {"   ", mci::MCIERR_MISSING_COMMAND_STRING},
        {"eject MM", mci::MCIERR_UNRECOGNIZED_COMMAND},
        {"\"play\" MM", mci::MCIERR_UNRECOGNIZED_COMMAND},
        {"status", mci::MCIERR_MISSING_DEVICE_NAME},
        {"open \"\" alias x", mci::MCIERR_MISSING_DEVICE_NAME},
        {"open \"a b.mp3 alias MM", mci::MCIERR_NO_CLOSING_QUOTE},
        {"open \"a\"b.mp3 alias MM", mci::MCIERR_EXTRA_CHARACTERS},
        {"open a.mp3 alias", mci::MCIERR_MISSING_STRING_ARGUMENT},
        {"open a.mp3 alias x alias y", mci::MCIERR_DUPLICATE_FLAGS},
        {"open a.mp3 type mpegvideo", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {"play MM from", mci::MCIERR_MISSING_PARAMETER},
        {"play MM from 12a", mci::MCIERR_BAD_INTEGER},
        {"play MM from 9999999999999999999", mci::MCIERR_BAD_INTEGER},
        {"pause MM now", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {"stop MM wait wait", mci::MCIERR_DUPLICATE_FLAGS},
        {"status MM", mci::MCIERR_MISSING_PARAMETER},
        {"status MM position mode", mci::MCIERR_DUPLICATE_FLAGS},
        {"status MM media", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {"status MM tempo", mci::MCIERR_UNRECOGNIZED_KEYWORD},
        {"set MM speed", mci::MCIERR_MISSING_PARAMETER},
        {"set MM speed 1.5", mci::MCIERR_BAD_INTEGER},
        {"set MM speed 900 speed 1000", mci::MCIERR_DUPLICATE_FLAGS},
        {"seek MM", mci::MCIERR_MISSING_PARAMETER},
        {"set MM", mci::MCIERR_MISSING_PARAMETER},
        {"set MM time format", mci::MCIERR_MISSING_PARAMETER},
        {"set CDAudio door ajar", mci::MCIERR_BAD_CONSTANT},
        {"setaudio mm volume 5", mci::MCIERR_MISSING_PARAMETER},
        {"setaudio mm", mci::MCIERR_MISSING_PARAMETER},
    };
    // Each case gets a fresh Command, and its text is printed when the check fails.
    for (const Case& c : cases) {
        Command command;
        EXPECT_EQ(ParseCommand(c.text, command), c.error) << c.text;
    }
}

}  // namespace
