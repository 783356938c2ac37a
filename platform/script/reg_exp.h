#pragma once

// The script engine's regular-expression object: set its properties, then Execute
// a subject for its matches or Replace them. Texts are UTF-16; positions count
// UTF-16 code units.
//
// The dialect is the script engine's: lazy quantifiers, "." never matches a line
// break (CR or LF), "^" and "$" match at line breaks only with Multiline, and "$"
// otherwise only at the very end; "\uXXXX" and "\xXX" escapes; "[]" matches
// nothing. After an empty match the next search starts one unit further on.
//
// Backtracking is bounded: a match that runs into the engine's match or depth
// limit fails the whole call, as an invalid pattern does, instead of running for
// ever.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Match {
    std::u16string Value;
    int FirstIndex = 0;
    // One text per capture group; empty for a group that took no part.
    std::vector<std::u16string> SubMatches;
};
using MatchCollection = std::vector<Match>;

class RegExp {
  public:
    RegExp();
    ~RegExp();
    RegExp(const RegExp&);
    RegExp& operator=(const RegExp&);

    // The object's properties, with the defaults it is made with.
    bool IgnoreCase = false;
    bool Multiline = false;
    bool Global = false;
    std::u16string Pattern;

    // The matches of Pattern in `subject` (only the first unless Global);
    // nothing when the pattern is invalid or a match ran into a limit.
    std::optional<MatchCollection> Execute(std::u16string_view subject) const;

    // `subject` with the matches replaced by `replacement`, in which "$1".."$99"
    // stand for groups, "$&" for the match, "$`" and "$'" for the text before and
    // after it, and "$$" for "$". Nothing when Execute would fail.
    std::optional<std::u16string> Replace(std::u16string_view subject,
                                          std::u16string_view replacement) const;

  private:
    struct Compiled;
    std::shared_ptr<const Compiled> CompiledPattern() const;

    // The last compiled form, reused while the pattern and flags stay the same.
    mutable std::shared_ptr<const Compiled> compiled;
};

}  // namespace script
