#include <gtest/gtest.h>
#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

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

// A file written piece by piece stands under its name only once committed; a restart
// drops what came before, and one dropped uncommitted leaves nothing in the folder.
TEST(Files, PieceFileAppearsOnlyWhenCommitted) {
    TempDir dir;
    const std::string path = dir.path + "/chapter.mp3";
    {
        fs::PieceFile file(dir.path);
        ASSERT_TRUE(file.Good());
        EXPECT_TRUE(file.Append("redirect body"));
        EXPECT_TRUE(file.Restart());
        EXPECT_TRUE(file.Append("ab"));
        EXPECT_TRUE(file.Append("cd"));
        EXPECT_EQ(file.Size(), 4u);
        EXPECT_FALSE(fs::FileExists(path));
        EXPECT_TRUE(file.Commit(path));
    }
    EXPECT_EQ(fs::ReadWholeFile(path), "abcd");
    {
        fs::PieceFile dropped(dir.path);
        EXPECT_TRUE(dropped.Append("never kept"));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
    // Into a folder that is not there: nothing to write to, nothing committed.
    fs::PieceFile nowhere(dir.path + "/missing");
    EXPECT_FALSE(nowhere.Good());
    EXPECT_FALSE(nowhere.Append("x"));
    EXPECT_FALSE(nowhere.Commit(dir.path + "/missing/x.mp3"));
}

TEST(Files, WriteIntoMissingFolderFails) {
    TempDir dir;
    EXPECT_FALSE(fs::WriteWholeFile(dir.path + "/caches/lists/1.txt", "x"));
    EXPECT_FALSE(fs::FileExists(dir.path + "/caches"));
}

// Only durable writes and syncs wait for the disk; a cheap write is read back at once
// all the same.
TEST(Files, OnlyDurableWritesAndSyncsWaitForTheDisk) {
    TempDir dir;
    const std::string path = dir.path + "/config.ini";
    const std::uint64_t before = fs::DiskSyncCount();
    ASSERT_TRUE(fs::WriteWholeFile(path, "cheap", fs::Sync::Cheap));
    EXPECT_EQ(fs::ReadWholeFile(path), "cheap");
    EXPECT_EQ(fs::DiskSyncCount(), before);
    ASSERT_TRUE(fs::WriteWholeFile(path, "durable"));
    EXPECT_EQ(fs::DiskSyncCount(), before + 1);
    EXPECT_TRUE(fs::SyncFile(path));
    EXPECT_EQ(fs::DiskSyncCount(), before + 2);
    EXPECT_FALSE(fs::SyncFile(dir.path + "/missing.ini"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    // Asked for from this thread, done on another; asked for twice while waiting its
    // turn, done at least once and never more often than asked.
    fs::SyncFileSoon(path);
    fs::SyncFileSoon(path);
    ASSERT_TRUE(fs::WaitForDiskSyncs());
    EXPECT_GE(fs::DiskSyncCount(), before + 3);
    EXPECT_LE(fs::DiskSyncCount(), before + 4);
}

// A reader holding the file open does not make a write fail: on Windows its handle
// keeps the replacement from happening until it closes, and the write tries again
// for kReplaceRetryBound; on Linux the rename goes through at once. A holder that
// stays past the bound makes the write fail and leaves the file as it was.
TEST(Files, AWriteOutwaitsAReaderThatLetsGo) {
    TempDir dir;
    const std::string path = dir.path + "/config.ini";
    ASSERT_TRUE(fs::WriteWholeFile(path, "old"));
    {
        auto reader = std::make_unique<std::ifstream>(path, std::ios::binary);
        ASSERT_TRUE(reader->is_open());
        std::thread release([&] {
            std::this_thread::sleep_for(fs::kReplaceRetryBound / 4);
            reader.reset();
        });
        EXPECT_TRUE(fs::WriteWholeFile(path, "new"));
        release.join();
    }
    EXPECT_EQ(fs::ReadWholeFile(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

#ifdef _WIN32
    std::ifstream holder(path, std::ios::binary);
    ASSERT_TRUE(holder.is_open());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fs::WriteWholeFile(path, "newer"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, fs::kReplaceRetryBound / 2);
    holder.close();
    EXPECT_EQ(fs::ReadWholeFile(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
#endif
}

#ifndef _WIN32
// POSIX only: fork and kill, modes, utimes. fs_windows_test.cpp holds the Windows
// expectations for read-only files and stale temporaries.

// A process killed while it rewrites a file, at any moment, leaves the old file or the
// new one whole, never a mix or a part: a child rewrites a large file over and over
// with cheap writes and is killed at different moments. Some kills must land inside a
// write (its temporary is left behind), or the test would prove nothing: every other
// round kills as soon as a temporary is seen, whatever the speed of the build.
bool HasTemporary(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != "config.ini") return true;
    }
    return false;
}

TEST(Files, AKilledCheapWriteLeavesTheOldOrTheNewFile) {
    TempDir dir;
    const std::string path = dir.path + "/config.ini";
    const std::string first(4 << 20, 'a'), second = std::string(4 << 20, 'b') + "end";
    ASSERT_TRUE(fs::WriteWholeFile(path, first));
    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            [[maybe_unused]] const ssize_t sent = ::write(ready[1], "r", 1);
            for (bool flip = false;; flip = !flip) {
                fs::ReplaceWholeFile(path, flip ? first : second, fs::Sync::Cheap);
            }
        }
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        ASSERT_EQ(::poll(&wait, 1, 10000), 1) << "the writer did not start";
        ::close(ready[0]);
        if (round % 2 == 0) {
            // Kills spread over a few writes' time.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 350));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!HasTemporary(dir.path) && std::chrono::steady_clock::now() < deadline) {
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::optional<std::string> now = fs::ReadWholeFile(path);
        ASSERT_TRUE(now.has_value());
        EXPECT_TRUE(*now == first || *now == second)
            << "round " << round << ": " << now->size() << " bytes";
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            if (entry.path().filename() == "config.ini") continue;
            // What the next start's clean-up would take.
            EXPECT_TRUE(fs::IsTemporaryName(entry.path().filename().string())) << entry.path();
            ++interrupted;
            std::filesystem::remove(entry.path());
        }
    }
    EXPECT_GT(interrupted, 0);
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
// no write in progress, are removed: a user's files an hour old stay whatever their
// name, those that look like what older versions made among them.
TEST(Files, StaleTemporariesAreRemoved) {
    TempDir dir;
    const auto age = [](const std::string& path, bool old) {
        if (!old) return;
        const timeval anHourAgo = {std::time(nullptr) - 3600, 0};
        const timeval times[2] = {anHourAgo, anHourAgo};
        EXPECT_EQ(::utimes(path.c_str(), times), 0) << path;
    };
    struct Case {
        std::string name;
        int mode;
        bool old;
        bool removed;
    } cases[] = {
        {".velmorandis-Ab12Cd.tmp", 0600, true, true},
        {".velmorandis-zz0000.tmp", 0600, true, true},
        {".velmorandis-Xy34Ef.tmp", 0600, false, false},  // a write may be in progress
        {".velmorandis-Sh4red.tmp", 0644, true, false},   // shared: not a temporary
        {".velmorandis-Ab12C.tmp", 0600, true, false},
        {".velmorandis-Ab12C!.tmp", 0600, true, false},
        {"velmorandis-Ab12Cd.tmp", 0600, true, false},
        {".velmorandis-Ab12Cd.tmp.bak", 0600, true, false},
        {"config.ini.backup", 0600, true, false},
        {"notes.txt.Keep12", 0600, true, false},
        {"config.ini.Ab12Cd", 0600, true, false},  // an older version's form, or a user's
        {"config.ini", 0600, true, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path + "/" + c.name;
        EXPECT_TRUE(fs::WriteWholeFile(path, std::string(100, 't')));
        EXPECT_EQ(::chmod(path.c_str(), c.mode), 0);
        age(path, c.old);
    }
    // One made as a write makes it, left behind as by a kill.
    const fs::TemporaryFile left = fs::MakeTemporaryFile(dir.path);
    ASSERT_GE(left.fd, 0);
    ::close(left.fd);
    age(left.path, true);
    std::filesystem::create_directory(dir.path + "/.velmorandis-ABCDEF.tmp");

    EXPECT_EQ(fs::RemoveStaleTemporaries(dir.path), 3u);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(dir.path + "/" + c.name), !c.removed) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(left.path));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/.velmorandis-ABCDEF.tmp"));
    EXPECT_EQ(fs::RemoveStaleTemporaries(dir.path + "/missing"), 0u);
}

#endif  // _WIN32

TEST(Files, PathsAreCodePage936) {
    TempDir dir;
    ASSERT_TRUE(fs::WriteWholeFile(dir.path + "/三体.txt", "x"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path) / u8"三体.txt"));
}

TEST(Files, RunDirectoryHasNoTrailingSeparator) {
    const std::string dir = fs::RunDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_NE(dir.back(), '\\');
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::exists(dir + "/platform_tests.exe"));
#else
    EXPECT_TRUE(std::filesystem::exists(dir + "/platform_tests"));
#endif
}

}  // namespace
