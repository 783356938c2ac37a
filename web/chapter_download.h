#pragma once

// Fetches a chapter's whole stream for keeping on disk, on the caller's thread (a
// worker's: unlike WebRequest, nothing is dispatched while it waits), with the
// catalogue's request headers, cookies and bounds.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace web {

// Longest a chapter's download may take (the platform's whole-request bound may be
// shorter); a slower one is given up and tried again later.
inline constexpr std::chrono::milliseconds kChapterDeadline = std::chrono::minutes(10);

struct ChapterBytes {
    // The whole body; empty on any failure.
    std::string bytes;
    RequestFailure failure;
    // The body arrived but its length is not the Content-Length announced.
    bool lengthMismatch = false;
};

// The body of `url` when it came whole: a status below 400, and exactly as many bytes
// as the server announced when it announced a length. `cancel`, set from any thread,
// ends the request at once (Kind::Cancelled). Safe on any thread.
ChapterBytes FetchChapterBytes(std::string_view url,
                               std::shared_ptr<const std::atomic<bool>> cancel,
                               std::chrono::milliseconds deadline = kChapterDeadline);

// The length a raw response head announces (the last Content-Length line, the status
// line and header lines joined by CR LF); none when there is none or it is no number.
std::optional<std::uint64_t> AnnouncedLength(std::string_view rawHeaders);

}  // namespace web
