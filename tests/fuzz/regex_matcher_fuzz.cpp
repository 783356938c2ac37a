// The regex wrapper with any pattern over any subject: patterns come from the
// program, but subjects are pages, and a pattern the fuzzer writes reaches corners of
// the wrapper (groups that took no part, empty matches, positions) that the fixed
// patterns do not. Property: a match's text, when its position is given, is found at
// that position in the subject.

#include <algorithm>
#include <string>

#include "fuzz_target.h"
#include "platform/text/ansi_text.h"
#include "web/regex_matcher.h"

namespace {

// Keeps one run short: the match limits bound the time, these bound the size.
constexpr std::size_t kMaxPattern = 256;
constexpr std::size_t kMaxSubject = 16 * 1024;
constexpr int kMaxMatchesChecked = 64;

// The position search folds letter case when matching does.
void CheckPosition(std::string_view subject, const std::string& found, int position) {
    if (position < 0) return;
    FUZZ_CHECK(static_cast<std::size_t>(position) <= subject.size() &&
                   text::EqualsIgnoreCaseAnsi(
                       subject.substr(static_cast<std::size_t>(position), found.size()), found),
               "a match is where its position says");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 3);
    const std::string_view pattern = pieces[0].substr(0, kMaxPattern);
    const std::string_view subject = pieces[1].substr(0, kMaxSubject);
    const unsigned flags = pieces[2].empty() ? 0u : static_cast<unsigned char>(pieces[2][0]);
    web::ExecuteOptions options;
    options.caseSensitive = flags & 1;
    options.multiline = flags & 2;
    options.global = !(flags & 4);
    options.quotePlaceholder = flags & 8;

    web::RegexMatcher matcher;
    if (!matcher.Execute(pattern, subject, options)) return 0;
    const int count = matcher.MatchCount();
    FUZZ_CHECK(count >= 0, "a match count is never negative");
    for (int match = 1; match <= std::min(count, kMaxMatchesChecked) + 1; ++match) {
        int position = 0;
        const std::string found = matcher.MatchText(match, &position);
        CheckPosition(subject, found, position);
        for (int group = 0; group <= matcher.GroupCount() + 1; ++group) {
            const std::string text = matcher.GroupText(match, group, &position);
            CheckPosition(subject, text, position);
        }
    }
    matcher.Replace(pieces[2]);
    web::RegexMatcher copy = matcher;
    FUZZ_CHECK(copy.MatchCount() == count && copy.GetPattern() == matcher.GetPattern(),
               "a copy shares the matches");
    return 0;
}
