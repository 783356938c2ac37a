#include <gtest/gtest.h>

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
