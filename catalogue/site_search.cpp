#include "catalogue/site_search.h"

#include <string_view>

#include "catalogue/list_view.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_values.h"
#include "platform/win/keyboard.h"
#include "state/settings.h"
#include "state/stored_text.h"
#include "web/message_waits.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"
#include "web/text_helpers.h"

namespace {

// Milliseconds of message dispatching after each result page.
constexpr int kAfterPageWait = 50;

constexpr std::string_view kSchemePrefix = "http://";

// Between title, author and narrator in a result's alt text.
constexpr std::string_view kNameSeparator = "-";

// Characters code page 936 cannot hold arrive as "?"; the list shows a middle dot.
constexpr std::string_view kUnrepresentable = "?";
constexpr std::string_view kMiddleDot = "·";

std::string EncodedKeyword(const SearchWindow& window) {
    return web::UrlEncode(window.Keyword(), {.keepUnreserved = true, .utf8 = true});
}

// A text of a result as the list shows it and the cache keeps it.
std::string ListedText(const std::string& text) {
    return BoundStoredText(text::ReplaceAllAnsi(text, kUnrepresentable, kMiddleDot));
}

// A match's book: its id, then the title, author and narrator, the alt text's three
// lazy groups joined back and split again from the right.
BookEntry MatchedBook(web::RegexMatcher& matcher, int match) {
    const std::string separator(kNameSeparator);
    const BookNames names =
        SplitBookNames(matcher.GroupText(match, 2) + separator + matcher.GroupText(match, 3) +
                       separator + matcher.GroupText(match, 4));
    return {ListedText(matcher.GroupText(match, 1)), ListedText(names.title),
            ListedText(names.author), ListedText(names.narrator)};
}

// Appends one row per book of the page. False when the window closed meanwhile.
bool FillResults(const SearchWindowRef& window, web::RegexMatcher& matcher,
                 const std::string& page) {
    matcher.Execute(kBookPattern, page, PagePatternOptions());
    const int matches = matcher.MatchCount();
    RowFill rows(window->bookList);
    for (int match = 1; match <= matches; ++match) {
        if (rows.PumpWhenDue() && !SearchWindowStillOpen(window)) return false;
        // A row whose id could not be asked for again is dropped; the rows after it stay.
        if (!IsListableBookId(matcher.GroupText(match, 1))) continue;
        window->AddBook(MatchedBook(matcher, match), rows);
    }
    rows.Flush();
    return true;
}

// Remembers the load-more link and enables "下翻"; without exactly one link "下翻" is
// disabled and the last address stays.
void FindNextPage(SearchWindow& window, web::RegexMatcher& matcher, const std::string& page) {
    matcher.Execute(kNextPagePattern, page, PagePatternOptions());
    CatalogueClient& client = window.client;
    if (matcher.MatchCount() == 1 && matcher.GroupCount() == 1) {
        client.nextPageAddress = client.siteBase + "/search/book/" + matcher.GroupText(1, 1) + "/" +
                                 EncodedKeyword(window);
        window.EnableNextPage(true);
    } else {
        window.EnableNextPage(false);
    }
}

enum class ResultPage { kFirst, kNext };

// A first page that did not arrive: the earlier rows stay, greyed, with the cache and
// keyword they were saved with, and the status line says why they are still there.
void KeepEarlierResults(SearchWindow& window, const web::RequestFailure& failure) {
    window.EnableNextPage(false);
    window.MarkResultsEarlier(true);
    std::string status = FailureText(window.client.siteBase, failure);
    if (window.Books().Count() > 0 && !status.empty()) status += "，列表为上次的结果";
    if (status.empty())
        window.ShowHint();
    else
        window.ShowStatus(status);
}

// The page's rows (a first page's in place of the earlier ones), the next-page link, a
// short wait and the saved state; then the status line says what came of it.
void TakePage(const SearchWindowRef& window, web::RegexMatcher& matcher, const std::string& page,
              const web::RequestFailure& failure, ResultPage which) {
    if (which == ResultPage::kFirst) {
        if (failure) {
            KeepEarlierResults(*window, failure);
            return;
        }
        window->ClearBooks();
        window->MarkResultsEarlier(false);
    }
    const int rowsBefore = window->Books().Count();
    if (!FillResults(window, matcher, page)) return;
    // A next page of results kept from before a failed search is theirs, greyed too.
    if (window->ShowsEarlierResults()) window->MarkResultsEarlier(true);
    FindNextPage(*window, matcher, page);
    web::WaitWhilePumping(kAfterPageWait);
    if (!SearchWindowStillOpen(window)) return;
    SaveSearchState(window->client);
    const bool found = window->Books().Count() > rowsBefore;
    if (failure && !found)
        window->ShowStatus(FailureText(window->client.siteBase, failure));
    else if (which == ResultPage::kFirst && !found)
        window->ShowStatus("没有找到" + window->Keyword());
    else
        window->ShowHint();
}

}  // namespace

BookNames SplitBookNames(std::string_view altText) {
    // No GBK trail byte is "-"; the search keeps to character boundaries all the same.
    const std::size_t narratorAt = text::FindLastAnsi(altText, kNameSeparator);
    if (narratorAt == std::string_view::npos) return {std::string(altText), {}, {}};
    const std::string_view beforeNarrator = altText.substr(0, narratorAt);
    const std::string narrator(altText.substr(narratorAt + kNameSeparator.size()));
    const std::size_t authorAt = text::FindLastAnsi(beforeNarrator, kNameSeparator);
    if (authorAt == std::string_view::npos) return {std::string(beforeNarrator), {}, narrator};
    return {std::string(beforeNarrator.substr(0, authorAt)),
            std::string(beforeNarrator.substr(authorAt + kNameSeparator.size())), narrator};
}

void ReadSiteBase(CatalogueClient& client) {
    std::string host =
        ReadSetting("site", std::string(kDefaultSiteHost) + ":" + std::to_string(kDefaultSitePort));
    // Forgive a setting written as an address rather than a host.
    if (host.starts_with(kSchemePrefix)) host.erase(0, kSchemePrefix.size());
    while (host.ends_with("/")) host.pop_back();
    client.siteBase = std::string(kSchemePrefix) + host;
}

void SearchFirstPage(CatalogueClient& client) {
    const SearchWindowRef window(client);
    if (!window) return;
    web::RegexMatcher matcher;
    web::PumpPendingInput();
    if (!SearchWindowStillOpen(window)) return;
    // The rows stay until the new ones arrive, greyed meanwhile: a search that fails
    // leaves the listener what was found before.
    window->MarkResultsEarlier(true);
    const BusyStatus busy(window, "正在搜索…");
    web::RequestFailure failure;
    const std::string page = FetchPage(client.siteBase + "/search/book/" + EncodedKeyword(*window),
                                       client.siteBase + "/", &failure);
    if (!SearchWindowStillOpen(window)) return;
    TakePage(window, matcher, page, failure, ResultPage::kFirst);
}

void SearchNextPage(CatalogueClient& client) {
    const SearchWindowRef window(client);
    if (!window) return;
    web::RegexMatcher matcher;
    // Posted, not sent: when it is handled the list's selection moves to its last row
    // and the rows of this page follow it.
    win::PostMessage(window->bookList, win::WM_KEYDOWN, win::VK_END, 0);
    const BusyStatus busy(window, "正在搜索…");
    web::RequestFailure failure;
    const std::string page =
        FetchPage(client.nextPageAddress,
                  client.siteBase + "/search/book/" + EncodedKeyword(*window), &failure);
    if (!SearchWindowStillOpen(window)) return;
    TakePage(window, matcher, page, failure, ResultPage::kNext);
}

std::string FailureText(std::string_view siteBase, const web::RequestFailure& failure) {
    using Kind = web::RequestFailure::Kind;
    std::string reason;
    switch (failure.kind) {
        case Kind::None:
        case Kind::Cancelled:
            return {};
        case Kind::Timeout:
            reason = "超时";
            break;
        case Kind::Refused:
            reason = "连接被拒绝";
            break;
        case Kind::HostUnknown:
            reason = "找不到主机";
            break;
        case Kind::ConnectionLost:
            reason = "连接中断";
            break;
        case Kind::HttpStatus:
            reason = "HTTP " + std::to_string(failure.httpStatus);
            break;
        case Kind::Other:
            reason = "请求失败";
            break;
    }
    std::string host(siteBase);
    if (const std::size_t scheme = host.find("://"); scheme != std::string::npos)
        host.erase(0, scheme + 3);
    return "无法连接 " + host + ": " + reason;
}
