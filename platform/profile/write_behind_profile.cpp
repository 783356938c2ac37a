#include "platform/profile/write_behind_profile.h"

#include <optional>
#include <utility>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"

namespace profile {
namespace {

// A rewrite the file system refuses is tried this many times in all, this far apart,
// before the changes give way to the file as it stands.
constexpr int kWriteAttempts = 3;
constexpr std::chrono::milliseconds kRetryDelay{50};

}  // namespace

WriteBehindProfile::WriteBehindProfile(std::chrono::milliseconds writeDelay)
    : writeDelay_(writeDelay), thread_([this] { Run(); }) {}

WriteBehindProfile::~WriteBehindProfile() {
    {
        std::lock_guard guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

WriteBehindProfile::Disk WriteBehindProfile::ReadDisk(const std::string& fileName) {
    // A file that could not be opened and exists a moment later may just have been
    // made, by this store's own first rewrite among others: it is read again before it
    // counts as unusable. A rename only ever replaces it, so a second failure is real.
    // Something there that is no regular file (a FIFO, a folder) is unusable, not
    // missing: it is refused without waiting and never replaced.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::optional<std::string> bytes = fs::ReadWholeFile(fileName, kMaxProfileFileBytes))
            return {Disk::Kind::Present, std::move(*bytes)};
        if (!fs::EntryExists(fileName)) return {Disk::Kind::Missing, {}};
    }
    return {Disk::Kind::Unusable, {}};
}

// Brings the copy in memory up to the file as it stands.
void WriteBehindProfile::Refresh(std::unique_lock<std::mutex>& lock, std::string_view fileName) {
    if (!loaded_ || fileName != fileName_) {
        // What is pending for the last file goes first, with whatever other threads
        // change in it while a rewrite has the lock let go.
        for (;;) {
            idle_.wait(lock, [&] { return !writing_; });
            if (!pending_) break;
            WriteOnce(lock);
        }
        fileName_ = std::string(fileName);
        loaded_ = false;
    }
    Disk now = ReadDisk(fileName_);
    const bool ours =
        now == disk_ || (writing_ && now.kind == Disk::Kind::Present && now.bytes == inFlight_);
    if (loaded_ && ours) return;
    // Someone else changed it since: theirs is the later change.
    disk_ = std::move(now);
    current_ = disk_.bytes;
    pending_ = false;
    loaded_ = true;
}

// One rewrite of what is pending, the lock let go while the file is written so that
// reads and writes in memory do not wait for it.
void WriteBehindProfile::WriteOnce(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    inFlight_ = current_;
    const std::string bytes = current_, fileName = fileName_;
    const Disk expected = disk_;
    const std::uint64_t changes = changes_;
    lock.unlock();
    // Changed by someone else since it was read: theirs wins, as in Refresh.
    const Disk now = ReadDisk(fileName);
    const bool changed = now != expected;
    const fs::WriteOutcome outcome =
        changed ? fs::WriteOutcome::Failed : fs::ReplaceWholeFile(fileName, bytes, fs::Sync::Cheap);
    lock.lock();
    writing_ = false;
    if (fileName == fileName_) {
        if (outcome == fs::WriteOutcome::Written) {
            ++rewrites_;
            disk_ = {Disk::Kind::Present, bytes};
            if (changes_ == changes) {
                current_ = bytes;
                pending_ = false;
            } else {
                due_ = Clock::now() + writeDelay_;  // the changes made meanwhile
            }
        } else if (!changed && ++failedWrites_ < kWriteAttempts) {
            // Refused for now (another process, or on Windows a reader of the file in
            // the moment of the rename): the changes stay and are written again soon.
            due_ = Clock::now() + kRetryDelay;
        } else {
            if (changed) disk_ = now;
            current_ = disk_.bytes;
            pending_ = false;
        }
        if (outcome == fs::WriteOutcome::Written || !pending_) failedWrites_ = 0;
    }
    idle_.notify_all();
    wake_.notify_all();
}

std::string WriteBehindProfile::Get(std::string_view fileName, std::string_view section,
                                    std::string_view key, std::string_view defaultValue) {
    std::unique_lock lock(mutex_);
    Refresh(lock, fileName);
    return GetProfileString(current_, section, key, defaultValue);
}

WriteBehindProfile::PutOutcome WriteBehindProfile::Put(std::string_view fileName,
                                                       std::string_view section,
                                                       std::string_view key,
                                                       std::string_view value) {
    std::unique_lock lock(mutex_);
    Refresh(lock, fileName);
    if (disk_.kind == Disk::Kind::Unusable) return PutOutcome::Refused;
    if (fs::IsReadOnlyFile(fileName_)) return PutOutcome::ReadOnly;
    current_ = WithProfileString(current_, section, key, value);
    ++changes_;
    if (!pending_) {
        pending_ = true;
        due_ = Clock::now() + writeDelay_;
        wake_.notify_all();
    }
    return PutOutcome::Accepted;
}

void WriteBehindProfile::WriteSoon(bool durable) {
    std::lock_guard guard(mutex_);
    if (!loaded_) return;
    if (pending_) {
        urgent_ = true;
        durable_ = durable_ || durable;
        wake_.notify_all();
    } else if (durable) {
        fs::SyncFileSoon(fileName_);
    }
}

bool WriteBehindProfile::WaitUntilWritten(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, bound, [&] { return !pending_ && !durable_; });
}

std::uint64_t WriteBehindProfile::Rewrites() const {
    std::lock_guard guard(mutex_);
    return rewrites_;
}

void WriteBehindProfile::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_ && !writing_ && (urgent_ || stop_ || Clock::now() >= due_)) {
            WriteOnce(lock);
            continue;
        }
        if (!pending_) {
            // Lock order: this store, then the disk syncer's own lock.
            if (durable_) fs::SyncFileSoon(fileName_);
            durable_ = urgent_ = false;
            idle_.notify_all();
            if (stop_) return;
            wake_.wait(lock);
        } else if (writing_) {
            wake_.wait(lock);  // a rewrite by a caller that is changing files
        } else {
            wake_.wait_until(lock, due_);
        }
    }
}

}  // namespace profile
