#pragma once

// One private-profile file held in memory and written behind its changes. A knob drag
// writes a key at every step; rewriting the file each time (a temporary, a rename) costs
// far more than the change. Here a write changes the copy in memory, and the store's own
// thread rewrites the file within kWriteBehindDelay of the first change not yet written,
// or at once when asked (the end of a drag, the exit).
//  - A read after a write sees the new value at once.
//  - Each read and write first reads the file (a few hundred bytes): when it holds other
//    bytes than the store last read or wrote, someone else changed it (a user's editor,
//    a removal), and what it holds now wins over changes not yet written, as it would
//    have had they been written at once.
//  - The rules of the direct functions stay: a file over kMaxProfileFileBytes or that
//    cannot be read reads as missing and is never rewritten; a read-only file is not
//    written; a rewrite goes through fs::ReplaceWholeFile, so the file is always the old
//    one or the new one; a rewrite that fails drops the changes it held.
// Thread-safe; one file at a time (a read or write of another file first writes what
// is pending for the last one).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace profile {

// How long a change may wait in memory before the file is rewritten: while a drag goes
// on, the file lags the knob by at most this (plus one rewrite).
inline constexpr std::chrono::milliseconds kWriteBehindDelay{250};

class WriteBehindProfile {
  public:
    explicit WriteBehindProfile(std::chrono::milliseconds writeDelay = kWriteBehindDelay);
    // Writes what is pending, then ends the thread.
    ~WriteBehindProfile();
    WriteBehindProfile(const WriteBehindProfile&) = delete;
    WriteBehindProfile& operator=(const WriteBehindProfile&) = delete;

    // As GetPrivateProfileString.
    std::string Get(std::string_view fileName, std::string_view section, std::string_view key,
                    std::string_view defaultValue);

    // Accepted: in memory now, in the file soon. ReadOnly: the file is read-only and
    // stays as it is. Refused: the file is too large or unreadable to be rewritten.
    enum class PutOutcome { Accepted, ReadOnly, Refused };
    PutOutcome Put(std::string_view fileName, std::string_view section, std::string_view key,
                   std::string_view value);

    // Has the store's thread write what is pending now instead of at its time, then,
    // when `durable`, has the file synced to the disk (fs::SyncFileSoon). The caller
    // does not wait.
    void WriteSoon(bool durable);

    // Waits until nothing is pending and the sync WriteSoon asked for has been handed
    // on; false when `bound` ran out first.
    bool WaitUntilWritten(std::chrono::milliseconds bound);

    // How many times the file has been rewritten; tests and benches read it.
    std::uint64_t Rewrites() const;

  private:
    // The file as read: missing, its bytes, or there but not to be rewritten.
    struct Disk {
        enum class Kind { Missing, Present, Unusable } kind = Kind::Missing;
        std::string bytes;
        bool operator==(const Disk&) const = default;
    };
    static Disk ReadDisk(const std::string& fileName);

    using Clock = std::chrono::steady_clock;
    void Refresh(std::unique_lock<std::mutex>& lock, std::string_view fileName);
    void WriteOnce(std::unique_lock<std::mutex>& lock);
    void Run();

    const std::chrono::milliseconds writeDelay_;

    mutable std::mutex mutex_;      // guards everything below
    std::condition_variable wake_;  // the thread: something to write, or stop
    std::condition_variable idle_;  // waiters: a write ended
    std::string fileName_;
    bool loaded_ = false;
    Disk disk_;             // the file as this store last read or wrote it
    std::string current_;   // disk_ with this store's changes; empty for a missing file
    bool pending_ = false;  // current_ holds changes not yet in the file
    std::uint64_t changes_ = 0;
    Clock::time_point due_;
    bool urgent_ = false;   // write pending changes now
    bool durable_ = false;  // then sync the file
    bool writing_ = false;  // a rewrite is in progress, the lock let go
    std::string inFlight_;  // the bytes it writes
    bool stop_ = false;
    std::uint64_t rewrites_ = 0;
    int failedWrites_ = 0;  // rewrites in a row the file system refused

    std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace profile
