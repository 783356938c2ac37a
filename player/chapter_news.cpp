/*
 * Handles new chapters found for a serialised book. When they belong to the book now open (the
 * setting "albumid"), it appends them to the session's chapter list. A listener waiting at the
 * newest chapter then gets the next one, either played or made current while stopped. Finally the
 * face shows a "新增 N 集" notice and a dot mark, and the two skin elements for these are created the
 * first time they are needed.
 */
#include "player/chapter_news.h"

#include "player/playback.h"
#include "player/player_face.h"
#include "player/shelf_keeping.h"
#include "state/settings.h"

namespace {

// Where the notice and the mark go: above the book title, right of the sleep timer's
// time, and on the badge's top right corner (window pixels).
constexpr std::int32_t kNoticeLeft = titleLeft + 60;
constexpr std::int32_t kMarkLeft = 124;
constexpr std::int32_t kMarkTop = 19;
constexpr std::uint32_t kMarkColour = Rgb(220, 50, 40);

// The text goes into the session even when there is no window yet. The two elements are created on
// the first notice that has a window, and are reused after that, so a later count only replaces
// their text.
void ShowNotice(PlayerSession& session, const std::string& text) {
    session.newChaptersNotice = text;
    if (!session.skin.GetWindowHandle()) return;
    if (session.newChaptersElement == 0) {
        session.newChaptersElement =
            session.skin.CreateElement(kNoticeLeft, sleepTimerTop, 0, "新增");
        session.newChaptersMark = session.skin.CreateElement(kMarkLeft, kMarkTop, 0, "新增标记");
    }
    session.skin.SetElementText(session.newChaptersElement, text,
                                MakeFontSpec(std::string("微软雅黑"), 11, 1, 0, 0, 0),
                                ArgbFromColor(kMarkColour, 255));
    session.skin.SetElementText(session.newChaptersMark, "●",
                                MakeFontSpec(std::string("Tahoma"), 9, 0, 0, 0, 0),
                                ArgbFromColor(kMarkColour, 255));
    session.skin.SetElementVisible(session.newChaptersElement, 1);
    session.skin.SetElementVisible(session.newChaptersMark, 1);
}

}  // namespace

std::string NewChaptersText(std::int32_t count) {
    return "新增 " + std::to_string(count) + " 集";
}

// All three must hold: the watch reached the book's end, "serialize" is "1", and the current index
// is the last listed one or beyond, e.g. index 9 of 10 chapters.
bool WaitingAtNewestChapter(PlayerSession& session) {
    return session.watch.atBookEnd && ReadSetting("serialize") == "1" &&
           session.chapterIndex + 1 >= session.chapterList.Count();
}

void TakeNewChapters(PlayerSession& session, const std::string& bookId,
                     const std::vector<ChapterEntry>& chapters, std::int32_t listedBefore,
                     std::int32_t count) {
    // News with no count, no book id or another book's id changes nothing and shows nothing.
    if (count <= 0 || bookId.empty() || ReadSetting("albumid") != bookId) return;
    // Read before the append, because after it index + 1 would no longer reach the end of the
    // list.
    const bool waiting = WaitingAtNewestChapter(session);
    // The entries are appended only if the list still holds the listedBefore entries they follow;
    // otherwise they are skipped, but the notice below still shows.
    if (session.chapterList.Count() == listedBefore)
        for (const ChapterEntry& chapter : chapters) session.chapterList.Append(chapter);
    // E.g. waiting at index 9 of 10 with 3 appended gives 13 entries, so chapter 10 now exists.
    if (waiting && session.chapterIndex + 1 < session.chapterList.Count()) {
        if (AutoPlayNewChapters()) {
            NextChapter(session);
        } else {
            // Makes the next chapter current at position 0 without playing it, and flushes its
            // name, index and address to the settings as the book's place.
            const std::int32_t next = session.chapterIndex + 1;
            const ChapterEntry entry = *session.chapterList.At(next);
            RestoreBookPlace(session, next, 0);
            WriteSetting("episode", entry.name);
            WriteSetting("episodeid", std::to_string(next));
            WriteSetting("url", entry.address);
            FlushSettings();
        }
    }
    ShowNotice(session, NewChaptersText(count));
}
