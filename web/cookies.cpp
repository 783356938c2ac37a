#include "web/cookies.h"

#include <algorithm>
#include <vector>

#include "platform/text/ansi_text.h"
#include "web/text_helpers.h"

namespace web {
namespace {

// Items of a cookie text split at `separator`; an empty text has none.
std::vector<std::string> SplitItems(std::string_view text, std::string_view separator) {
    if (text.empty()) return {};
    return text::SplitAnsi(text, separator);
}

std::string JoinItems(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += "; ";
        joined += items[i];
    }
    return joined;
}

std::string CookieName(std::string_view item) {
    if (text::FindAnsi(item, "=") == std::string_view::npos) return Trim(item);
    return Trim(TextBefore(item, "="));
}

// A later cookie of a name replaces an earlier one in its place, as a site that
// sets a cookie twice means the second value.
std::vector<std::string> LastOfEachName(const std::vector<std::string>& items) {
    std::vector<std::string> kept;
    for (const std::string& item : items) {
        const std::string name = CookieName(item);
        const auto earlier = std::find_if(
            kept.begin(), kept.end(), [&](const std::string& k) { return CookieName(k) == name; });
        if (earlier == kept.end()) {
            kept.push_back(item);
        } else {
            *earlier = item;
        }
    }
    return kept;
}

}  // namespace

std::string NormaliseSetCookie(std::string_view rawHeaders) {
    return text::ReplaceAllAnsi(rawHeaders, "Set-Cookie", "Set-Cookie", LetterCase::Ignore);
}

std::string ReceivedCookies(std::string_view rawHeaders) {
    std::vector<std::string> items;
    for (const std::string& line : text::SplitAnsi(rawHeaders, "\r\n")) {
        if (text::FindAnsi(line, "Set-Cookie") == std::string::npos) continue;
        if (text::FindAnsi(line, ";") == std::string::npos) {
            items.push_back(
                Trim(text::ReplaceAllAnsi(line, "Set-Cookie:", "", LetterCase::Ignore)));
        } else {
            items.push_back(Trim(TextBetween(line, "Set-Cookie:", ";")));
        }
    }
    return JoinItems(LastOfEachName(items));
}

void MergeCookies(std::string& jar, std::string& received) {
    // Spaces go, full-width ones too.
    jar = ReplaceEach(jar, {{" ", ""}, {"\xA1\xA1", ""}});
    received = ReplaceEach(received, {{" ", ""}, {"\xA1\xA1", ""}});

    // New items first, then the old ones whose name is not taken.
    std::vector<std::string> merged = LastOfEachName(SplitItems(received, ";"));
    for (const std::string& old : SplitItems(jar, ";")) {
        const std::string name = CookieName(old);
        const bool taken = std::any_of(merged.begin(), merged.end(), [&](const std::string& item) {
            return CookieName(item) == name;
        });
        if (!taken) merged.push_back(old);
    }

    // Cookies the server deleted are dropped.
    std::string kept;
    for (const std::string& item : merged) {
        if (item.size() >= 8 && item.ends_with("=deleted")) continue;
        kept += item + "; ";
    }
    if (kept.size() >= 2) kept.resize(kept.size() - 2);

    // Repeated items are kept once.
    std::vector<std::string> distinct;
    for (std::string& item : SplitItems(kept, "; ")) {
        if (std::find(distinct.begin(), distinct.end(), item) == distinct.end()) {
            distinct.push_back(std::move(item));
        }
    }
    jar = JoinItems(distinct);
}

}  // namespace web
