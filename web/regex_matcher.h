#pragma once

// Picks fields out of pages with the script engine's regular expressions. The
// subject goes to UTF-16 for matching; texts come back in code page 936.
//
// Calling order of a typical caller: Execute, MatchCount, then GroupCount and
// GroupText for each match; possibly a second Execute, which discards the first
// matches.

#include <memory>
#include <string>
#include <string_view>

#include "platform/script/reg_exp.h"

namespace web {

struct ExecuteOptions {
    bool caseSensitive = false;
    bool multiline = true;
    bool global = true;
    // Every "#引号" of the pattern stands for a double quote.
    bool quotePlaceholder = false;
};

class RegexMatcher {
  public:
    RegexMatcher() = default;
    // A copy shares the compiled expression and the matches of the original.
    RegexMatcher(const RegexMatcher&) = default;
    RegexMatcher& operator=(const RegexMatcher&) = default;

    // Runs `pattern` over `subject` and keeps the matches. False when the pattern
    // is invalid or matching ran into a limit; true (perhaps with no match)
    // otherwise.
    bool Execute(std::string_view pattern, std::string_view subject,
                 const ExecuteOptions& options = {});

    void NoOperation() const {}

    // The pattern of the last Execute; empty before the first.
    std::string GetPattern() const;

    // The last subject with every match (only the first unless global) replaced.
    std::string Replace(std::string_view replacement) const;

    int MatchCount() const;

    // Number of groups of the first match; 0 when there is none.
    int GroupCount() const;

    // The text of match `matchIndex` (1-based); empty beyond the matches. When
    // `position` is given it receives the text's 0-based byte offset in the
    // subject, searched from the match's UTF-16 index on with the letter-case
    // rule in force, or -2 when the search finds nothing.
    std::string MatchText(int matchIndex, int* position = nullptr) const;

    // Group `groupIndex` (1-based) of match `matchIndex`; empty for a group that
    // took no part and beyond the matches. `position` as for MatchText.
    std::string GroupText(int matchIndex, int groupIndex, int* position = nullptr) const;

  private:
    const script::Match* MatchAt(int matchIndex) const;
    int PositionOf(std::string_view found, const script::Match& match) const;

    std::shared_ptr<script::RegExp> regex;
    std::shared_ptr<const script::MatchCollection> matches;
    std::string subject;
};

}  // namespace web
