#include "catalogue/book_page.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <optional>
#include <string_view>

#include "state/process_objects.h"
#include "state/settings.h"
#include "catalogue/cache_formats.h"
#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "player/artwork.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"
#include "web/message_waits.h"
#include "web/text_codecs.h"
#include "web/text_helpers.h"

namespace {

// Markers of the book page. The cover markers hold real double quotes.
constexpr std::string_view kFinishedWord = "完结";
constexpr std::string_view kStatedCountLeft = "<li><span class=#引号weaken#引号>章节：</span>";
constexpr std::string_view kStatedCountRight = "</li><li>";
constexpr std::string_view kCoverLeft = "<div class=\"d-cover d-book-cover\">";
constexpr std::string_view kCoverRight = "\" alt=";
constexpr std::string_view kCoverRemoved = "<img src=\"";

// The player window shows the book in these.
constexpr int kAlbumTitleSize = 12;
constexpr int kOpenedChapterTitleSize = 20;
constexpr std::uint32_t kTitleGrey = 98 | 98 << 8 | 98 << 16;
constexpr int kCoverWidth = 72;
constexpr int kCoverHeight = 96;

FontSpec TitleFont(int size) {
    return MakeFontSpec("微软雅黑", size);
}

// The cover's address between the page's markers, with line breaks, tabs and the
// picture tag's opening taken out.
std::string CoverAddress(const std::string& page) {
    const std::string between = web::TextBetween(page, kCoverLeft, kCoverRight);
    return web::Trim(web::ReplaceEach(between,
                                      {{"\t", ""}, {"\n", ""}, {"\r", ""}, {kCoverRemoved, ""}},
                                      text::LetterCase::Ignore));
}

}  // namespace

void OpenSelectedBook() {
    const QPointer<SearchWindow> window = searchWindow;
    if (!window) return;
    // 1. The selected book.
    const int row = SelectedRow(window->bookList);
    if (row < 0) return;
    // 2.
    web::PumpPendingInput();
    if (!SearchWindowStillOpen(window)) return;
    // 3.
    const std::string albumId = CellText(window->bookList, row, kBookIdColumn);
    const std::string bookAddress = siteBase + "/book/" + albumId;
    // 4. The book page.
    const std::string keyword = web::UrlEncode(FromQString(window->keywordBox->text()),
                                               {.keepUnreserved = true, .utf8 = true});
    const std::string page = FetchPage(bookAddress, siteBase + "/search/book/" + keyword);
    // 5. Finished or still being published.
    const bool finished = text::FindAnsi(page, kFinishedWord) != std::string::npos;
    WriteSetting("serialize", finished ? "0" : "1");
    skin.SetElementVisible(finished ? ongoingBadge : finishedBadge, 0);
    skin.SetElementVisible(finished ? finishedBadge : ongoingBadge, 1);
    // 6.
    const int statedCount =
        text::LeadingInteger(web::TextBetween(page, kStatedCountLeft, kStatedCountRight));
    // 7. The title.
    albumTitle = CellText(window->bookList, row, kBookTitleColumn);
    WriteSetting("album", albumTitle);
    WriteSetting("albumid", albumId);
    skin.SetElementText(albumTitleElement, albumTitle, TitleFont(kAlbumTitleSize),
                        ArgbFromColor(kTitleGrey, 255));
    // 8. The cover, stored as it comes, empty included.
    const std::string cover = FetchBytes(CoverAddress(page), bookAddress);
    fs::WriteWholeFile(CachePath(kCoverCache), cover);

    // 9. The same book again keeps its mark, list and chapter; only missing chapters
    // are fetched.
    const std::string currentRow = ReadSetting("searchid");
    if (std::to_string(row) != currentRow) {
        window->RemoveCheckMark(text::LeadingInteger(currentRow));
        // 10.
        WriteSetting("searchid", std::to_string(row));
        window->SetCheckMark(row);
        // 11.
        const std::optional<std::string> coverBytes = fs::ReadWholeFile(CachePath(kCoverCache));
        skin.SetElementImage(coverElement,
                             coverBytes ? *coverBytes : ArtworkBytes("default_cover.png"));
        skin.SetElementSize(coverElement, kCoverWidth, kCoverHeight);
        // 12. The cached chapters.
        SupersedeChapterLoading();
        window->chapterList->clear();
        std::vector<std::string> entries;
        const std::optional<std::string> cacheFile = ChapterListCacheFile(albumId);
        if (cacheFile && fs::FileSize(*cacheFile).value_or(0) > 0) {
            entries = text::SplitAnsi(fs::ReadWholeFile(*cacheFile).value_or(""), kRecordSeparator);
            for (const std::string& entry : entries) {
                web::PumpPendingInput();
                if (!SearchWindowStillOpen(window)) break;
                AppendRow(window->chapterList,
                          {web::TextBefore(entry, "|"), web::TextAfterLast(entry, "|")});
            }
        }
        chapterList = entries;
        // 13. The first chapter becomes the current one.
        const std::string firstEntry = entries.empty() ? std::string() : entries.front();
        chapterIndex = 0;
        chapterTitle = web::TextBefore(firstEntry, "|");
        skin.SetElementText(chapterTitleElement, chapterTitle, TitleFont(kOpenedChapterTitleSize),
                            ArgbFromColor(kTitleGrey, 255));
        WriteSetting("episode", chapterTitle);
        WriteSetting("episodeid", "0");
        // 14.
        if (SearchWindowStillOpen(window)) window->SetStatePicture(0, kStateStop);
        // 15.
        streamUrl = web::TextAfterLast(firstEntry, "|");
        WriteSetting("url", streamUrl);
        // 16.
        UpdatePlayerCaption();
    }
    // 17. Chapters the list lacks come from the site.
    if (SearchWindowStillOpen(window) && statedCount > RowCount(window->chapterList))
        LoadChapterPages(albumId);
}
