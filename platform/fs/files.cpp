/*
 * File helpers shared by every platform: finding a path's folder character by character, a run
 * directory cached under a mutex, whole-file reads and writes over the platform calls, background
 * syncing, temporary piece files, and folder listing and removal. SyncFileSoon queues paths for
 * one detached DiskSyncer thread, and WaitForDiskSyncs blocks until that queue drains or its bound
 * passes. A PieceFile is filled with Restart and Append, then Commit renames it over its target. A
 * PieceFile never committed has its temporary file removed by the destructor.
 */
#include "platform/fs/files.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/fs/folders.h"
#include "platform/fs/system_files.h"
#include "platform/text/code_page.h"

// What every platform shares; the calls into the file system are in linux/ and windows/.

namespace fs {
namespace {

struct RunDirectoryState {
    std::mutex lock;  // guards `directory`
    std::string directory;
};

// A function-local static, so it is built on first use even when called during static
// initialisation.
RunDirectoryState& RunDirectoryStore() {
    static RunDirectoryState state;
    return state;
}

bool IsSeparator(char c) {
    return c == '/' || c == kSeparator;
}

// Atomic, so any thread may count or read it.
std::atomic<std::uint64_t> diskSyncs{0};

}  // namespace

void CountDiskSync() {
    ++diskSyncs;
}

std::string_view FolderOf(std::string_view path) {
    // "\\" (0x5C) can be the trail byte of a code page 936 character, so the search
    // walks characters.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size();) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (IsSeparator(path[i])) last = i;
        // A lead byte from 0x81 to 0xFE takes its next byte with it, so the bytes 0xB1 0x5C are
        // not a separator.
        i += byte >= 0x81 && byte <= 0xFE && i + 1 < path.size() ? 2 : 1;
    }
    if (last == std::string_view::npos) return {};
    // "a/b" gives "a", "/x" gives "/", and a name without separators gives an empty view.
    return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

bool MakeFolders(std::string_view folder) {
    std::error_code error;
    const std::filesystem::path path(NativePath(folder));
    std::filesystem::create_directories(path, error);
    // Success is judged by is_directory alone, so a folder that already exists counts as made.
    return std::filesystem::is_directory(path, error);
}

std::string RunDirectory() {
    RunDirectoryState& state = RunDirectoryStore();
    std::lock_guard guard(state.lock);
    // Found lazily and kept; after OverrideRunDirectory("") the next call falls back to
    // ExecutableDirectory again.
    if (state.directory.empty()) state.directory = ExecutableDirectory();
    return state.directory;
}

void OverrideRunDirectory(std::string_view directory) {
    RunDirectoryState& state = RunDirectoryStore();
    std::lock_guard guard(state.lock);
    state.directory = std::string(directory);
    // Trailing separators go but a lone one stays: "/opt/app//" becomes "/opt/app", and "/" stays
    // "/".
    while (state.directory.size() > 1 && IsSeparator(state.directory.back()))
        state.directory.pop_back();
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
    return ReadWholeFile(path, std::numeric_limits<std::uint64_t>::max() - 1);
}

bool WriteWholeFile(std::string_view path, std::string_view bytes, Sync sync) {
    // Every outcome but Written becomes false.
    return ReplaceWholeFile(path, bytes, sync) == WriteOutcome::Written;
}

namespace {

// The thread that makes files durable for SyncFileSoon. Made once and never destroyed:
// it may still be waiting for work while the process's static objects go.
struct DiskSyncer {
    DiskSyncer() {
        // The thread keeps `this`; the object is never deleted, so the pointer stays valid.
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !pending.empty(); });
            // The front path stays queued while it syncs, so SyncFileSoon sees it as started and
            // WaitForDiskSyncs does not see the queue empty too early.
            const std::string path = pending.front();
            lock.unlock();
            SyncFile(path);
            lock.lock();
            pending.pop_front();
            // Waiters are woken after each sync and check for an empty queue themselves.
            idle.notify_all();
        }
    }

    std::mutex mutex;  // guards `pending`
    std::condition_variable wake, idle;
    // Paths to sync; the front one is being synced while the list is not empty.
    std::deque<std::string> pending;
};

DiskSyncer& Syncer() {
    // Allocated and never deleted, so exit never destroys it under the running thread.
    static DiskSyncer* const syncer = new DiskSyncer;
    return *syncer;
}

}  // namespace

void SyncFileSoon(std::string_view path) {
    DiskSyncer& syncer = Syncer();
    std::lock_guard guard(syncer.mutex);
    // Already waiting its turn (not the front one, whose sync may have begun before
    // the latest write): that sync will take this write too.
    if (std::find(syncer.pending.begin() + (syncer.pending.empty() ? 0 : 1), syncer.pending.end(),
                  path) != syncer.pending.end()) {
        return;
    }
    syncer.pending.emplace_back(path);
    syncer.wake.notify_one();
}

bool WaitForDiskSyncs(std::chrono::milliseconds bound) {
    DiskSyncer& syncer = Syncer();
    std::unique_lock lock(syncer.mutex);
    // True when the queue drained within `bound`, false on timeout. The first call also starts the
    // thread.
    return syncer.idle.wait_for(lock, bound, [&] { return syncer.pending.empty(); });
}

PieceFile::PieceFile(std::string_view folder) : file(MakeTemporaryFile(folder)) {}

PieceFile::~PieceFile() {
    // A negative descriptor means MakeTemporaryFile failed or Commit already ran.
    if (file.fd < 0) return;
    CloseDescriptor(file.fd);
    RemoveFile(file.path);
}

bool PieceFile::Restart() {
    if (file.fd < 0) return false;
    // The failure is cleared only when emptying the file succeeds.
    failed = !EmptyDescriptor(file.fd);
    size = 0;
    return !failed;
}

bool PieceFile::Append(std::string_view bytes) {
    if (!Good()) return false;
    // Once failed, a piece stays failed until Restart.
    if (!WriteToDescriptor(file.fd, bytes))
        failed = true;
    else
        size += bytes.size();
    return !failed;
}

bool PieceFile::Commit(std::string_view path) {
    if (file.fd < 0) return false;
    CloseDescriptor(file.fd);
    file.fd = -1;
    // A failed piece or a failed rename removes the temporary file and leaves `path` as it was;
    // the descriptor was set to -1 first, so the destructor does nothing more.
    const bool renamed = !failed && RenameOver(file.path, path);
    if (!renamed) RemoveFile(file.path);
    return renamed;
}

std::uint64_t DiskSyncCount() {
    return diskSyncs.load();
}

bool IsTemporaryName(std::string_view name) {
    constexpr std::size_t kRandomPart = 6;  // mkostemps's XXXXXX
    // The name must be exactly prefix, six characters and suffix long, and the six may be only
    // ASCII letters and digits.
    if (name.size() != kTemporaryPrefix.size() + kRandomPart + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(kTemporaryPrefix.size(), kRandomPart);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

namespace {

// A name the file system gave, as the program holds names.
std::string AnsiName(const std::filesystem::path& name) {
#ifdef _WIN32
    const std::wstring wide = name.wstring();
    // Each 16-bit wchar_t unit is copied into the u16string as it is.
    return text::WideToAnsi(std::u16string(wide.begin(), wide.end()));
#else
    return text::Utf8BytesToAnsi(name.string());
#endif
}

}  // namespace

std::vector<FolderFile> ListFolderFiles(std::string_view folder, std::size_t maxFiles) {
    std::vector<FolderFile> files;
    std::error_code error;
    std::filesystem::directory_iterator entries(std::filesystem::path(NativePath(folder)), error);
    if (error) return files;
    for (auto entry = entries; entry != std::filesystem::directory_iterator();
         entry.increment(error)) {
        // Listing stops at the first iteration error or once maxFiles are kept; later entries are
        // dropped.
        if (error || files.size() >= maxFiles) break;
        std::error_code statError;
        // is_regular_file follows links, so the is_symlink check keeps out links to regular files.
        if (!entry->is_regular_file(statError) || entry->is_symlink(statError)) continue;
        const std::uint64_t size = entry->file_size(statError);
        if (statError) continue;
        const auto written = entry->last_write_time(statError);
        if (statError) continue;
        // The write time is taken as whole seconds since the system clock's epoch.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(written).time_since_epoch());
        files.push_back({AnsiName(entry->path().filename()), size, seconds.count()});
    }
    return files;
}

bool RemoveFile(std::string_view path) {
    const std::filesystem::path native(NativePath(path));
    std::error_code error;
    // symlink_status does not follow links, so a link, a folder or a missing path returns false
    // and nothing is removed.
    const std::filesystem::file_status status = std::filesystem::symlink_status(native, error);
    if (error || !std::filesystem::is_regular_file(status)) return false;
    return std::filesystem::remove(native, error) && !error;
}

}  // namespace fs
