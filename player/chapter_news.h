#pragma once

// New chapters of a serialised book, as the player takes them: they join the playback
// sequence when it is their book's, the face says "新增 N 集" above the book title with
// a mark on the "连载" badge until the listener next starts a chapter, and a listener
// waiting at the newest chapter gets the first of them.

#include <cstdint>
#include <string>
#include <vector>

#include "player/player_session.h"
#include "state/chapter_list.h"

// "新增 3 集".
std::string NewChaptersText(std::int32_t count);

// Whether the listener has heard the newest chapter of a book still being published to
// its end and waits there ("已追平").
bool WaitingAtNewestChapter(PlayerSession& session);

// `count` new chapters of `bookId` were found; `chapters` are those the watch listed,
// in order, to follow the `listedBefore` chapters its list held (none when the book's
// list is not kept). When `bookId` is the open book they join chapterList (unless the
// list changed meanwhile) and the face shows the count; a listener waiting at the
// newest chapter then has the first new one current, played at once when
// AutoPlayNewChapters, shown stopped otherwise.
void TakeNewChapters(PlayerSession& session, const std::string& bookId,
                     const std::vector<ChapterEntry>& chapters, std::int32_t listedBefore,
                     std::int32_t count);
