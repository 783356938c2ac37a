// Searching the demo catalogue from the search window: the addresses and header lines
// sent, the rows made, paging with "下翻", and the cached results.

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <thread>

#include "catalogue/search_cache.h"
#include "catalogue/site_values.h"
#include "catalogue_fixture.h"
#include "loopback_server.h"
#include "state/stored_text.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

const std::string k三体 = "%E4%B8%89%E4%BD%93";

std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

class SiteSearchTest : public CatalogueTest {
  protected:
    SearchWindow& Open(std::string_view keyword) {
        LoadSearchWindow(client, nullptr);
        Edit(client.searchWindow->keywordBox)->setText(ToQString(keyword));
        return *client.searchWindow;
    }
};

TEST_F(SiteSearchTest, SearchAndNextPage) {
    SearchWindow& window = Open("三体");
    Button(window.searchButton)->click();

    const auto first = RequestsTo("/search/book/");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].target, "/search/book/" + k三体);
    EXPECT_EQ(first[0].Header("Referer"), client.siteBase + "/");
    EXPECT_EQ(first[0].Header("Accept"), "*/*");
    EXPECT_EQ(first[0].Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(first[0].Header("Content-Type"), "application/x-www-form-urlencoded");

    const Table rows = Rows(window.bookList, 4);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"10001", "三体", "刘慈欣", "林远航"}));
    // A title holding "-" keeps it; author and narrator are the last two fields.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"10003", "三体-地球往事", "刘慈欣", "王一帆"}));
    EXPECT_TRUE(Button(window.nextPageButton)->isEnabled());
    EXPECT_EQ(client.nextPageAddress, client.siteBase + "/search/book/2/" + k三体);
    EXPECT_EQ(ReadSetting("key"), "三体");
    EXPECT_TRUE(
        ReadCache(kSearchCache).starts_with("10001|三体|刘慈欣|林远航*10002|三体II：黑暗森林|"));
    EXPECT_NE(ReadCache(kSearchCache).find("*10003|三体-地球往事|刘慈欣|王一帆*"),
              std::string::npos);

    site->ClearRequests();
    Button(window.nextPageButton)->click();
    const auto next = RequestsTo("/search/book/");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].target, "/search/book/2/" + k三体);
    // The server hands over a Referer with its escapes decoded.
    EXPECT_EQ(next[0].Header("Referer"), client.siteBase + "/search/book/" + Utf8(u8"三体"));
    const Table all = Rows(window.bookList, 4);
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(Table(all.begin(), all.begin() + 10), rows);
    // A character outside code page 936 shows as a middle dot.
    EXPECT_EQ(all[11][1], "三体·星空版");
    // The last page has no load-more link.
    EXPECT_FALSE(Button(window.nextPageButton)->isEnabled());
    const std::string cache = ReadCache(kSearchCache);
    EXPECT_EQ(std::count(cache.begin(), cache.end(), '*'), 12);
    EXPECT_FALSE(cache.ends_with("*"));
}

// Crafted result pages: what the list shows, whether "下翻" stays usable and what the
// next-page address becomes.
TEST_F(SiteSearchTest, ResultPageShapes) {
    const std::string book = Utf8(
        u8"<a href=\"/book/7\" target=\"_blank\"><img src=\"x.jpg\" alt=\"书-作者-播音\" />\n");
    const std::string link =
        "<a href=\"/search/book/2/x\" class=\"btn-load-more b-load-more\">more</a>\n";
    struct Case {
        const char* keyword;
        std::string page;
        int rows;
        bool nextEnabled;
        std::string nextPath;  // empty: the address stays as it was
    } cases[] = {
        {"none", "<html>nothing</html>", 0, false, ""},
        {"one", book + link, 1, true, "/search/book/2/one"},
        {"two-links", book + link + link, 1, false, ""},
        {"upper", Utf8(u8"<A HREF=\"/book/8\" TARGET=\"_blank\"><IMG SRC=\"y\" ALT=\"a-b-c\"\n"), 1,
         false, ""},
    };
    for (const Case& c : cases) {
        site->ServePage(std::string("/search/book/") + c.keyword, c.page);
        client.nextPageAddress = "earlier";
        SearchWindow& window = Open(c.keyword);
        Button(window.nextPageButton)->setEnabled(!c.nextEnabled);
        Button(window.searchButton)->click();
        EXPECT_EQ(RowCount(window.bookList), c.rows) << c.keyword;
        EXPECT_EQ(Button(window.nextPageButton)->isEnabled(), c.nextEnabled) << c.keyword;
        EXPECT_EQ(client.nextPageAddress,
                  c.nextPath.empty() ? "earlier" : client.siteBase + c.nextPath)
            << c.keyword;
        EXPECT_EQ(ReadCache(kSearchCache).empty(), c.rows == 0) << c.keyword;
    }
    EXPECT_EQ(ReadCache(kSearchCache), "8|a|b|c");
}

// "下翻" with no address yet, or to a site that does not answer, adds nothing and is
// disabled. A search the site does not answer keeps the earlier rows, greyed as
// earlier results, and saves neither its keyword nor an empty cache over them; the
// next search that succeeds replaces them.
TEST_F(SiteSearchTest, FailedRequests) {
    SearchWindow& window = Open("三体");
    Button(window.nextPageButton)->click();
    EXPECT_EQ(RowCount(window.bookList), 0);
    EXPECT_FALSE(Button(window.nextPageButton)->isEnabled());
    EXPECT_TRUE(RequestsTo("/").empty());

    Button(window.searchButton)->click();
    ASSERT_EQ(RowCount(window.bookList), 10);
    EXPECT_FALSE(window.ShowsEarlierResults());
    const std::string cache = ReadCache(kSearchCache);
    client.siteBase = "http://127.0.0.1:1";
    Button(window.nextPageButton)->setEnabled(true);
    client.nextPageAddress = client.siteBase + "/search/book/2/x";
    Button(window.nextPageButton)->click();
    EXPECT_EQ(RowCount(window.bookList), 10);
    EXPECT_FALSE(Button(window.nextPageButton)->isEnabled());

    Edit(window.keywordBox)->setText(ToQString("刘慈欣"));
    Button(window.nextPageButton)->setEnabled(true);
    Button(window.searchButton)->click();
    EXPECT_EQ(RowCount(window.bookList), 10);
    EXPECT_EQ(CellText(window.bookList, 0, kBookTitleColumn), "三体");
    EXPECT_TRUE(window.ShowsEarlierResults());
    EXPECT_NE(List(window.bookList)->topLevelItem(0)->foreground(kBookTitleColumn),
              QTreeWidgetItem().foreground(kBookTitleColumn));
    EXPECT_FALSE(Button(window.nextPageButton)->isEnabled());
    EXPECT_EQ(ReadCache(kSearchCache), cache);
    EXPECT_EQ(ReadSetting("key"), "三体");

    ReadSiteBase(client);
    Button(window.searchButton)->click();
    EXPECT_EQ(RowCount(window.bookList), 7);
    EXPECT_FALSE(window.ShowsEarlierResults());
    EXPECT_EQ(List(window.bookList)->topLevelItem(0)->foreground(kBookTitleColumn),
              QTreeWidgetItem().foreground(kBookTitleColumn));
    EXPECT_EQ(ReadSetting("key"), "刘慈欣");
}

// The status line says what came of each search, with the busy cursor while it runs;
// the rows of the search before stay while it runs and when it fails, but never look
// like its results: they are greyed, and the status line says what they are.
TEST_F(SiteSearchTest, StatusLineSaysWhatCameOfASearch) {
    using namespace std::chrono_literals;
    const std::string book = Utf8(
        u8"<a href=\"/book/7\" target=\"_blank\"><img src=\"x.jpg\" alt=\"书-作者-播音\" />\n");
    support::LoopbackServer other;
    other.http.Get("/search/book/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(1500ms);
        response.set_content(book, "text/html");
    });
    other.http.Get("/search/book/busy", [](const httplib::Request&, httplib::Response& response) {
        response.status = 503;
        response.set_content("busy", "text/plain");
    });
    other.ServePage("/search/book/none", "<html>nothing</html>");
    ASSERT_TRUE(other.Start());
    const std::string otherHost = "127.0.0.1:" + std::to_string(other.Port());
    struct Case {
        const char* keyword;
        std::string base;
        std::string status;  // empty: the hint
        int rows;
    } cases[] = {
        {"none", "http://" + otherHost, "没有找到none", 0},
        {"busy", "http://" + otherHost, "无法连接 " + otherHost + ": HTTP 503，列表为上次的结果",
         10},
        {"refused", "http://127.0.0.1:1", "无法连接 127.0.0.1:1: 连接被拒绝，列表为上次的结果", 10},
        {"slow", "http://" + otherHost, "", 1},
    };
    for (const Case& c : cases) {
        SearchWindow& window = Open("三体");
        const std::string hint = window.StatusText();
        Button(window.searchButton)->click();
        ASSERT_EQ(RowCount(window.bookList), 10);
        client.siteBase = c.base;
        Edit(window.keywordBox)->setText(ToQString(c.keyword));
        std::string during;
        bool busyCursor = false;
        int rowsDuring = -1;
        bool earlierDuring = false;
        QTimer::singleShot(300, WidgetOf(window), [&] {
            during = window.StatusText();
            busyCursor = WidgetOf(window)->cursor().shape() == Qt::BusyCursor;
            rowsDuring = RowCount(window.bookList);
            earlierDuring = window.ShowsEarlierResults();
        });
        Button(window.searchButton)->click();
        EXPECT_EQ(window.StatusText(), c.status.empty() ? hint : c.status) << c.keyword;
        EXPECT_EQ(RowCount(window.bookList), c.rows) << c.keyword;
        EXPECT_EQ(window.ShowsEarlierResults(), c.rows == 10) << c.keyword;
        EXPECT_NE(WidgetOf(window)->cursor().shape(), Qt::BusyCursor) << c.keyword;
        if (std::string_view(c.keyword) == "slow") {
            EXPECT_EQ(during, "正在搜索…");
            EXPECT_TRUE(busyCursor);
            EXPECT_EQ(rowsDuring, 10);
            EXPECT_TRUE(earlierDuring);
        }
        DestroySearchWindow(client);
        ReadSiteBase(client);
    }
}

// A result page from a hostile site. A row whose id holds a zero byte, CR LF or "?"
// is dropped and every row after it is still listed; a title of 300 KB is cut (at a
// character boundary) before it is listed and stored, and the cache reads back as the
// rows listed.
TEST_F(SiteSearchTest, HostileRowsAreDroppedAndTheRowsAfterThemListed) {
    const auto row = [](const std::string& id, const std::string& alt) {
        return "<a href=\"/book/" + id + "\" target=\"_blank\"><img src=\"x.jpg\" alt=\"" + alt +
               "\" />\n";
    };
    std::string hugeTitle;
    while (hugeTitle.size() < 450 * 1024) hugeTitle += Utf8(u8"长");  // 300 KB once decoded
    const std::string page = row("1", "a-b-c") + row(std::string("2\0x", 3), "nul-b-c") +
                             row("3", "after nul-b-c") + row("4\r\n5", "crlf-b-c") +
                             row("6", "after crlf-b-c") + row("7?x=1", "query-b-c") +
                             row("8", hugeTitle + Utf8(u8"-作者-播音")) + row("9", "last-b-c");
    site->ServePage("/search/book/hostile", page);
    SearchWindow& window = Open("hostile");
    Button(window.searchButton)->click();
    const Table rows = Rows(window.bookList, 4);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "a", "b", "c"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "after nul", "b", "c"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"6", "after crlf", "b", "c"}));
    EXPECT_EQ(rows[3][0], "8");
    EXPECT_EQ(rows[3][1].size(), kMaxStoredTextBytes);
    std::string gbkTitle;
    while (gbkTitle.size() < kMaxStoredTextBytes) gbkTitle += "长";
    EXPECT_EQ(rows[3][1], gbkTitle);
    EXPECT_EQ(rows[3][2], "作者");
    EXPECT_EQ(rows[4], (std::vector<std::string>{"9", "last", "b", "c"}));
    std::vector<CacheRecord> cached = ParseSearchRecords(ReadCache(kSearchCache));
    EXPECT_EQ(Table(cached.begin(), cached.end()), rows);
}

// Which book ids a result row may carry into the list. "亅" ends in the byte of "|".
TEST(BookIds, ListableIds) {
    const struct {
        std::string id;
        bool listed;
    } cases[] = {
        {"10001", true},
        {"三体", true},
        {"亅", true},
        {"../../x", true},  // listed, never a cache file's name (IsSafeAlbumId)
        {std::string(kMaxBookIdBytes, '1'), true},
        {std::string(kMaxBookIdBytes + 1, '1'), false},
        {"", false},
        {"a b", false},
        {"a\tb", false},
        {"a\r\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x7f", false},
        {"a?b=1", false},
        {"a#b", false},
        {"a*b", false},
        {"a|b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsListableBookId(c.id), c.listed) << c.id;
}

// A keyword with spaces, slashes and other reserved bytes is sent percent-encoded.
TEST_F(SiteSearchTest, KeywordIsPercentEncoded) {
    SearchWindow& window = Open("a b/中-1.2_~");
    Button(window.searchButton)->click();
    const auto sent = RequestsTo("/search/book/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/search/book/a%20b%2F%E4%B8%AD-1.2%5F%7E");
}

// A result's alt text: the last two fields are the author and the narrator, and any
// "-" before them belongs to the title.
TEST(BookNames, SplitFromTheRight) {
    struct Case {
        const char* alt;
        BookNames names;
    } cases[] = {
        {"三体-刘慈欣-林远航", {"三体", "刘慈欣", "林远航"}},
        {"三体-地球往事-刘慈欣-王一帆", {"三体-地球往事", "刘慈欣", "王一帆"}},
        {"鬼吹灯-精绝古城-上-天下霸唱-韩冬", {"鬼吹灯-精绝古城-上", "天下霸唱", "韩冬"}},
        {"-作者-播音", {"", "作者", "播音"}},
        {"书--", {"书", "", ""}},
        // Fewer fields than the page pattern lets through: the narrator is the last.
        {"书-播音", {"书", "", "播音"}},
        {"书", {"书", "", ""}},
    };
    for (const Case& c : cases) {
        const BookNames names = SplitBookNames(c.alt);
        EXPECT_EQ(names.title, c.names.title) << c.alt;
        EXPECT_EQ(names.author, c.names.author) << c.alt;
        EXPECT_EQ(names.narrator, c.names.narrator) << c.alt;
    }
}

TEST(SiteSetting, HostFromTheSettingOrTheDemoCatalogue) {
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    CatalogueClient client;
    struct Case {
        const char* setting;  // nullptr: not set
        const char* base;
    } cases[] = {
        {nullptr, "http://127.0.0.1:8765"},
        {"books.example.org", "http://books.example.org"},
        {"books.example.org:8080", "http://books.example.org:8080"},
        {"http://books.example.org/", "http://books.example.org"},
    };
    for (const Case& c : cases) {
        if (c.setting) WriteSetting("site", c.setting);
        ReadSiteBase(client);
        EXPECT_EQ(client.siteBase, c.base) << (c.setting ? c.setting : "(none)");
    }
}

}  // namespace
