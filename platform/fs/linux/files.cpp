#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/fs/system_files.h"
#include "platform/text/code_page.h"

namespace fs {
NativeString NativePath(std::string_view path) {
    return text::AnsiToUtf8Bytes(path);
}

namespace {}  // namespace

std::string ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return text::Utf8BytesToAnsi(exe.parent_path().string());
}

namespace {

// Closes a file descriptor on scope exit.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Opens a regular file to read, or refuses: without O_NONBLOCK, opening a FIFO waits
// for a writer, for ever if none comes. Reads of a regular file never wait, so the
// flag changes nothing for them.
int OpenRegularFile(const std::string& native) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CountedSync(int fd) {
    CountDiskSync();
    return ::fsync(fd) == 0;
}

}  // namespace

std::optional<std::string> ReadWholeFile(std::string_view path, std::uint64_t maxBytes) {
    FileDescriptor file{OpenRegularFile(NativePath(path))};
    if (file.fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::uint64_t wanted =
            std::min<std::uint64_t>(sizeof buffer, maxBytes + 1 - bytes.size());
        const ssize_t got = ::read(file.fd, buffer, static_cast<std::size_t>(wanted));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) return std::nullopt;
    }
    return bytes;
}

bool IsReadOnlyFile(std::string_view path) {
    const std::string native = NativePath(path);
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::access(native.c_str(), W_OK) != 0;
}

WriteOutcome ReplaceWholeFile(std::string_view path, std::string_view bytes, Sync sync) {
    const std::string target = NativePath(path);
    // A rename would replace a read-only file as readily as any other; the user
    // made it read-only so that it stays as it is.
    if (IsReadOnlyFile(path)) return WriteOutcome::ReadOnly;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    const std::string_view folder = FolderOf(path);
    const TemporaryFile made = MakeTemporaryFile(folder.empty() ? "." : folder);
    FileDescriptor file{made.fd};
    if (file.fd < 0) return WriteOutcome::Failed;
    const std::string temporary = NativePath(made.path);
    const bool written = WriteAll(file.fd, bytes) && (sync == Sync::Cheap || CountedSync(file.fd));
    // The temporary is private; the result keeps the permissions (and, for
    // root, the owner) of the file it replaces, or those of an ordinary file.
    if (exists) {
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored =
                ::fchown(file.fd, existing.st_uid, existing.st_gid);
        }
        ::fchmod(file.fd, existing.st_mode & 07777);
    } else {
        ::fchmod(file.fd, 0644);
    }
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

bool SyncFile(std::string_view path) {
    const std::string native = NativePath(path);
    FileDescriptor file{OpenRegularFile(native)};
    if (file.fd < 0 || !CountedSync(file.fd)) return false;
    const std::string::size_type slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : native.substr(0, slash);
    FileDescriptor directory{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // Some file systems cannot sync a folder; the file's own bytes are safe all the same.
    if (directory.fd >= 0) ::fsync(directory.fd);
    return true;
}

bool WriteToDescriptor(int fd, std::string_view bytes) {
    return WriteAll(fd, bytes);
}

bool EmptyDescriptor(int fd) {
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
}

void CloseDescriptor(int fd) {
    ::close(fd);
}

bool RenameOver(std::string_view from, std::string_view to) {
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

TemporaryFile MakeTemporaryFile(std::string_view folder) {
    std::string pattern = NativePath(folder) + "/" + std::string(kTemporaryPrefix) + "XXXXXX" +
                          std::string(kTemporarySuffix);
    const int fd =
        ::mkostemps(pattern.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0) return {};
    // The made part is ASCII, the same in code page 936.
    return {fd, std::string(folder) + pattern.substr(pattern.rfind('/'))};
}

std::size_t RemoveStaleTemporaries(std::string_view folder) {
    const std::string native = NativePath(folder);
    std::error_code error;
    std::filesystem::directory_iterator entries(native, error);
    if (error) return 0;
    const std::time_t now = std::time(nullptr);
    std::size_t removed = 0;
    for (const std::filesystem::directory_entry& entry : entries) {
        // Only our own naming: a user's "config.ini.backup" or "notes.txt.Keep12" looks
        // like what older versions made ("<name>.XXXXXX") and is never touched.
        if (!IsTemporaryName(entry.path().filename().string())) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) continue;
        // A clock set back makes a temporary look young or from the future; either
        // way an age beyond the bound, in either direction, is stale.
        const std::time_t age = now > info.st_mtime ? now - info.st_mtime : info.st_mtime - now;
        if (age <= kStaleTemporaryAge.count()) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool FileExists(std::string_view path) {
    struct stat info {};
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EntryExists(std::string_view path) {
    struct stat info {};
    return ::stat(NativePath(path).c_str(), &info) == 0;
}

}  // namespace fs
