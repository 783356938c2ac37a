#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "temp_dir.h"

namespace {

TEST(Files, WriteReadSizeExistence) {
    TempDir dir;
    const std::string path = dir.path + "/a.txt";
    EXPECT_FALSE(fs::FileExists(path));
    EXPECT_FALSE(fs::ReadWholeFile(path).has_value());
    EXPECT_FALSE(fs::FileSize(path).has_value());

    ASSERT_TRUE(fs::WriteWholeFile(path, std::string("x\0y", 3)));
    EXPECT_TRUE(fs::FileExists(path));
    EXPECT_EQ(fs::ReadWholeFile(path), std::string("x\0y", 3));
    EXPECT_EQ(fs::FileSize(path), 3u);

    // Replacing leaves no temporary file behind.
    ASSERT_TRUE(fs::WriteWholeFile(path, ""));
    EXPECT_EQ(fs::FileSize(path), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(Files, WriteIntoMissingFolderFails) {
    TempDir dir;
    EXPECT_FALSE(fs::WriteWholeFile(dir.path + "/caches/lists/1.txt", "x"));
    EXPECT_FALSE(fs::FileExists(dir.path + "/caches"));
}

int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// A file the user made read-only stays as it is (even for root, who may write
// anything); a replaced file keeps its mode.
TEST(Files, ReadOnlyFileIsRefusedAndModesAreKept) {
    TempDir dir;
    const std::string path = dir.path + "/config.ini";
    ASSERT_TRUE(fs::WriteWholeFile(path, "[config]\r\n"));
    EXPECT_EQ(ModeOf(path), 0644);
    EXPECT_FALSE(fs::IsReadOnlyFile(path));

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(fs::IsReadOnlyFile(path));
    EXPECT_EQ(fs::ReplaceWholeFile(path, "changed"), fs::WriteOutcome::ReadOnly);
    EXPECT_FALSE(fs::WriteWholeFile(path, "changed"));
    EXPECT_EQ(fs::ReadWholeFile(path), "[config]\r\n");
    EXPECT_EQ(ModeOf(path), 0444);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    for (const int mode : {0600, 0640, 0664}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(fs::ReplaceWholeFile(path, "x"), fs::WriteOutcome::Written);
        EXPECT_EQ(ModeOf(path), mode);
    }
    EXPECT_FALSE(fs::IsReadOnlyFile(dir.path + "/missing.ini"));
}

// Only temporaries of our own naming, still private and old enough to belong to
// no write in progress, are removed.
TEST(Files, StaleTemporariesAreRemoved) {
    TempDir dir;
    const auto make = [&](const std::string& name, int mode, bool old) {
        const std::string path = dir.path + "/" + name;
        EXPECT_TRUE(fs::WriteWholeFile(path, std::string(100, 't')));
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        if (old) {
            const timeval past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
            EXPECT_EQ(::utimes(path.c_str(), past), 0);
        }
    };
    struct Case {
        std::string name;
        int mode;
        bool old;
        bool removed;
    } cases[] = {
        {"config.ini.Ab12Cd", 0600, true, true},
        {"search.txt.zzzzzz", 0600, true, true},
        {"cover.jpg.000000", 0600, true, true},
        {"config.ini.Xy34Ef", 0600, false, false},  // a write may be in progress
        {"config.ini", 0600, true, false},
        {"config.ini.Ab12C", 0600, true, false},
        {"config.ini.Ab12C!", 0600, true, false},
        {"notes.doc.Ab12Cd", 0600, true, false},
        {"notes.txt.Ab12Cd", 0644, true, false},  // shared: not a temporary of ours
    };
    for (const Case& c : cases) make(c.name, c.mode, c.old);
    std::filesystem::create_directory(dir.path + "/lists.txt.ABCDEF");

    EXPECT_EQ(fs::RemoveStaleTemporaries(dir.path), 3u);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(dir.path + "/" + c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/lists.txt.ABCDEF"));
    EXPECT_EQ(fs::RemoveStaleTemporaries(dir.path + "/missing"), 0u);
}

TEST(Files, PathsAreCodePage936) {
    TempDir dir;
    ASSERT_TRUE(fs::WriteWholeFile(dir.path + "/三体.txt", "x"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path) / u8"三体.txt"));
}

TEST(Files, RunDirectoryHasNoTrailingSeparator) {
    const std::string dir = fs::RunDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(dir + "/platform_tests"));
}

}  // namespace
