#pragma once

// 追更: the shelf's followed books that are still being published are checked for new
// chapters, politely. The first round starts a while after the player is shown, then
// one every few hours; within a round one book at a time, and never two requests to the
// site closer than the spacing. A check asks for the book's page; when it states more
// chapters than are known, only the playlist pages from the first chapter the cached
// list lacks are asked for, and the chapters found are appended to the cached list
// (the whole file replaced). The shelf counts them ("+N"), the player shows them when
// the book is its own, and a desktop notification names the book and the count. A
// page that now says "完结" marks the book finished, and it is checked no more. A
// request that fails (a timeout, a 503) ends the check and changes nothing.
//
// While the listener waits at the newest chapter of the open book ("已追平"), that book
// is checked more often. Runs on the user-interface thread, on a timer; requests
// dispatch messages while they wait, as the catalogue's requests do.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_client.h"
#include "state/chapter_list.h"

struct NewChapterTimings {
    // After the player is shown, before the first round.
    std::chrono::milliseconds firstCheckDelay = std::chrono::minutes(2);
    // From the start of one round to the start of the next.
    std::chrono::milliseconds checkInterval = std::chrono::hours(4);
    // The least time between two requests to the site.
    std::chrono::milliseconds requestSpacing = std::chrono::seconds(5);
    // The open book while the listener waits at its newest chapter; kept within
    // kCaughtUpIntervalBounds by the program.
    std::chrono::milliseconds caughtUpInterval = std::chrono::minutes(15);
};
inline constexpr std::chrono::minutes kMinCaughtUpInterval{10};
inline constexpr std::chrono::minutes kMaxCaughtUpInterval{30};

// One check asks for at most this many playlist pages, and takes at most this many new
// chapters: a site that ignores the position or states a huge count costs no more.
inline constexpr int kMaxNewChapterPages = 20;
inline constexpr int kMaxNewChaptersPerCheck = 1000;

// The name a desktop notification gives the program.
inline constexpr const char* kNotificationAppName = "Velmorandis";

class NewChapterWatch {
  public:
    explicit NewChapterWatch(CatalogueClient& client, NewChapterTimings timings = {});
    ~NewChapterWatch();
    NewChapterWatch(const NewChapterWatch&) = delete;
    NewChapterWatch& operator=(const NewChapterWatch&) = delete;

    // The player is shown: the first round comes after firstCheckDelay.
    void Start();
    // A round now (a book just followed; tests).
    void CheckAllNow();

    // Checks ended so far, however they ended; requests made to the site.
    int ChecksEnded() const { return checksEnded; }
    int RequestsMade() const { return requestsMade; }
    // Rounds begun so far (the shelf read for its followed books).
    int RoundsBegun() const { return roundsBegun; }
    // No check under way or waiting.
    bool Idle() const { return !current && queue.empty() && !ticking; }

  private:
    struct Check;
    void Tick();
    void BeginNextCheck();
    void TakeBookPage();
    void TakePlaylistPage();
    void EndCheck(bool failed);
    void Arm();
    void OnPlaybackChanged();

    CatalogueClient& client;
    const NewChapterTimings timings;
    std::chrono::steady_clock::time_point roundDue;
    std::chrono::steady_clock::time_point caughtUpDue;
    std::chrono::steady_clock::time_point lastRequest;
    std::string caughtUpBook;
    std::deque<std::string> queue;
    std::unique_ptr<Check> current;
    bool started = false;
    bool ticking = false;
    win::UINT_PTR timer = 0;
    int checksEnded = 0;
    int requestsMade = 0;
    int roundsBegun = 0;
    // This watch while it lives; the playback listener outlives it.
    std::shared_ptr<NewChapterWatch*> self = std::make_shared<NewChapterWatch*>(this);
};
