#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/text/code_page.h"

namespace fs {
namespace {

std::string NativePath(std::string_view path) { return text::AnsiToUtf8Bytes(path); }

struct RunDirectoryState {
    std::mutex lock;  // guards `directory`
    std::string directory;
};

RunDirectoryState& RunDirectoryStore() {
    static RunDirectoryState state;
    return state;
}

std::string ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return text::Utf8BytesToAnsi(exe.parent_path().string());
}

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

}  // namespace

std::string RunDirectory() {
    RunDirectoryState& state = RunDirectoryStore();
    std::lock_guard guard(state.lock);
    if (state.directory.empty()) state.directory = ExecutableDirectory();
    return state.directory;
}

void OverrideRunDirectory(std::string_view directory) {
    RunDirectoryState& state = RunDirectoryStore();
    std::lock_guard guard(state.lock);
    state.directory = std::string(directory);
    while (state.directory.size() > 1 && state.directory.back() == '/') state.directory.pop_back();
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
    FileDescriptor file{::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
    const std::string target = NativePath(path);
    std::string temporary = target + ".XXXXXX";
    FileDescriptor file{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.fd < 0) return false;
    const bool written = WriteAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    // mkostemp makes the file private; give it the permissions of an ordinary file.
    ::fchmod(file.fd, 0644);
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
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

}  // namespace fs
