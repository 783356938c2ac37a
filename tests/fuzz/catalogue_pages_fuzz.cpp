// The site's pages as the catalogue client reads them: the body decoded from UTF-8,
// then the result page's books and load-more link, the book page's markers and the
// playlist page's sources and names, matched with the catalogue's own patterns and
// options. The client hands the fields straight to its windows, so this target runs
// the same calls in the same order on the page text rather than the client's functions.
// Properties: a decoded chapter name comes back unchanged from the chapter list's
// cache form; a book row whose fields hold no separator comes back from the search
// cache's form; a listed book id holds no control character nor "?", and no listed
// field or name passes the bound of what is stored.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/page_patterns.h"
#include "catalogue/search_cache.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_values.h"
#include "fuzz_target.h"
#include "platform/text/ansi_text.h"
#include "state/cache_records.h"
#include "state/chapter_list.h"
#include "state/stored_text.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"
#include "web/text_helpers.h"

namespace {

constexpr std::size_t kMaxPage = 64 * 1024;

bool HoldsSeparator(std::string_view field) {
    return text::FindAnsi(field, kRecordSeparator) != std::string_view::npos ||
           text::FindAnsi(field, kFieldSeparator) != std::string_view::npos;
}

void ResultPage(const std::string& page) {
    web::RegexMatcher matcher;
    matcher.Execute(kBookPattern, page, PagePatternOptions());
    std::vector<CacheRecord> rows;
    for (int match = 1; match <= matcher.MatchCount(); ++match) {
        const std::string id = matcher.GroupText(match, 1);
        if (!IsListableBookId(id)) continue;
        FUZZ_CHECK(
            std::none_of(id.begin(), id.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '?'; }),
            "a listed id holds no control character nor \"?\"");
        CacheRecord cells;
        for (int group = 1; group <= matcher.GroupCount(); ++group) {
            cells.push_back(BoundStoredText(matcher.GroupText(match, group)));
            FUZZ_CHECK(cells.back().size() <= kMaxStoredTextBytes, "a listed field is bounded");
        }
        if (cells.size() == kSearchFieldCount &&
            std::none_of(cells.begin(), cells.end(),
                         [](const std::string& f) { return HoldsSeparator(f); }))
            rows.push_back(cells);
    }
    FUZZ_CHECK(ParseSearchRecords(JoinCacheRecords(rows)) == rows,
               "book rows come back from the search cache's form");
    matcher.Execute(kNextPagePattern, page, PagePatternOptions());
    if (matcher.MatchCount() == 1) matcher.GroupText(1, 1);
}

void BookPage(const std::string& page) {
    text::FindAnsi(page, kFinishedWord);
    text::LeadingInteger(web::TextBetween(page, kStatedCountLeft, kStatedCountRight));
    const std::string between = web::TextBetween(page, kCoverLeft, kCoverRight);
    web::Trim(web::ReplaceEach(between, {{"\t", ""}, {"\n", ""}, {"\r", ""}, {kCoverRemoved, ""}},
                               text::LetterCase::Ignore));
}

void PlaylistPage(const std::string& page) {
    web::RegexMatcher sources;
    web::RegexMatcher names;
    sources.Execute(kSourcePattern, page, PagePatternOptions());
    names.Execute(kNamePattern, page, PagePatternOptions());
    const int count = sources.MatchCount();
    if (count == 0 || count != names.MatchCount() || sources.GroupCount() != names.GroupCount())
        return;
    ChapterList list;
    for (int match = 1; match <= count; ++match) {
        for (int group = 1; group <= sources.GroupCount(); ++group)
            list.Append({BoundStoredText(web::DecodeChapterName(names.GroupText(match, group))),
                         "http://" + sources.GroupText(match, group)});
    }
    if (const std::optional<std::string> within = list.CacheTextWithin()) {
        FUZZ_CHECK(within->size() <= kMaxChapterListCacheBytes, "the cached list fits its bound");
    }
    // The record count depends on the addresses too; a name never moves.
    const ChapterList back = ChapterList::FromCacheText(list.CacheText());
    FUZZ_CHECK(back.Count() >= list.Count(), "no chapter is lost in the cache form");
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (HoldsSeparator(list.At(i)->address)) break;
        FUZZ_CHECK(*back.At(i) == *list.At(i), "a chapter comes back from the cache form");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::AsText(data, size).substr(0, kMaxPage);
    // As FetchPage reads a body: a zero byte is a character the code page cannot hold.
    const std::string page = web::Utf8ToAnsi(WithoutZeroBytes(body));
    ResultPage(page);
    BookPage(page);
    PlaylistPage(page);
    return 0;
}
