#pragma once

// The chapters of the book that plays, kept on disk (state/audio_cache.h): while a
// chapter plays, the rest of it and the next ones are fetched into caches/audio/, one
// download at a time, on a worker thread that only posts its result to the
// user-interface thread; a chapter is played from its file once the file is complete,
// and from the network until then. The listener can also have the next chapters
// downloaded for listening offline ("下载后面 N 集").
//
// Downloads wait while the live stream struggles (being tried again after a drop), so
// that playback comes first, and the folder is kept within its size. User-interface
// thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "player/player_session.h"
#include "state/audio_cache.h"
#include "web/chapter_download.h"

struct ChapterCacheOptions {
    std::uint64_t limitBytes = kDefaultAudioCacheBytes;
    // The chapters after the current one kept ready.
    std::int32_t lookahead = 2;
    // How often waiting downloads look whether the live stream still struggles.
    std::chrono::milliseconds holdCheck{1000};
    // A chapter whose download failed is not tried again for this long.
    std::chrono::milliseconds retryAfter{60000};
    // Longest one chapter's download may take; a chapter larger than the folder's bound
    // (or kMaxChapterFileBytes) is not kept.
    std::chrono::milliseconds downloadDeadline = web::kChapterDeadline;
};

// Starts keeping chapters on disk for `session` (the setting "audiocache", in
// megabytes, bounds the folder unless `options` says otherwise). Detaching, or the
// session's end, cancels the download in progress and waits for its thread.
void AttachChapterCache(PlayerSession& session);
void AttachChapterCache(PlayerSession& session, const ChapterCacheOptions& options);
void DetachChapterCache(PlayerSession& session);

// What to open for chapter `index` of the current book at `address`: the chapter's
// complete file, else the address. Remembers which of the two it gave.
std::string ChapterSource(PlayerSession& session, std::int32_t index, const std::string& address);

// The stream opened last failed. When it was a file, the file is removed; when it was
// the network and the chapter's file is complete now, the file can carry on. True in
// both cases: open the chapter again at once, without waiting.
bool ChapterFileCarriesOn(PlayerSession& session);

// The chapter that plays from the network has its file complete now (its download
// ended while it played): true once, and then ChapterSource gives the file, so the
// caller reopens the chapter there at the listener's place and the site's stream ends.
bool ChapterFileTakesOver(PlayerSession& session);

// ---- Downloading for listening offline

// "下载后面 10 集", "下载后面 50 集", "下载后面全部": the chapters after the current
// one, `count` of them or all (kAllChapters).
inline constexpr std::int32_t kAllChapters = -1;
void DownloadNextChapters(PlayerSession& session, std::int32_t count);
// Ends the offline download, the one in progress included.
void CancelChapterDownloads(PlayerSession& session);

struct DownloadProgress {
    std::int32_t total = 0;
    std::int32_t done = 0;
    std::int32_t failed = 0;
    bool running = false;
    bool cancelled = false;
};
DownloadProgress OfflineDownloadProgress(PlayerSession& session);
// What the search window's status line says: "正在下载 3/10 集", "已下载 10 集",
// "已下载 8 集，2 集失败", "下载已取消"; empty before any download was asked for.
std::string DownloadProgressText(const DownloadProgress& progress);
// `listener` is called whenever the offline download's progress changed.
void AddDownloadListener(PlayerSession& session, std::function<void()> listener);

// Whether a download (rolling or offline) is in progress now, and how many ran.
bool ChapterDownloadRunning(PlayerSession& session);
std::uint64_t ChapterDownloadsStarted(PlayerSession& session);
