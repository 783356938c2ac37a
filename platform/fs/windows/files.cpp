#include "platform/fs/files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/fs/system_files.h"
#include "platform/text/code_page.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace fs {
NativeString NativePath(std::string_view path) {
    const std::u16string wide = text::AnsiToWide(path);
    return std::wstring(wide.begin(), wide.end());
}

namespace {

std::string FromNative(std::wstring_view native) {
    return text::WideToAnsi(std::u16string(native.begin(), native.end()));
}

// Closes a handle on scope exit.
struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Opens a regular file, or refuses without waiting: a pipe, a device or a folder in
// the file's place is no file to read. Shared with every other opener, so that a
// reader never keeps the program's own replacement from happening.
HANDLE OpenRegularFile(const std::wstring& native, DWORD access) {
    HANDLE file = ::CreateFileW(native.c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool CountedSync(HANDLE file) {
    CountDiskSync();
    return ::FlushFileBuffers(file) != 0;
}

bool IsRegular(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Errors that mean another process (an editor, a virus scanner, an indexer) holds the
// file for now; the replacement is tried again until kReplaceRetryBound runs out.
bool HeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Puts the temporary in the target's place with one rename, through to the disk. Not
// ReplaceFileW: it moves the old file aside first (measured under Wine), and a reader
// in between finds no file at all, where a rename leaves it the old one or the new.
bool PutInPlace(const std::wstring& temporary, const std::wstring& target) {
    const auto deadline = std::chrono::steady_clock::now() + kReplaceRetryBound;
    for (auto pause = std::chrono::milliseconds(10);;
         pause = std::min(pause * 2, kReplaceRetryPause)) {
        if (::MoveFileExW(temporary.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        if (!HeldByAnother(::GetLastError()) || std::chrono::steady_clock::now() + pause > deadline)
            return false;
        std::this_thread::sleep_for(pause);
    }
}

// A new temporary of our naming in `folder`, open for writing, shared with no one
// until it is closed.
HANDLE CreateTemporary(std::string_view folder, std::string& path) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kTemporaryPrefix);
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        name += kTemporarySuffix;
        const std::string candidate = std::string(folder) + kSeparator + name;
        HANDLE file = ::CreateFileW(NativePath(candidate).c_str(), GENERIC_WRITE | DELETE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            path = candidate;
            return file;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string ExecutableDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};  // the longest path Windows has
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : FromNative(path.substr(0, separator));
}

std::optional<std::string> ReadWholeFile(std::string_view path, std::uint64_t maxBytes) {
    Handle file{OpenRegularFile(NativePath(path), GENERIC_READ)};
    if (file.handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::uint64_t wanted =
            std::min<std::uint64_t>(sizeof buffer, maxBytes + 1 - bytes.size());
        DWORD got = 0;
        if (!::ReadFile(file.handle, buffer, static_cast<DWORD>(wanted), &got, nullptr))
            return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, got);
        if (bytes.size() > maxBytes) return std::nullopt;
    }
    return bytes;
}

bool IsReadOnlyFile(std::string_view path) {
    const std::wstring native = NativePath(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (!IsRegular(attributes)) return false;
    if (attributes & FILE_ATTRIBUTE_READONLY) return true;
    // Access rules may forbid writing too; a file merely held by another process is
    // not read-only.
    Handle file{::CreateFileW(native.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    return file.handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED;
}

WriteOutcome ReplaceWholeFile(std::string_view path, std::string_view bytes, Sync sync) {
    // Replacing would take a read-only file as readily as any other; the user made it
    // read-only so that it stays as it is.
    if (IsReadOnlyFile(path)) return WriteOutcome::ReadOnly;
    const std::wstring target = NativePath(path);

    const std::string_view folder = FolderOf(path);
    std::string temporaryPath;
    HANDLE made = CreateTemporary(folder.empty() ? "." : folder, temporaryPath);
    if (made == INVALID_HANDLE_VALUE) return WriteOutcome::Failed;
    const std::wstring temporary = NativePath(temporaryPath);
    const bool written = WriteAll(made, bytes) && (sync == Sync::Cheap || CountedSync(made));
    ::CloseHandle(made);
    if (!written || !PutInPlace(temporary, target)) {
        ::DeleteFileW(temporary.c_str());
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

bool SyncFile(std::string_view path) {
    // No folder to sync on Windows: a new file's name was moved in with write-through.
    Handle file{OpenRegularFile(NativePath(path), GENERIC_WRITE)};
    return file.handle != INVALID_HANDLE_VALUE && CountedSync(file.handle);
}

bool WriteToDescriptor(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = ::_write(fd, bytes.data(), chunk);
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool EmptyDescriptor(int fd) {
    return ::_chsize_s(fd, 0) == 0 && ::_lseeki64(fd, 0, SEEK_SET) == 0;
}

void CloseDescriptor(int fd) {
    ::_close(fd);
}

bool RenameOver(std::string_view from, std::string_view to) {
    return PutInPlace(NativePath(from), NativePath(to));
}

TemporaryFile MakeTemporaryFile(std::string_view folder) {
    std::string path;
    HANDLE file = CreateTemporary(folder, path);
    if (file == INVALID_HANDLE_VALUE) return {};
    // A C runtime descriptor, as on Linux; closing it closes the handle.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        ::DeleteFileW(NativePath(path).c_str());
        return {};
    }
    return {fd, path};
}

std::size_t RemoveStaleTemporaries(std::string_view folder) {
    const std::wstring pattern = NativePath(std::string(folder) + kSeparator + "*");
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FILETIME nowTime;
    ::GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                         time.dwLowDateTime);
    };
    constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns
    std::size_t removed = 0;
    do {
        const std::string name = FromNative(entry.cFileName);
        // Only our own naming: a user's "config.ini.backup" is never touched. Windows
        // has no private mode to tell our temporaries further; the naming decides.
        if (!IsTemporaryName(name)) continue;
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        // A clock set back makes a temporary look young or from the future; either
        // way an age beyond the bound, in either direction, is stale.
        const std::int64_t age = ticks(nowTime) - ticks(entry.ftLastWriteTime);
        if ((age < 0 ? -age : age) <= kStaleTemporaryAge.count() * kTicksPerSecond) continue;
        if (::DeleteFileW(NativePath(std::string(folder) + kSeparator + name).c_str())) ++removed;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return removed;
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(NativePath(path).c_str(), GetFileExInfoStandard, &data) ||
        !IsRegular(data.dwFileAttributes)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool FileExists(std::string_view path) {
    return IsRegular(::GetFileAttributesW(NativePath(path).c_str()));
}

bool EntryExists(std::string_view path) {
    return ::GetFileAttributesW(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace fs
