/*
 * Records on the shelf what the player does with the open book, and keeps the auto-play choice.
 * NoteBookListened reads the book's id and details from the settings, merges them into its shelf
 * entry, puts that entry first and clears the new-chapters notice. TimeAwayFromBook reads that
 * entry's last-listened time back.
 */
#include "player/shelf_keeping.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "state/settings.h"
#include "state/shelf.h"

void NoteBookListened(PlayerSession& session) {
    using namespace std::chrono;
    NoteBookListened(session, duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void NoteBookListened(PlayerSession& session, std::int64_t nowSeconds) {
    const std::string id = ReadSetting("albumid");
    // With no open book, nothing is written and the notice stays up.
    if (id.empty()) return;
    ShelfBook fresh;
    fresh.id = id;
    fresh.followed = true;
    // A book already on the shelf keeps its own followed flag; only a fresh entry starts followed.
    ShelfBook book = FindShelfBook(id).value_or(fresh);
    book.title = ReadSetting("album");
    book.author = ReadSetting("author");
    book.narrator = ReadSetting("narrator");
    book.finished = ReadSetting("serialize") == "0";
    book.knownChapters = std::max(book.knownChapters, session.chapterList.Count());
    // The new chapters are the last newChapters of knownChapters. With 20 known and 3 new, an
    // index of 17 or more clears them.
    if (session.chapterIndex >= book.knownChapters - book.newChapters) book.newChapters = 0;
    book.lastListened = nowSeconds;
    PutBookFirst(book);
    HideNewChaptersNotice(session);
}

std::chrono::seconds TimeAwayFromBook(const std::string& bookId, std::int64_t nowSeconds) {
    const std::optional<ShelfBook> book = FindShelfBook(bookId);
    if (!book || book->lastListened <= 0 || book->lastListened >= nowSeconds)
        return std::chrono::seconds(0);
    return std::chrono::seconds(nowSeconds - book->lastListened);
}

void HideNewChaptersNotice(PlayerSession& session) {
    session.newChaptersNotice.clear();
    if (session.newChaptersElement == 0) return;
    session.skin.SetElementVisible(session.newChaptersElement, 0);
    session.skin.SetElementVisible(session.newChaptersMark, 0);
}

bool AutoPlayNewChapters() {
    // Only exactly "1" turns it on; an empty or any other value reads as off.
    return ReadSetting(kAutoPlayNewSetting) == "1";
}

void SetAutoPlayNewChapters(bool on) {
    WriteSetting(kAutoPlayNewSetting, on ? "1" : "0");
}
