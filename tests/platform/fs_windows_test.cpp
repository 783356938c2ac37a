// The Windows expectations of the file tests whose Linux form rests on POSIX modes:
// a read-only file is one with the read-only attribute, and with no private mode to
// tell a temporary by, the naming alone (and the age) decides which go.

#include <gtest/gtest.h>
#include <io.h>

#include <chrono>
#include <filesystem>

#include "platform/fs/files.h"
#include "platform/fs/folders.h"
#include "temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

void MakeReadOnly(const std::string& path, bool readOnly) {
    stdfs::permissions(
        path, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
        readOnly ? stdfs::perm_options::remove : stdfs::perm_options::add);
}

TEST(WindowsFiles, ReadOnlyAttributeIsRefusedAndKept) {
    TempDir dir;
    const std::string path = dir.path + "/config.ini";
    ASSERT_TRUE(fs::WriteWholeFile(path, "[config]\r\n"));
    EXPECT_FALSE(fs::IsReadOnlyFile(path));

    MakeReadOnly(path, true);
    EXPECT_TRUE(fs::IsReadOnlyFile(path));
    EXPECT_EQ(fs::ReplaceWholeFile(path, "changed"), fs::WriteOutcome::ReadOnly);
    EXPECT_EQ(fs::ReadWholeFile(path), "[config]\r\n");
    EXPECT_TRUE(fs::IsReadOnlyFile(path));
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir.path), {}), 1);

    MakeReadOnly(path, false);
    EXPECT_EQ(fs::ReplaceWholeFile(path, "x"), fs::WriteOutcome::Written);
    EXPECT_EQ(fs::ReadWholeFile(path), "x");
    EXPECT_FALSE(fs::IsReadOnlyFile(path));
    EXPECT_FALSE(fs::IsReadOnlyFile(dir.path + "/missing.ini"));
}

// Temporaries of our naming that are old enough go, one the user named so too (on
// Linux its shared mode keeps it); other names, folders and young temporaries stay.
TEST(WindowsFiles, StaleTemporariesAreRemoved) {
    TempDir dir;
    const auto anHourAgo = stdfs::file_time_type::clock::now() - std::chrono::hours(1);
    // Made as a write makes it, left behind as by a kill.
    const auto leftBehind = [&](bool old) {
        const fs::TemporaryFile left = fs::MakeTemporaryFile(dir.path);
        EXPECT_GE(left.fd, 0);
        ::_close(left.fd);
        if (old) stdfs::last_write_time(left.path, anHourAgo);
        return left.path;
    };
    const std::string oldOne = leftBehind(true), otherOldOne = leftBehind(true);
    const std::string young = leftBehind(false);
    // The user's own files, an hour old: one of our naming, written as any file is.
    for (const char* name : {".velmorandis-Sh4red.tmp", "config.ini.Ab12Cd", "config.ini"}) {
        const std::string path = dir.path + "/" + name;
        ASSERT_TRUE(fs::WriteWholeFile(path, "t"));
        stdfs::last_write_time(path, anHourAgo);
    }
    stdfs::create_directory(dir.path + "/.velmorandis-ABCDEF.tmp");

    EXPECT_EQ(fs::RemoveStaleTemporaries(dir.path), 3u);
    EXPECT_FALSE(stdfs::exists(oldOne));
    EXPECT_FALSE(stdfs::exists(otherOldOne));
    EXPECT_FALSE(stdfs::exists(dir.path + "/.velmorandis-Sh4red.tmp"));
    EXPECT_TRUE(stdfs::exists(young));
    for (const char* name : {"config.ini.Ab12Cd", "config.ini", ".velmorandis-ABCDEF.tmp"}) {
        EXPECT_TRUE(stdfs::exists(dir.path + "/" + name)) << name;
    }
    EXPECT_EQ(fs::RemoveStaleTemporaries(dir.path + "/missing"), 0u);
}

// %APPDATA% and %LOCALAPPDATA%: absolute folders that exist, and writable here.
TEST(WindowsFiles, PerUserFoldersAreTheKnownFolders) {
    for (const std::string& folder : {fs::UserConfigFolder(), fs::UserCacheFolder()}) {
        ASSERT_GE(folder.size(), 3u);
        EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
        EXPECT_TRUE(stdfs::is_directory(folder)) << folder;
        EXPECT_TRUE(fs::CanWriteInFolder(folder)) << folder;
    }
    EXPECT_NE(fs::UserConfigFolder(), fs::UserCacheFolder());
}

}  // namespace
