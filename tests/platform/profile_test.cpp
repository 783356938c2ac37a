#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"
#include "platform/profile/write_behind_profile.h"
#include "temp_dir.h"
#include "wait.h"

namespace {

using profile::GetPrivateProfileString;
using profile::WritePrivateProfileString;

// As a Windows program writes it: GBK bytes, CR LF, the section in capitals.
const std::string kWindowsIni =
    "; written on Windows\r\n"
    "[other]\r\n"
    "album=not this one\r\n"
    "\r\n"
    "[CONFIG]\r\n"
    "Album=三体\r\n"
    " voice = 250 \r\n"
    "url=\"http://x/a b.mp3\"\r\n"
    "key='single'\r\n"
    "episode=第一章\r\n"
    "episode=第二章\r\n"
    "eq=a=b\r\n"
    "\r\n";

class ProfileTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string file = dir.path + "/config.ini";
};

TEST_F(ProfileTest, ReadsAWindowsWrittenFile) {
    ASSERT_TRUE(fs::WriteWholeFile(file, kWindowsIni));
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"config", "album", "三体"},
        {"Config", "VOICE", "250"},
        {"config", "url", "http://x/a b.mp3"},
        {"config", "key", "single"},
        {"config", "episode", "第一章"},  // the first of duplicate keys wins
        {"config", "eq", "a=b"},          // the value starts after the first "="
        {"config", "missing", "dflt"},
        {"nosection", "album", "dflt"},
        {"other", "album", "not this one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", file), c.value) << c.key;
}

TEST_F(ProfileTest, RewritingOneKeyKeepsEveryOtherByte) {
    ASSERT_TRUE(fs::WriteWholeFile(file, kWindowsIni));
    ASSERT_TRUE(WritePrivateProfileString("config", "voice", "600", file));
    std::string expected = kWindowsIni;
    expected.replace(expected.find(" voice = 250 \r\n"), 15, "voice=600\r\n");
    EXPECT_EQ(fs::ReadWholeFile(file), expected);

    // A new key goes after the last line of its section, before the blank line.
    ASSERT_TRUE(WritePrivateProfileString("config", "searchid", "3", file));
    expected.replace(expected.find("eq=a=b\r\n") + 8, 0, "searchid=3\r\n");
    EXPECT_EQ(fs::ReadWholeFile(file), expected);
}

TEST_F(ProfileTest, CreatesFileAndSection) {
    ASSERT_TRUE(WritePrivateProfileString("config", "album", "三体", file));
    EXPECT_EQ(fs::ReadWholeFile(file), "[config]\r\nalbum=三体\r\n");

    // A file whose last line has no ending gets one before the new section.
    ASSERT_TRUE(fs::WriteWholeFile(file, "[a]\nx=1"));
    ASSERT_TRUE(WritePrivateProfileString("b", "y", "2", file));
    EXPECT_EQ(fs::ReadWholeFile(file), "[a]\nx=1\r\n[b]\r\ny=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "z", "3", file));
    EXPECT_EQ(fs::ReadWholeFile(file), "[a]\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n");
    EXPECT_EQ(GetPrivateProfileString("A", "Z", "", file), "3");
}

// Files whose last line ends in a bare CR, or in nothing: the line is ended before
// anything is appended, so the written key reads back, every other key reads as it
// did, and every other byte stays where it was.
TEST_F(ProfileTest, WriteThenReadOnFilesWithoutAFinalLineFeed) {
    struct Case {
        std::string before;
        const char* section;
        std::string after;
    } cases[] = {
        {"[config]\r\na=1\r", "config", "[config]\r\na=1\r\nk=v\r\n"},
        {"[config]\r\na=1\r", "other", "[config]\r\na=1\r\n[other]\r\nk=v\r\n"},
        {"[config]\r", "config", "[config]\r\nk=v\r\n"},
        {"\r", "config", "\r\n[config]\r\nk=v\r\n"},
        {"[config]\na=1", "config", "[config]\na=1\r\nk=v\r\n"},
        {"[config]\r\na=1\r\r", "config", "[config]\r\na=1\r\r\nk=v\r\n"},
        {"[config]\r\nk=old\r", "config", "[config]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before) + " [" + c.section + "]");
        ASSERT_TRUE(fs::WriteWholeFile(file, c.before));
        const std::string aBefore = GetPrivateProfileString("config", "a", "none", file);
        ASSERT_TRUE(WritePrivateProfileString(c.section, "k", "v", file));
        EXPECT_EQ(fs::ReadWholeFile(file), c.after);
        EXPECT_EQ(GetPrivateProfileString(c.section, "k", "", file), "v");
        EXPECT_EQ(GetPrivateProfileString("config", "a", "none", file), aBefore);
    }
}

TEST_F(ProfileTest, MissingFileGivesDefaultAndLongValuesAreCut) {
    EXPECT_EQ(GetPrivateProfileString("config", "voice", "600", file), "600");
    EXPECT_FALSE(WritePrivateProfileString("config", "k", "v", dir.path + "/missing/config.ini"));

    std::string longValue(profile::kMaxProfileValue - 1, 'a');
    longValue += "中中";
    ASSERT_TRUE(WritePrivateProfileString("config", "long", longValue, file));
    // Cut to 10,239 bytes, never inside a character.
    EXPECT_EQ(GetPrivateProfileString("config", "long", "", file),
              longValue.substr(0, profile::kMaxProfileValue - 1));
}

// A settings file grown past its bound (a hostile or broken one) reads as missing and
// is left as it is, so neither a read nor a write reads it whole; one at the bound is
// still a settings file.
TEST_F(ProfileTest, HugeFileIsNeitherReadNorRewritten) {
    const std::string head = "[config]\r\nvoice=250\r\n";
    for (const std::uint64_t size :
         {profile::kMaxProfileFileBytes, profile::kMaxProfileFileBytes + 1}) {
        const std::string bytes = head + std::string(size - head.size(), ';');
        ASSERT_TRUE(fs::WriteWholeFile(file, bytes));
        const bool huge = size > profile::kMaxProfileFileBytes;
        EXPECT_EQ(GetPrivateProfileString("config", "voice", "600", file), huge ? "600" : "250")
            << size;
        EXPECT_EQ(WritePrivateProfileString("config", "voice", "300", file), !huge) << size;
        if (huge) {
            EXPECT_EQ(fs::FileSize(file), size);
        }
    }
}

// A bounded read stops one byte past its bound.
TEST_F(ProfileTest, BoundedReadRefusesOnlyWhatIsLarger) {
    ASSERT_TRUE(fs::WriteWholeFile(file, std::string(70000, 'x')));
    EXPECT_EQ(fs::ReadWholeFile(file, 70000)->size(), 70000u);
    EXPECT_EQ(fs::ReadWholeFile(file, 69999), std::nullopt);
    EXPECT_EQ(fs::ReadWholeFile(file, 0), std::nullopt);
    EXPECT_EQ(fs::ReadWholeFile(dir.path + "/missing", 10), std::nullopt);
}

#ifndef _WIN32
// Windows has no FIFO in the file system; a folder in the file's place is refused on
// both platforms (the next test).

// Runs `call` on a thread of its own and gives its result, or nothing when it is still
// waiting after a generous deadline; a call waiting to open `fifo` is then let go by
// opening it for writing, so the test ends either way.
template <typename Call>
auto WithinDeadline(const std::string& fifo, Call call) -> std::optional<decltype(call())> {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return result.get();
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    result.get();
    return std::nullopt;
}

// A FIFO in the settings file's place (a local oddity) is refused at once, where
// opening it to read would wait for a writer for ever and hold the start: every key
// reads its default, nothing is written, and the FIFO stays a FIFO.
TEST_F(ProfileTest, FifoInTheFilesPlaceIsRefusedWithoutWaiting) {
    using Outcome = profile::WriteBehindProfile::PutOutcome;
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    profile::WriteBehindProfile store(std::chrono::hours(1));
    EXPECT_EQ(WithinDeadline(file, [&] { return store.Get(file, "config", "voice", "600"); }),
              "600");
    EXPECT_EQ(WithinDeadline(file, [&] { return store.Put(file, "config", "voice", "300"); }),
              Outcome::Refused);
    EXPECT_EQ(WithinDeadline(
                  file, [&] { return GetPrivateProfileString("config", "voice", "600", file); }),
              "600");
    EXPECT_EQ(WithinDeadline(
                  file, [&] { return WritePrivateProfileString("config", "voice", "300", file); }),
              false);
    // The same for every file a user may edit that the program reads.
    EXPECT_EQ(WithinDeadline(file, [&] { return fs::ReadWholeFile(file).has_value(); }), false);
    EXPECT_EQ(WithinDeadline(file, [&] { return fs::SyncFile(file); }), false);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
#endif

// A folder in the settings file's place is no missing file either.
TEST_F(ProfileTest, FolderInTheFilesPlaceIsRefused) {
    using Outcome = profile::WriteBehindProfile::PutOutcome;
    profile::WriteBehindProfile store(std::chrono::hours(1));
    ASSERT_TRUE(std::filesystem::create_directory(file));
    EXPECT_EQ(store.Put(file, "config", "voice", "300"), Outcome::Refused);
    EXPECT_FALSE(WritePrivateProfileString("config", "voice", "300", file));
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

// A drag's 40 writes: each read sees the last one at once, the file takes them all in
// one rewrite when asked, and, unasked, within the write-behind delay.
TEST_F(ProfileTest, WriteBehindTakesADragInOneRewrite) {
    using Outcome = profile::WriteBehindProfile::PutOutcome;
    {
        // A delay no test run reaches: only the ask writes.
        profile::WriteBehindProfile store(std::chrono::hours(1));
        ASSERT_EQ(store.Put(file, "config", "album", "三体"), Outcome::Accepted);
        for (int step = 1; step <= 40; ++step) {
            ASSERT_EQ(store.Put(file, "config", "voice", std::to_string(step)), Outcome::Accepted);
            ASSERT_EQ(store.Get(file, "config", "voice", ""), std::to_string(step));
        }
        store.WriteSoon(false);
        ASSERT_TRUE(store.WaitUntilWritten(std::chrono::seconds(60)));
        EXPECT_EQ(store.Rewrites(), 1u);
        EXPECT_EQ(fs::ReadWholeFile(file), "[config]\r\nalbum=三体\r\nvoice=40\r\n");
        // What is pending when the store goes is written too.
        store.Put(file, "config", "voice", "41");
    }
    EXPECT_EQ(fs::ReadWholeFile(file), "[config]\r\nalbum=三体\r\nvoice=41\r\n");

    profile::WriteBehindProfile store(std::chrono::milliseconds(20));
    store.Put(file, "config", "voice", "42");
    EXPECT_TRUE(support::WaitFor(
        [&] { return fs::ReadWholeFile(file) == "[config]\r\nalbum=三体\r\nvoice=42\r\n"; }));
}

// A file changed by someone else between two writes of the store (an editor replacing it,
// one rewriting it in place at the same size, a removal) is read as it now stands, and
// the change not yet written does not overwrite it.
TEST_F(ProfileTest, WriteBehindYieldsToAnEditOfTheFile) {
    const std::string before = "[config]\r\nvoice=250\r\n";
    const struct {
        const char* label;
        void (*edit)(const std::string& file);
        const char* voice;  // nullptr: no file
    } cases[] = {
        {"replaced",
         [](const std::string& f) { ASSERT_TRUE(fs::WriteWholeFile(f, "[config]\nvoice=7\n")); },
         "7"},
        {"in place",
         [](const std::string& f) {
             std::ofstream(f, std::ios::binary) << "[config]\r\nvoice=999\r\n";
         },
         "999"},
        {"removed", [](const std::string& f) { std::filesystem::remove(f); }, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(fs::WriteWholeFile(file, before));
        profile::WriteBehindProfile store(std::chrono::hours(1));
        // One change written, one pending when the file is changed.
        store.Put(file, "config", "voice", "300");
        store.WriteSoon(false);
        ASSERT_TRUE(store.WaitUntilWritten(std::chrono::seconds(60)));
        store.Put(file, "config", "voice", "400");
        c.edit(file);
        EXPECT_EQ(store.Get(file, "config", "voice", "600"), c.voice ? c.voice : "600") << c.label;
        store.WriteSoon(false);
        ASSERT_TRUE(store.WaitUntilWritten(std::chrono::seconds(60)));
        EXPECT_EQ(fs::FileExists(file), c.voice != nullptr) << c.label;
        if (c.voice) {
            EXPECT_EQ(GetPrivateProfileString("config", "voice", "", file), c.voice) << c.label;
        }
    }
}

// The store keeps the direct functions' refusals: a file over the bound is neither read
// nor rewritten, a read-only one is left as it is.
TEST_F(ProfileTest, WriteBehindRefusesWhatTheDirectWriteRefuses) {
    using Outcome = profile::WriteBehindProfile::PutOutcome;
    profile::WriteBehindProfile store(std::chrono::hours(1));
    const std::string huge =
        "[config]\r\nvoice=250\r\n" + std::string(profile::kMaxProfileFileBytes, ';');
    ASSERT_TRUE(fs::WriteWholeFile(file, huge));
    EXPECT_EQ(store.Get(file, "config", "voice", "600"), "600");
    EXPECT_EQ(store.Put(file, "config", "voice", "300"), Outcome::Refused);

    ASSERT_TRUE(fs::WriteWholeFile(file, "[config]\r\nvoice=250\r\n"));
    // Read-only for everyone (0444; on Windows the read-only attribute).
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_EQ(store.Put(file, "config", "voice", "300"), Outcome::ReadOnly);
    EXPECT_EQ(store.Get(file, "config", "voice", "600"), "250");
    store.WriteSoon(false);
    ASSERT_TRUE(store.WaitUntilWritten(std::chrono::seconds(60)));
    EXPECT_EQ(store.Rewrites(), 0u);
    EXPECT_EQ(fs::ReadWholeFile(file), "[config]\r\nvoice=250\r\n");
}

// The store's thread makes a new file while the next change reads it: the change and
// the ones before it stay, the file is neither lost nor taken for an unreadable one.
TEST_F(ProfileTest, WriteBehindKeepsChangesWhileItMakesTheFile) {
    using Outcome = profile::WriteBehindProfile::PutOutcome;
    profile::WriteBehindProfile store(std::chrono::milliseconds(0));
    constexpr int kFiles = 1000, kKeys = 4;
    int lost = 0;
    for (int made = 0; made < kFiles; ++made) {
        const std::string fresh = dir.path + "/new" + std::to_string(made) + ".ini";
        for (int key = 0; key < kKeys; ++key) {
            if (store.Put(fresh, "config", "k" + std::to_string(key), "v") != Outcome::Accepted)
                ++lost;
        }
        for (int key = 0; key < kKeys; ++key) {
            if (store.Get(fresh, "config", "k" + std::to_string(key), "") != "v") ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
}

// One thread changes one file while another reads a second file through the same store:
// each read of the other file first writes what is pending for the first, and a change
// made during that write is kept, not dropped with the switch.
TEST_F(ProfileTest, WriteBehindKeepsChangesWhileAnotherThreadReadsAnotherFile) {
    const std::string other = dir.path + "/other.ini";
    ASSERT_TRUE(fs::WriteWholeFile(other, "[config]\r\nvoice=1\r\n"));
    // The loss needs a change to land inside a rewrite the reader makes: a few rounds
    // of many changes, rewritten as fast as they come.
    constexpr int kRounds = 3, kKeys = 1000;
    for (int round = 0; round < kRounds; ++round) {
        const std::string changed = dir.path + "/round" + std::to_string(round) + ".ini";
        profile::WriteBehindProfile store(std::chrono::milliseconds(0));
        std::atomic<bool> done{false};
        std::thread reader([&] {
            while (!done.load()) store.Get(other, "config", "voice", "");
        });
        for (int key = 0; key < kKeys; ++key)
            store.Put(changed, "config", "k" + std::to_string(key), std::to_string(key));
        done.store(true);
        reader.join();
        store.WriteSoon(false);
        ASSERT_TRUE(store.WaitUntilWritten(std::chrono::seconds(60)));
        int lost = 0;
        for (int key = 0; key < kKeys; ++key) {
            if (GetPrivateProfileString("config", "k" + std::to_string(key), "", changed) !=
                std::to_string(key))
                ++lost;
        }
        EXPECT_EQ(lost, 0) << "round " << round;
    }
}

}  // namespace
