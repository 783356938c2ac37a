#pragma once

// What the player tells the listener's shelf (state/shelf.h): the open book was listened
// to, and the listener's choice of playing new chapters as they come.

#include <chrono>
#include <cstdint>
#include <string>

#include "player/player_session.h"

// The open book ("albumid", its titles and state from the settings) is put first on
// the shelf, followed, with the chapters known and the time now (seconds since 1970).
// A listener who has reached the new chapters has them no longer counted as new, and
// the face's "新增 N 集" (player/chapter_news.h) goes: called when a chapter starts or
// the listener plays on.
void NoteBookListened(PlayerSession& session);
void NoteBookListened(PlayerSession& session, std::int64_t nowSeconds);

// How long the listener has been away from `bookId`, as the shelf's last-listened time
// says; zero for a book not on the shelf, never listened to, or listened to "later"
// than now (a clock set back).
std::chrono::seconds TimeAwayFromBook(const std::string& bookId, std::int64_t nowSeconds);

// Takes the face's "新增 N 集" and the badge's mark away.
void HideNewChaptersNotice(PlayerSession& session);

// "有更新自动播放": a new chapter found while the listener waits at the newest one
// plays at once. Off unless chosen; kept in the settings.
inline constexpr const char* kAutoPlayNewSetting = "autoplaynew";
bool AutoPlayNewChapters();
void SetAutoPlayNewChapters(bool on);
