/*
 * Runs the script engine's regular expressions on PCRE2 in its 16-bit UTF-16 mode. CompiledPattern
 * compiles Pattern with the dialect's options and keeps the result while Pattern, IgnoreCase and
 * Multiline stay the same. Execute matches with a context built for each call, which carries the
 * limits and the thread's JIT stack. Replace joins the unmatched text with AppendExpansion's
 * output for each match.
 */
#include "platform/script/reg_exp.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace script {
namespace {

// Backtracking steps and nesting depth one match may use before it fails.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 10'000'000;
// Stack of the compiled (JIT) matcher, in bytes.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct JitStackFree {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

PCRE2_SPTR AsPcre(std::u16string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.data());
}

// A JIT stack may not be shared between threads.
pcre2_jit_stack* ThreadJitStack() {
    // Made on the first match run on each thread, it grows from kJitStackStart up to kJitStackMax
    // and is freed when that thread exits.
    thread_local std::unique_ptr<pcre2_jit_stack, JitStackFree> stack(
        pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    return stack.get();
}

}  // namespace

struct RegExp::Compiled {
    std::u16string pattern;
    bool ignoreCase = false;
    bool multiline = false;
    std::unique_ptr<pcre2_code, CodeFree> code;  // null when the pattern is invalid
};

RegExp::RegExp() = default;
RegExp::~RegExp() = default;
// Copies share the cached Compiled, which is const. A copy whose Pattern or flags change later
// builds its own instead of altering the shared one.
RegExp::RegExp(const RegExp&) = default;
RegExp& RegExp::operator=(const RegExp&) = default;

std::shared_ptr<const RegExp::Compiled> RegExp::CompiledPattern() const {
    // Only the three properties that shape compilation are compared. Global is left out because it
    // steers only Execute's loop.
    if (compiled && compiled->pattern == Pattern && compiled->ignoreCase == IgnoreCase &&
        compiled->multiline == Multiline) {
        return compiled;
    }
    // A fresh object, not an update in place, so a caller still holding the previous shared_ptr
    // keeps its code alive until it is done.
    auto made = std::make_shared<Compiled>();
    made->pattern = Pattern;
    made->ignoreCase = IgnoreCase;
    made->multiline = Multiline;

    std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
        pcre2_compile_context_create(nullptr));
    // CR, LF and CR LF all end a line, for "." and for "^" and "$".
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX |
                            PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY;
    if (IgnoreCase) options |= PCRE2_CASELESS;
    if (Multiline) options |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // A pattern that fails to compile leaves code null and drops the error and its offset. That
    // result is still cached, so a bad pattern is not recompiled on each call.
    made->code.reset(pcre2_compile(AsPcre(Pattern), Pattern.size(), options, &error, &errorOffset,
                                   context.get()));
    // Without JIT support the interpreter runs the same pattern.
    if (made->code) pcre2_jit_compile(made->code.get(), PCRE2_JIT_COMPLETE);
    compiled = made;
    return made;
}

std::optional<MatchCollection> RegExp::Execute(std::u16string_view subject) const {
    const std::shared_ptr<const Compiled> pattern = CompiledPattern();
    if (!pattern->code) return std::nullopt;
    pcre2_code* const code = pattern->code.get();

    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code, nullptr));
    std::unique_ptr<pcre2_match_context, MatchContextFree> context(
        pcre2_match_context_create(nullptr));
    if (!data || !context) return std::nullopt;
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    pcre2_jit_stack_assign(context.get(), nullptr, ThreadJitStack());

    std::uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);

    MatchCollection matches;
    std::size_t start = 0;
    // start may equal subject.size(), so an empty match at the very end is found. An empty Global
    // pattern on "ab" matches at 0, 1 and 2; start then reaches 3 and the loop ends.
    while (start <= subject.size()) {
        const int rc =
            pcre2_match(code, AsPcre(subject), subject.size(), start, 0, data.get(), context.get());
        if (rc == PCRE2_ERROR_NOMATCH) break;
        // Any other negative code, such as reaching kMatchLimit or kDepthLimit, throws away the
        // matches already collected and fails the whole call.
        if (rc < 0) return std::nullopt;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        const std::size_t begin = ovector[0];
        // Taking the max keeps end from falling below begin, so end - begin cannot wrap.
        const std::size_t end = std::max(ovector[0], ovector[1]);
        Match& match = matches.emplace_back();
        match.Value.assign(subject.substr(begin, end - begin));
        match.FirstIndex = static_cast<int>(begin);
        match.SubMatches.resize(groups);
        for (std::uint32_t group = 1; group <= groups; ++group) {
            const PCRE2_SIZE from = ovector[2 * group];
            const PCRE2_SIZE to = ovector[2 * group + 1];
            // An unset group keeps the empty string resize gave it. The to >= from test keeps
            // substr from getting a wrapped length.
            if (from != PCRE2_UNSET && to >= from) {
                match.SubMatches[group - 1].assign(subject.substr(from, to - from));
            }
        }
        if (!Global) break;
        // An empty match moves the next search on by one unit, so the loop ends.
        start = end > begin ? end : end + 1;
    }
    return matches;
}

namespace {

// Appends `replacement` for one match, expanding its "$" forms.
void AppendExpansion(std::u16string& out, std::u16string_view replacement, const Match& match,
                     std::u16string_view subject) {
    const std::size_t groups = match.SubMatches.size();
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : -1; };
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        if (c != u'$' || i + 1 == replacement.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = replacement[i + 1];
        if (next == u'$') {
            out.push_back(u'$');
            ++i;
        } else if (next == u'&') {
            out.append(match.Value);
            ++i;
        } else if (next == u'`') {
            out.append(subject.substr(0, match.FirstIndex));
            ++i;
        } else if (next == u'\'') {
            out.append(
                subject.substr(std::min(subject.size(), match.FirstIndex + match.Value.size())));
            ++i;
        } else if (const int first = digit(next); first >= 0) {
            // Two digits name a group when that group exists, else one digit does.
            const int second = i + 2 < replacement.size() ? digit(replacement[i + 2]) : -1;
            // Example with 3 groups: "$12" gives both = 12, which is no group, so group 1 is used
            // and the "2" is copied on the next pass. With 12 groups, "$12" names group 12.
            const int both = second >= 0 ? first * 10 + second : -1;
            if (both >= 1 && static_cast<std::size_t>(both) <= groups) {
                out.append(match.SubMatches[both - 1]);
                i += 2;
            } else if (first >= 1 && static_cast<std::size_t>(first) <= groups) {
                out.append(match.SubMatches[first - 1]);
                i += 1;
            } else {
                out.push_back(c);
            }
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

std::optional<std::u16string> RegExp::Replace(std::u16string_view subject,
                                              std::u16string_view replacement) const {
    const std::optional<MatchCollection> matches = Execute(subject);
    if (!matches) return std::nullopt;
    std::u16string out;
    // copied marks the end of the subject already handled. Execute's matches come in ascending
    // order without overlap, so begin - copied never wraps.
    std::size_t copied = 0;
    for (const Match& match : *matches) {
        const auto begin = static_cast<std::size_t>(match.FirstIndex);
        out.append(subject.substr(copied, begin - copied));
        AppendExpansion(out, replacement, match, subject);
        copied = begin + match.Value.size();
    }
    out.append(subject.substr(std::min(copied, subject.size())));
    return out;
}

}  // namespace script
