#include "catalogue/site_search.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string_view>

#include "catalogue/list_view.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_values.h"
#include "state/settings.h"
#include "state/stored_text.h"
#include "web/message_waits.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"
#include "web/text_helpers.h"

std::string siteBase;
std::string nextPageAddress;

namespace {

// Milliseconds of message dispatching after each result page.
constexpr int kAfterPageWait = 50;

constexpr std::string_view kSchemePrefix = "http://";

// Characters code page 936 cannot hold arrive as "?"; the list shows a middle dot.
constexpr std::string_view kUnrepresentable = "?";
constexpr std::string_view kMiddleDot = "·";

std::string EncodedKeyword(const SearchWindow& window) {
    return web::UrlEncode(FromQString(window.keywordBox->text()),
                          {.keepUnreserved = true, .utf8 = true});
}

// Appends one row per book of the page. False when the window closed meanwhile.
bool FillResults(const QPointer<SearchWindow>& window, web::RegexMatcher& matcher,
                 const std::string& page) {
    matcher.Execute(kBookPattern, page, PagePatternOptions());
    const int matches = matcher.MatchCount();
    RowFill rows(window->bookList);
    for (int match = 1; match <= matches; ++match) {
        if (rows.PumpWhenDue() && !SearchWindowStillOpen(window)) return false;
        // A row whose id could not be asked for again is dropped; the rows after it stay.
        if (!IsListableBookId(matcher.GroupText(match, 1))) continue;
        std::vector<std::string> cells;
        for (int group = 1; group <= matcher.GroupCount(); ++group)
            cells.push_back(BoundStoredText(text::ReplaceAllAnsi(matcher.GroupText(match, group),
                                                                 kUnrepresentable, kMiddleDot)));
        rows.Add(cells);
    }
    rows.Flush();
    return true;
}

// Remembers the load-more link and enables "下翻"; without exactly one link "下翻" is
// disabled and the last address stays.
void FindNextPage(SearchWindow& window, web::RegexMatcher& matcher, const std::string& page) {
    matcher.Execute(kNextPagePattern, page, PagePatternOptions());
    if (matcher.MatchCount() == 1 && matcher.GroupCount() == 1) {
        nextPageAddress =
            siteBase + "/search/book/" + matcher.GroupText(1, 1) + "/" + EncodedKeyword(window);
        window.nextPageButton->setEnabled(true);
    } else {
        window.nextPageButton->setEnabled(false);
    }
}

// The page's rows, the next-page link, a short wait and the saved state; then the
// status line says what came of it.
void TakePage(const QPointer<SearchWindow>& window, web::RegexMatcher& matcher,
              const std::string& page, const web::RequestFailure& failure) {
    const int rowsBefore = RowCount(window->bookList);
    if (!FillResults(window, matcher, page)) return;
    FindNextPage(*window, matcher, page);
    web::WaitWhilePumping(kAfterPageWait);
    if (!SearchWindowStillOpen(window)) return;
    SaveSearchState();
    const bool found = RowCount(window->bookList) > rowsBefore;
    if (failure && !found)
        window->ShowStatus(FailureText(failure));
    else if (rowsBefore == 0 && !found)
        window->ShowStatus("没有找到" + FromQString(window->keywordBox->text()));
    else
        window->ShowHint();
}

}  // namespace

void ReadSiteBase() {
    std::string host =
        ReadSetting("site", std::string(kDefaultSiteHost) + ":" + std::to_string(kDefaultSitePort));
    // Forgive a setting written as an address rather than a host.
    if (host.starts_with(kSchemePrefix)) host.erase(0, kSchemePrefix.size());
    while (host.ends_with("/")) host.pop_back();
    siteBase = std::string(kSchemePrefix) + host;
}

void SearchFirstPage() {
    const QPointer<SearchWindow> window = searchWindow;
    if (!window) return;
    web::RegexMatcher matcher;
    web::PumpPendingInput();
    if (!SearchWindowStillOpen(window)) return;
    window->bookList->clear();
    const BusyStatus busy(window, "正在搜索…");
    web::RequestFailure failure;
    const std::string page =
        FetchPage(siteBase + "/search/book/" + EncodedKeyword(*window), siteBase + "/", &failure);
    if (!SearchWindowStillOpen(window)) return;
    TakePage(window, matcher, page, failure);
}

void SearchNextPage() {
    const QPointer<SearchWindow> window = searchWindow;
    if (!window) return;
    web::RegexMatcher matcher;
    // Posted, not sent: when it is handled the list's selection moves to its last row
    // and the rows of this page follow it.
    QCoreApplication::postEvent(window->bookList,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
    const BusyStatus busy(window, "正在搜索…");
    web::RequestFailure failure;
    const std::string page =
        FetchPage(nextPageAddress, siteBase + "/search/book/" + EncodedKeyword(*window), &failure);
    if (!SearchWindowStillOpen(window)) return;
    TakePage(window, matcher, page, failure);
}

std::string FailureText(const web::RequestFailure& failure) {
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
    std::string host = siteBase;
    if (const std::size_t scheme = host.find("://"); scheme != std::string::npos)
        host.erase(0, scheme + 3);
    return "无法连接 " + host + ": " + reason;
}
