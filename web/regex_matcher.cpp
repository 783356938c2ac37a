/*
 * Runs a pattern through the script engine's regular expressions and reads the results back in
 * code-page text. Execute fills the three shared fields (compiled expression, code-page subject,
 * match collection), and every other method only reads them, so Execute must come first: before
 * it, counts are 0 and texts are empty. Because the fields are shared pointers, a copied matcher
 * sees the same results until either copy runs Execute again, which swaps in fresh objects for
 * that copy alone.
 */
#include "web/regex_matcher.h"

#include "platform/text/ansi_text.h"
#include "platform/text/code_page.h"
#include "web/text_helpers.h"

namespace web {
namespace {

// Returned through `position` when the match or group does not exist or its text cannot be found
// in the subject.
constexpr int kNotFound = -2;

}  // namespace

bool RegexMatcher::Execute(std::string_view pattern, std::string_view subjectText,
                           const ExecuteOptions& options) {
    // Cleared first so that a failed Execute leaves no matches from an earlier run, even though
    // the expression and subject already belong to the new run.
    matches.reset();
    regex = std::make_shared<script::RegExp>();
    regex->IgnoreCase = !options.caseSensitive;
    regex->Multiline = options.multiline;
    regex->Global = options.global;
    regex->Pattern =
        text::AnsiToWide(options.quotePlaceholder ? RestoreQuotes(pattern) : std::string(pattern));
    // The subject is kept in code-page form so that PositionOf can report byte offsets into it.
    subject.assign(subjectText);
    std::optional<script::MatchCollection> found = regex->Execute(text::AnsiToWide(subject));
    if (!found) return false;
    matches = std::make_shared<const script::MatchCollection>(std::move(*found));
    return true;
}

std::string RegexMatcher::GetPattern() const {
    return regex ? text::WideToAnsi(regex->Pattern) : std::string();
}

std::string RegexMatcher::Replace(std::string_view replacement) const {
    if (!regex) return {};
    const std::optional<std::u16string> replaced =
        regex->Replace(text::AnsiToWide(subject), text::AnsiToWide(replacement));
    return replaced ? text::WideToAnsi(*replaced) : std::string();
}

int RegexMatcher::MatchCount() const {
    return matches ? static_cast<int>(matches->size()) : 0;
}

int RegexMatcher::GroupCount() const {
    if (!matches || matches->empty()) return 0;
    return static_cast<int>(matches->front().SubMatches.size());
}

const script::Match* RegexMatcher::MatchAt(int matchIndex) const {
    // Indexes are 1-based: with 3 matches, index 3 gives element 2, and 0 or 4 give null. A
    // non-null result also means `regex` is set, which PositionOf relies on.
    if (!matches || matchIndex < 1 || matchIndex > MatchCount()) return nullptr;
    return &(*matches)[matchIndex - 1];
}

int RegexMatcher::PositionOf(std::string_view found, const script::Match& match) const {
    // FirstIndex counts UTF-16 units, at most the byte offset in the subject, so
    // the text lies at or after it.
    const std::size_t from =
        match.FirstIndex > 1 ? static_cast<std::size_t>(match.FirstIndex) - 1 : 0;
    // The start is moved to a character boundary so the search never begins inside a two-byte
    // character. With FirstIndex 5, the search starts at byte 4.
    const std::size_t at =
        text::FindAnsi(subject, found, text::NextCharBoundary(subject, from),
                       regex->IgnoreCase ? LetterCase::Ignore : LetterCase::Match);
    return at == std::string::npos ? kNotFound : static_cast<int>(at);
}

std::string RegexMatcher::MatchText(int matchIndex, int* position) const {
    const script::Match* match = MatchAt(matchIndex);
    if (!match) {
        if (position) *position = kNotFound;
        return {};
    }
    std::string value = text::WideToAnsi(match->Value);
    if (position) *position = PositionOf(value, *match);
    return value;
}

std::string RegexMatcher::GroupText(int matchIndex, int groupIndex, int* position) const {
    const script::Match* match = MatchAt(matchIndex);
    if (!match || groupIndex < 1 || groupIndex > static_cast<int>(match->SubMatches.size())) {
        if (position) *position = kNotFound;
        return {};
    }
    std::string value = text::WideToAnsi(match->SubMatches[groupIndex - 1]);
    // The group's text is searched from the start of its match, so the offset is that of its first
    // occurrence at or after the match. This can come before the group itself when the same text
    // appears earlier in the match.
    if (position) *position = PositionOf(value, *match);
    return value;
}

}  // namespace web
