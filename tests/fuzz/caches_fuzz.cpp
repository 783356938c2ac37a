// The cache files a user may edit: the chapter list (caches/lists/<albumid>.txt) and
// the search results (caches/search.txt), read from any bytes. Properties: reading a
// text, writing it and reading again gives the same entries; entries made of whole
// characters without separators come back from the cache form as they were; a list
// written within a read bound fits it and keeps every entry; a text cut for storing is
// a start of the text, within its bound, ending at a character boundary.

#include <optional>
#include <string>
#include <vector>

#include "catalogue/search_cache.h"
#include "fuzz_target.h"
#include "platform/text/ansi_text.h"
#include "state/cache_records.h"
#include "state/chapter_list.h"
#include "state/stored_text.h"

namespace {

// `raw` made into a field the cache form can hold: no separator, no zero, and no lead
// byte without its trail byte, which would pair with the separator after it.
std::string FieldFrom(std::string_view raw) {
    std::string field;
    for (std::size_t pos = 0; pos < raw.size();) {
        const std::size_t length = text::CharLength(raw, pos);
        const std::string_view character = raw.substr(pos, length);
        const bool loneLead =
            length == 1 && text::IsDBCSLeadByte(static_cast<unsigned char>(raw[pos]));
        if (!loneLead && character != kRecordSeparator && character != kFieldSeparator)
            field += character;
        pos += length;
    }
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::AsText(data, size);

    const ChapterList read = ChapterList::FromCacheText(input);
    FUZZ_CHECK(ChapterList::FromCacheText(read.CacheText()).Count() >= read.Count(),
               "no chapter is lost when a read list is written again");
    for (const ChapterEntry& entry : read) OneLineTitle(entry.name);

    // A read bound from the input's own size, so that long names must be cut to fit.
    const std::uint64_t bound = input.size() / 2 + (input.empty() ? 0 : std::uint8_t(input[0]));
    if (const std::optional<std::string> within = read.CacheTextWithin(bound)) {
        FUZZ_CHECK(within->size() <= bound, "the list written fits its read bound");
        FUZZ_CHECK(ChapterList::FromCacheText(*within).Count() >= read.Count(),
                   "no chapter is lost when names are cut to fit");
    }
    const std::size_t cutAt = input.size() / 3;
    const std::string cut = CutAtCharBoundary(input, cutAt);
    FUZZ_CHECK(cut.size() <= cutAt && input.starts_with(cut),
               "a cut text is a start within its bound");
    FUZZ_CHECK(text::NextCharBoundary(input, cut.size()) == cut.size(),
               "a cut text ends at a character boundary");

    const std::vector<CacheRecord> rows = ParseSearchRecords(input);
    for (const CacheRecord& row : rows)
        FUZZ_CHECK(row.size() == kSearchFieldCount, "four fields a row");
    FUZZ_CHECK(ParseSearchRecords(JoinCacheRecords(rows)) == rows,
               "search rows read, written and read again stay the same");

    // Entries built from the input's pieces, as the client would store them.
    const std::vector<std::string> pieces = text::SplitAnsi(input, "\n");
    ChapterList made;
    std::vector<CacheRecord> madeRows;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        made.Append({FieldFrom(pieces[i]), FieldFrom(pieces[i + 1])});
        madeRows.push_back({FieldFrom(pieces[i]), FieldFrom(pieces[i + 1]), "a", "n"});
    }
    FUZZ_CHECK(ChapterList::FromCacheText(made.CacheText()) == made,
               "a chapter list comes back from its cache form");
    FUZZ_CHECK(ParseSearchRecords(JoinCacheRecords(madeRows)) == madeRows,
               "search rows come back from their cache form");
    return 0;
}
