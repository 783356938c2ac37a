/*
 * Keeps the current book's chapters on disk: a rolling set of the chapter being played and the
 * next few, and an offline batch the listener asks for. One worker thread at a time downloads one
 * chapter into its file, leaves its answer in a shared mailbox and posts kDownloadDone to a hidden
 * receiver window, whose procedure takes the answers on the user-interface thread and calls Pump
 * for the next job. A repeating hold timer on that window calls Pump while a download runs or jobs
 * wait, so a struggling live stream cancels the download and holds the queue until playback is
 * sound. Playback listeners refresh the rolling set, and the opened-chapter record lets the player
 * switch between file and network.
 */
#include "player/chapter_cache.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/folders.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "state/chapter_list.h"
#include "state/settings.h"
#include "web/chapter_download.h"

namespace {

using Clock = std::chrono::steady_clock;

// Posted to the receiver: answers wait in the mailbox.
constexpr win::UINT kDownloadDone = win::WM_APP + 2;
// The receiver's only timer: it repeats Pump while the hold is on.
constexpr win::UINT_PTR kHoldTimerId = 1;

// One chapter to fetch; only jobs with `offline` set move the batch's progress counts.
struct DownloadJob {
    std::string bookId;
    std::int32_t index = 0;
    std::string address;
    bool offline = false;
};

struct DownloadAnswer {
    DownloadJob job;
    bool stored = false;
    web::RequestFailure failure;
};

// Where the worker leaves its answer. Shared with the worker's thread.
struct Mailbox {
    std::mutex lock;  // guards `answers`
    // May hold several answers before the receiver drains them; TakeAnswers swaps the whole vector
    // out under the lock.
    std::vector<DownloadAnswer> answers;
};

// Why the download in progress was told to stop.
enum class CancelReason { None, LiveStreamFirst, Listener };

// The chapter a stream was last opened for, and whether from its file.
struct OpenedChapter {
    std::string bookId;
    std::int32_t index = 0;
    std::string address;
    // True when ChapterSource answered with the chapter's complete file rather than its address.
    bool fromFile = false;
    // Opened from the network, and its file has been completed since.
    bool fileCompleted = false;
};

}  // namespace

// Everything here is the user-interface thread's, but `mailbox` (its own lock) and the
// worker's copies of the job and the cancel flag.
struct ChapterCache {
    ChapterCache() = default;
    ChapterCache(const ChapterCache&) = delete;
    ChapterCache& operator=(const ChapterCache&) = delete;
    // The worker is told to stop and joined before the receiver goes; the hold timer's callback
    // holds this cache by reference, so killing it here keeps Pump from running on a freed cache.
    ~ChapterCache() {
        if (cancel) cancel->store(true);
        if (worker.joinable()) worker.join();
        if (receiver) {
            win::KillTimer(receiver, kHoldTimerId);
            win::DestroyWindow(receiver);
        }
    }

    // Not owned; set by AttachChapterCache to the session that owns this cache.
    PlayerSession* session = nullptr;
    ChapterCacheOptions options;
    std::string folder;
    // A 1×1 popup never shown; its procedure takes kDownloadDone, and the hold timer belongs to
    // it.
    win::HWND receiver = nullptr;
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();

    // The one download in progress.
    std::thread worker;
    // Set by StartDownload and cleared only in TakeAnswer, so it stays set after the worker ends
    // until its answer is taken.
    std::optional<DownloadJob> running;
    // A fresh flag per download; the worker keeps its own reference to it.
    std::shared_ptr<std::atomic<bool>> cancel;
    // Decides in TakeAnswer whether a cancelled job is put back (LiveStreamFirst), dropped without
    // a count (Listener), or recorded as failed.
    CancelReason cancelReason = CancelReason::None;
    // Counts every download started; never reset.
    std::uint64_t started = 0;

    // What waits: the chapters the listener is about to hear first, then those asked for.
    std::deque<DownloadJob> rolling;
    // Filled by DownloadNextChapters; Pump takes from it only while `rolling` is empty.
    std::deque<DownloadJob> offline;
    DownloadProgress progress;
    // Mirrors whether the timer is set, so SetHoldTimer acts only on a real switch.
    bool holdTimer = false;
    // Chapters whose download failed, by file stem, and when.
    std::map<std::string, Clock::time_point> failedAt;

    std::optional<OpenedChapter> opened;
    std::vector<std::function<void()>> listeners;
};

namespace {

std::string StemOf(const DownloadJob& job) {
    return ChapterFileStem(job.bookId, job.index, job.address);
}

bool OnDisk(const ChapterCache& cache, const DownloadJob& job) {
    return CompleteChapterFile(cache.folder, job.bookId, job.index, job.address).has_value();
}

// With a retryAfter of 60 s and a failure 20 s ago this is true, and RefreshRolling skips the
// chapter.
bool RecentlyFailed(ChapterCache& cache, const DownloadJob& job) {
    const auto failed = cache.failedAt.find(StemOf(job));
    return failed != cache.failedAt.end() &&
           Clock::now() - failed->second < cache.options.retryAfter;
}

bool SameChapter(const DownloadJob& a, const DownloadJob& b) {
    return a.bookId == b.bookId && a.index == b.index && a.address == b.address;
}

void NotifyProgress(ChapterCache& cache) {
    for (const auto& listener : cache.listeners) listener();
}

// The live stream is being tried again after it broke: the site is slow or gone, and
// what bandwidth there is goes to playback.
bool LiveStreamStruggles(const PlayerSession& session) {
    // A first start does not hold downloads back; only a retry (attempt above 0) or a reconnect
    // does.
    return session.watch.health == StreamHealth::Reconnecting ||
           (session.watch.health == StreamHealth::Starting && session.watch.attempt > 0);
}

// Pump and SetHoldTimer call each other, the timer's callback being Pump.
void SetHoldTimer(ChapterCache& cache, bool on);

// A download's body, into the chapter's file; on the worker's thread.
class FileSink final : public web::ChapterSink {
  public:
    // Forwards Restart and Write to a writer it does not own.
    explicit FileSink(ChapterFileWriter& file) : file(file) {}
    bool Restart() override { return file.Restart(); }
    bool Write(std::string_view piece) override { return file.Append(piece); }

  private:
    ChapterFileWriter& file;
};

void StartDownload(ChapterCache& cache, DownloadJob job) {
    // Assigning to a joinable std::thread would end the program, so any earlier worker is joined
    // first.
    if (cache.worker.joinable()) cache.worker.join();
    cache.cancel = std::make_shared<std::atomic<bool>>(false);
    cache.cancelReason = CancelReason::None;
    cache.running = job;
    ++cache.started;
    // The body cap is the smaller of the cache limit and kMaxChapterFileBytes, so one chapter can
    // never exceed the whole cache.
    const web::ChapterBounds bounds{
        .deadline = cache.options.downloadDeadline,
        .bodyCap = std::min(cache.options.limitBytes, kMaxChapterFileBytes)};
    // The worker gets copies and shared references only and touches the cache solely through the
    // mailbox, since the cache belongs to the user-interface thread.
    cache.worker = std::thread([job = std::move(job), folder = cache.folder, bounds,
                                cancel = std::shared_ptr<const std::atomic<bool>>(cache.cancel),
                                mailbox = cache.mailbox, receiver = cache.receiver]() {
        DownloadAnswer answer{.job = job, .stored = false, .failure = {}};
        // The chapter goes to its temporary file as it comes, never held whole.
        ChapterFileWriter file(folder, job.bookId, job.index, job.address, bounds.bodyCap);
        const web::ChapterDownload got =
            web::DownloadChapter(job.address, std::make_shared<FileSink>(file), cancel, bounds);
        answer.failure = got.failure;
        // Stored only when nothing failed and the writer kept the file.
        if (!got.failure) answer.stored = file.Keep();
        {
            const std::lock_guard guard(mailbox->lock);
            mailbox->answers.push_back(std::move(answer));
        }
        // Posted after the answer is in the mailbox, so the receiver always finds it; one message
        // may take several answers.
        win::PostMessage(receiver, kDownloadDone, 0, 0);
    });
}

// Starts the next download when none runs and the live stream does not struggle; stops
// the one in progress when it does.
void Pump(ChapterCache& cache) {
    const bool struggles = LiveStreamStruggles(*cache.session);
    if (cache.running) {
        // One cancel per download; checking the reason keeps a listener's cancel from being
        // relabelled.
        if (struggles && cache.cancelReason == CancelReason::None) {
            cache.cancelReason = CancelReason::LiveStreamFirst;
            cache.cancel->store(true);
        }
        // The timer stays on while a download runs, so a stream that starts struggling later is
        // noticed.
        SetHoldTimer(cache, true);
        return;
    }
    while (!cache.rolling.empty() || !cache.offline.empty()) {
        // Jobs wait and the stream struggles: nothing starts, and the timer tries again.
        if (struggles) {
            SetHoldTimer(cache, true);
            return;
        }
        std::deque<DownloadJob>& queue = cache.rolling.empty() ? cache.offline : cache.rolling;
        DownloadJob job = std::move(queue.front());
        queue.pop_front();
        // A chapter already complete needs no download; an offline one still counts as done.
        if (OnDisk(cache, job)) {
            if (job.offline) {
                ++cache.progress.done;
                NotifyProgress(cache);
            }
            continue;
        }
        StartDownload(cache, std::move(job));
        // The timer notices a struggling stream while the download runs.
        SetHoldTimer(cache, true);
        return;
    }
    // Nothing runs or waits: the timer stops and a running batch is reported finished.
    SetHoldTimer(cache, false);
    if (cache.progress.running) {
        cache.progress.running = false;
        NotifyProgress(cache);
    }
}

void SetHoldTimer(ChapterCache& cache, bool on) {
    // Without a receiver (its creation failed) no timer is ever set.
    if (on == cache.holdTimer || !cache.receiver) return;
    cache.holdTimer = on;
    if (!on) {
        win::KillTimer(cache.receiver, kHoldTimerId);
        return;
    }
    win::SetTimer(cache.receiver, kHoldTimerId,
                  static_cast<win::UINT>(cache.options.holdCheck.count()),
                  [&cache](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { Pump(cache); });
}

void TakeAnswer(ChapterCache& cache, DownloadAnswer& answer) {
    // The worker has posted its answer and is ending, so this join is short.
    if (cache.worker.joinable()) cache.worker.join();
    // Read before the reset below, which the branches rely on.
    const CancelReason reason = cache.cancelReason;
    cache.running.reset();
    cache.cancel.reset();
    cache.cancelReason = CancelReason::None;
    const DownloadJob& job = answer.job;
    if (answer.stored) {
        cache.failedAt.erase(StemOf(job));
        if (cache.opened && !cache.opened->fromFile && cache.opened->bookId == job.bookId &&
            cache.opened->index == job.index && cache.opened->address == job.address)
            cache.opened->fileCompleted = true;
        // Trims the folder to limitBytes after each new file, passing the current book's id.
        TrimAudioCache(cache.folder, cache.options.limitBytes, ReadSetting("albumid"));
        if (job.offline) ++cache.progress.done;
    } else if (answer.failure.kind == web::RequestFailure::Kind::Cancelled &&
               reason == CancelReason::LiveStreamFirst) {
        // Put back where it was: it comes again once playback is sound.
        (job.offline ? cache.offline : cache.rolling).push_front(job);
    } else if (reason != CancelReason::Listener) {
        // Remembered so RefreshRolling skips it for retryAfter; a job the listener cancelled is
        // neither put back nor counted.
        cache.failedAt[StemOf(job)] = Clock::now();
        if (job.offline) ++cache.progress.failed;
    }
    if (job.offline) NotifyProgress(cache);
}

// The lock is held only for the swap; each TakeAnswer then runs without it, and Pump follows once.
void TakeAnswers(ChapterCache& cache) {
    std::vector<DownloadAnswer> arrived;
    {
        const std::lock_guard guard(cache.mailbox->lock);
        arrived.swap(cache.mailbox->answers);
    }
    for (DownloadAnswer& answer : arrived) TakeAnswer(cache, answer);
    Pump(cache);
}

// After every change of the chapter or its state: the current chapter and the next
// ones are wanted on disk while the listener plays.
void RefreshRolling(ChapterCache& cache) {
    // With chapterIndex 5 and lookahead 2, chapters 5, 6 and 7 are wanted; the loop stops at the
    // first missing entry and skips non-stream addresses, the chapter downloading now and recent
    // failures.
    PlayerSession& session = *cache.session;
    cache.rolling.clear();
    const std::string book = ReadSetting("albumid");
    // Only while play is requested and a book is set; otherwise the rolling set stays empty.
    if (!book.empty() && session.playRequested) {
        for (std::int32_t i = session.chapterIndex;
             i >= 0 && i <= session.chapterIndex + cache.options.lookahead; ++i) {
            const ChapterEntry* chapter = session.chapterList.At(i);
            if (!chapter) break;
            if (!IsStreamAddress(chapter->address)) continue;
            DownloadJob job{.bookId = book, .index = i, .address = chapter->address};
            if ((cache.running && SameChapter(*cache.running, job)) || RecentlyFailed(cache, job))
                continue;
            cache.rolling.push_back(std::move(job));
        }
    }
    Pump(cache);
}

std::uint64_t LimitFromSettings() {
    const std::int32_t megabytes = ReadSettingNumber("audiocache");
    // 300 megabytes become 300 << 20 = 314572800 bytes; zero or a negative number gives the
    // default.
    return megabytes > 0 ? std::uint64_t(megabytes) << 20 : kDefaultAudioCacheBytes;
}

}  // namespace

void AttachChapterCache(PlayerSession& session) {
    ChapterCacheOptions options;
    options.limitBytes = LimitFromSettings();
    AttachChapterCache(session, options);
}

void AttachChapterCache(PlayerSession& session, const ChapterCacheOptions& options) {
    // One cache per session: the earlier one goes first.
    DetachChapterCache(session);
    auto cache = std::make_shared<ChapterCache>();
    cache->session = &session;
    cache->options = options;
    cache->folder = AudioCacheFolder();
    fs::MakeFolders(cache->folder);
    fs::RemoveStaleTemporaries(cache->folder);
    // The receiver's procedure holds this raw pointer; the cache's destructor destroys the
    // receiver.
    ChapterCache* const raw = cache.get();
    cache->receiver = win::CreateWindowEx(
        0, "", static_cast<win::DWORD>(win::WS_POPUP), 0, 0, 1, 1,
        [raw](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
            if (message != kDownloadDone) return win::DefWindowProc(hwnd, message, wParam, lParam);
            TakeAnswers(*raw);
            return win::LRESULT{0};
        });
    session.chapterCache = cache;
    // The listener outlives a detached cache and then does nothing.
    session.playbackListeners.push_back([weak = std::weak_ptr<ChapterCache>(cache)] {
        // Reaches only a cache still attached; otherwise the listener does nothing.
        if (const std::shared_ptr<ChapterCache> attached = weak.lock()) RefreshRolling(*attached);
    });
}

void DetachChapterCache(PlayerSession& session) {
    // When the session held the last reference, the destructor cancels and joins the worker,
    // waiting until it stops.
    session.chapterCache.reset();
}

// Answers the complete file's path when there is one, else the address; a missing cache or a
// non-stream address returns the address and leaves `opened` unchanged.
std::string ChapterSource(PlayerSession& session, std::int32_t index, const std::string& address) {
    ChapterCache* cache = session.chapterCache.get();
    if (!cache || !IsStreamAddress(address)) return address;
    OpenedChapter opened{.bookId = ReadSetting("albumid"), .index = index, .address = address};
    const std::optional<std::string> file =
        CompleteChapterFile(cache->folder, opened.bookId, index, address);
    opened.fromFile = file.has_value();
    cache->opened = opened;
    return file ? *file : address;
}

// True when playback can go on from the other source: an opened file is taken as damaged, dropped
// and marked failed so it is not fetched again at once; a network chapter carries on only when its
// file is now complete.
bool ChapterFileCarriesOn(PlayerSession& session) {
    ChapterCache* cache = session.chapterCache.get();
    if (!cache || !cache->opened) return false;
    OpenedChapter& opened = cache->opened.value();
    if (opened.fromFile) {
        // Damaged after all: the network has the chapter, and it is not fetched again at once.
        DropChapterFile(cache->folder, opened.bookId, opened.index, opened.address);
        cache->failedAt[ChapterFileStem(opened.bookId, opened.index, opened.address)] =
            Clock::now();
        opened.fromFile = false;
        return true;
    }
    return CompleteChapterFile(cache->folder, opened.bookId, opened.index, opened.address)
        .has_value();
}

// A one-time switch: true once after the network-opened chapter's file was completed, if the file
// is still complete.
bool ChapterFileTakesOver(PlayerSession& session) {
    ChapterCache* cache = session.chapterCache.get();
    if (!cache || !cache->opened || cache->opened->fromFile || !cache->opened->fileCompleted)
        return false;
    const OpenedChapter& opened = *cache->opened;
    // Cleared before the check, so a file trimmed away is not tried again.
    cache->opened->fileCompleted = false;
    // Trimmed away or damaged since: the network goes on.
    return CompleteChapterFile(cache->folder, opened.bookId, opened.index, opened.address)
        .has_value();
}

// Replaces any earlier batch: chapterIndex 4 and count 3 queue chapters 5 to 7, kAllChapters runs
// to the end of the list; rolling jobs still go first.
void DownloadNextChapters(PlayerSession& session, std::int32_t count) {
    ChapterCache* cache = session.chapterCache.get();
    if (!cache) return;
    const std::string book = ReadSetting("albumid");
    cache->offline.clear();
    cache->progress = DownloadProgress();
    if (!book.empty()) {
        for (std::int32_t i = session.chapterIndex + 1;
             count == kAllChapters || i <= session.chapterIndex + count; ++i) {
            const ChapterEntry* chapter = session.chapterList.At(i);
            if (!chapter) break;
            if (!IsStreamAddress(chapter->address)) continue;
            cache->offline.push_back(
                {.bookId = book, .index = i, .address = chapter->address, .offline = true});
        }
    }
    // Includes chapters already on disk, which Pump counts as done without downloading.
    cache->progress.total = static_cast<std::int32_t>(cache->offline.size());
    cache->progress.running = true;
    NotifyProgress(*cache);
    Pump(*cache);
}

void CancelChapterDownloads(PlayerSession& session) {
    ChapterCache* cache = session.chapterCache.get();
    // Only a running batch is cancelled; a rolling download goes on.
    if (!cache || !cache->progress.running) return;
    cache->offline.clear();
    if (cache->running && cache->running->offline) {
        cache->cancelReason = CancelReason::Listener;
        cache->cancel->store(true);
    }
    cache->progress.running = false;
    cache->progress.cancelled = true;
    NotifyProgress(*cache);
}

DownloadProgress OfflineDownloadProgress(PlayerSession& session) {
    return session.chapterCache ? session.chapterCache->progress : DownloadProgress();
}

// While running, the count shown is done plus failed over total, e.g. done 3, failed 1, total 10
// gives 4/10; empty when no batch was ever asked for.
std::string DownloadProgressText(const DownloadProgress& progress) {
    if (progress.cancelled) return "下载已取消";
    if (progress.running) {
        return "正在下载 " + std::to_string(progress.done + progress.failed) + "/" +
               std::to_string(progress.total) + " 集";
    }
    if (progress.total == 0 && progress.done == 0) return {};
    std::string text = "已下载 " + std::to_string(progress.done) + " 集";
    if (progress.failed > 0) text += "，" + std::to_string(progress.failed) + " 集失败";
    return text;
}

void AddDownloadListener(PlayerSession& session, std::function<void()> listener) {
    // Without a cache the listener is dropped; listeners end with their cache.
    if (session.chapterCache) session.chapterCache->listeners.push_back(std::move(listener));
}

bool ChapterDownloadRunning(PlayerSession& session) {
    return session.chapterCache && session.chapterCache->running.has_value();
}

std::uint64_t ChapterDownloadsStarted(PlayerSession& session) {
    return session.chapterCache ? session.chapterCache->started : 0;
}
