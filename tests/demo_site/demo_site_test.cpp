// The demo catalogue serves what the player reads: its pages are checked here with the
// player's own patterns and markers, on the code page 936 text the player turns them
// into. Narrow literals in this file are code page 936; u8"" literals are UTF-8.

#include "demo_site.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "catalogue/page_patterns.h"
#include "demo_site_address.h"
#include "platform/text/code_page.h"
#include "temp_dir.h"

namespace {

std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

std::string ReplaceAll(std::string text, std::string_view find, std::string_view replacement) {
    for (auto at = text.find(find); at != std::string::npos;
         at = text.find(find, at + replacement.size())) {
        text.replace(at, find.size(), replacement);
    }
    return text;
}

// Every match of a stored pattern, each as its groups (global, letter case ignored).
std::vector<std::vector<std::string>> Matches(const std::string& page, std::string_view stored) {
    const std::regex pattern(ReplaceAll(std::string(stored), "#引号", "\""),
                             std::regex::ECMAScript | std::regex::icase);
    std::vector<std::vector<std::string>> found;
    for (std::sregex_iterator it(page.begin(), page.end(), pattern), end; it != end; ++it) {
        std::vector<std::string> groups;
        for (size_t i = 1; i < it->size(); ++i) groups.push_back((*it)[i].str());
        found.push_back(groups);
    }
    return found;
}

std::string TextBetween(const std::string& text, std::string_view left, std::string_view right) {
    const auto start = text.find(ReplaceAll(std::string(left), "#引号", "\""));
    if (start == std::string::npos) return {};
    const auto from = start + ReplaceAll(std::string(left), "#引号", "\"").size();
    const auto end = text.find(ReplaceAll(std::string(right), "#引号", "\""), from);
    return end == std::string::npos ? std::string() : text.substr(from, end - from);
}

// How the player turns an escaped name into the text it shows: references and "\u"
// escapes become "%u" escapes, the escapes become UTF-16 units, the units code page
// 936 text; question marks (characters 936 lacks) go, quote entities become curly
// quotes and the cache separators become "-".
std::string DecodeName(std::string text) {
    text = ReplaceAll(ReplaceAll(text, "&#x", "%u"), ";", "");
    text = ReplaceAll(text, "\\u", "%u");
    std::u16string units;
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "%u") == 0 && i + 6 <= text.size() && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5])) {
            units += char16_t(std::stoi(text.substr(i + 2, 4), nullptr, 16));
            i += 5;
        } else {
            units += char16_t(static_cast<unsigned char>(text[i]));
        }
    }
    std::string shown = ReplaceAll(text::WideToAnsi(units), "?", "");
    shown = ReplaceAll(ReplaceAll(shown, "&rdquo", "”"), "&ldquo", "“");
    shown = ReplaceAll(ReplaceAll(shown, "*", "-"), "|", "-");
    return ReplaceAll(ReplaceAll(shown, "%u28", "("), "%u29", ")");
}

std::string ReadClip(const std::string& name) {
    std::ifstream file(demo_site::DemoSite::DefaultDataDirectory() + "/clips/" + name,
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class DemoSiteTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(site.Start(0)) << site.Error();
        client = std::make_unique<httplib::Client>(kHost, site.Port());
        client->set_connection_timeout(30);
        client->set_read_timeout(60);
    }

    httplib::Result Get(const std::string& target, const httplib::Headers& headers = {}) {
        return client->Get(target.c_str(), headers);
    }

    // The page as the player holds it: code page 936, "?" for what 936 lacks.
    std::string Page(const std::string& target) {
        auto reply = Get(target);
        EXPECT_TRUE(reply) << target;
        EXPECT_EQ(reply ? reply->status : 0, 200) << target;
        return reply ? text::Utf8BytesToAnsi(reply->body) : std::string();
    }

    std::string Base() const { return std::string(kHost) + ":" + std::to_string(site.Port()); }

    static constexpr const char* kHost = demo_site::kDefaultHost;
    demo_site::DemoSite site{demo_site::DemoSite::DefaultDataDirectory(),
                             demo_site::RequestLog::kQuiet};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DemoSiteTest, SearchPagesHoldTenBooksAndOneLoadMoreLinkWhileMoreFollow) {
    const std::string first = Page("/search/book/%E4%B8%89%E4%BD%93");
    const auto books = Matches(first, kBookPattern);
    ASSERT_EQ(books.size(), 10u);
    EXPECT_EQ(books[0], (std::vector<std::string>{"10001", "三体", "刘慈欣", "林远航"}));
    // The pattern's lazy groups cut a title holding "-" there, as on the real site; the
    // player joins the groups again and splits them from the right.
    EXPECT_EQ(books[2], (std::vector<std::string>{"10003", "三体", "地球往事", "刘慈欣-王一帆"}));

    const auto next = Matches(first, kNextPagePattern);
    ASSERT_EQ(next.size(), 1u);
    ASSERT_EQ(next[0].size(), 1u);
    // The player's next address: "/search/book/" + the group + "/" + the keyword.
    const std::string second = Page("/search/book/" + next[0][0] + "/%E4%B8%89%E4%BD%93");
    const auto more = Matches(second, kBookPattern);
    ASSERT_EQ(more.size(), 3u);
    // A character outside code page 936 reaches the player as "?".
    EXPECT_EQ(more[1][1], "三体?星空版");
    EXPECT_TRUE(Matches(second, kNextPagePattern).empty());
}

TEST_F(DemoSiteTest, SearchPageCasesFollowTheKeyword) {
    const struct {
        std::string target;
        size_t books;
        bool loadMore;
    } cases[] = {
        {"/search/book/", 10, true},  // no keyword: every book, twenty-one in all
        {"/search/book/2/", 10, true},
        {"/search/book/3/", 1, false},
        {"/search/book/4/", 0, false},
        {"/search/book/holmes", 1, false},  // letter case ignored
        {"/search/book/%E6%97%A0%E6%AD%A4%E4%B9%A6", 0, false},
        {"/search/book/%E5%88%98%E6%85%88%E6%AC%A3", 7, false},  // by author
    };
    for (const auto& c : cases) {
        const std::string page = Page(c.target);
        EXPECT_EQ(Matches(page, kBookPattern).size(), c.books) << c.target;
        EXPECT_EQ(Matches(page, kNextPagePattern).size(), c.loadMore ? 1u : 0u) << c.target;
    }
    auto bad = Get("/search/book/x/y");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 404);
}

TEST_F(DemoSiteTest, BookPagesStateCountStateAndCover) {
    const struct {
        std::string id;
        std::string count;
        bool finished;
    } books[] = {{"10001", "120", true}, {"10002", "36", false}, {"20007", "12", true}};
    for (const auto& book : books) {
        const std::string page = Page("/book/" + book.id);
        EXPECT_EQ(TextBetween(page, kStatedCountLeft, kStatedCountRight), book.count) << book.id;
        EXPECT_EQ(page.find(kFinishedWord) != std::string::npos, book.finished) << book.id;

        // The player's cover address: between the markers, without line breaks, tabs
        // and the picture tag's start, trimmed.
        std::string cover = TextBetween(page, kCoverLeft, kCoverRight);
        for (std::string_view gone : {std::string_view("\n"), std::string_view("\r"),
                                      std::string_view("\t"), kCoverRemoved})
            cover = ReplaceAll(cover, gone, "");
        cover = cover.substr(cover.find_first_not_of(' '));
        EXPECT_EQ(cover, "http://" + Base() + "/cover/" + book.id + ".jpg");
        auto jpeg = Get(cover.substr(cover.find('/', 7)));
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(jpeg->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_EQ(jpeg->body.substr(0, 3), "\xFF\xD8\xFF");
    }
    auto missing = Get("/book/99999");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(text::Utf8BytesToAnsi(missing->body).find("章节："), std::string::npos);
}

// Links follow the host the client named, so "site" may name the catalogue another
// way; a Host line that is not a plain host and port is never echoed into a page.
TEST_F(DemoSiteTest, LinksPointAtTheRequestedHost) {
    const std::string port = std::to_string(site.Port());
    const std::pair<std::string, std::string> cases[] = {
        {"localhost:" + port, "http://localhost:" + port + "/audio/10009/1.mp3"},
        {"x\"><script>", "http://" + Base() + "/audio/10009/1.mp3"},
    };
    for (const auto& [host, source] : cases) {
        auto reply = Get("/ajax/playlist/2/10009", {{"Host", host}});
        ASSERT_TRUE(reply) << host;
        const auto found = Matches(reply->body, kSourcePattern);
        ASSERT_EQ(found.size(), 5u) << host;
        EXPECT_EQ("http://" + found[0][0], source) << host;
        EXPECT_EQ(reply->body.find("<script>"), std::string::npos);
    }
}

// The player's loop: the first page has no position, later pages ask from the chapter
// after the last one held, and a page of at most 100 bytes ends the list.
TEST_F(DemoSiteTest, PlaylistPagesGiveEveryChapterOfALongBook) {
    std::vector<std::string> sources, names;
    int requests = 0;
    while (requests < 20) {
        const std::string target = sources.empty() ? "/ajax/playlist/2/10001?_=1700000000123"
                                                   : "/ajax/playlist/2/10001/" +
                                                         std::to_string(sources.size() + 1) +
                                                         "/next?_=1700000000123";
        const std::string page = Page(target);
        ++requests;
        if (page.size() <= 100) break;
        const auto found = Matches(page, kSourcePattern);
        const auto named = Matches(page, kNamePattern);
        ASSERT_EQ(found.size(), named.size()) << target;
        ASSERT_FALSE(found.empty()) << target;
        for (size_t i = 0; i < found.size(); ++i) {
            sources.push_back("http://" + found[i][0]);
            names.push_back(DecodeName(named[i][0]));
        }
    }
    EXPECT_EQ(requests, 4);  // 1-50, 51-100, 101-120, then the short page
    ASSERT_EQ(sources.size(), 120u);
    ASSERT_EQ(names.size(), 120u);
    EXPECT_EQ(sources[0], "http://" + Base() + "/audio/10001/1.mp3");
    EXPECT_EQ(sources[119], "http://" + Base() + "/audio/10001/120.mp3");

    const std::pair<size_t, std::string> shown[] = {
        {0, "第1集 “科学边界”"},
        {1, "第2集 射手和农场主(上)"},
        {2, "第3集 红岸基地-上-下"},
        {3, "第4集 叶文洁's 选择"},
        {4, "第5集 三体游戏"},
        {5, "第6集 宇宙闪烁 "},  // the Korean word is outside code page 936
        {6, "第7集  古筝行动"},  // so is the pictograph
        {119, "第120集"},
    };
    for (const auto& [index, name] : shown) EXPECT_EQ(names[index], name) << index;
}

TEST_F(DemoSiteTest, PlaylistEdges) {
    const struct {
        std::string target;
        int status;
        size_t chapters;
    } cases[] = {
        {"/ajax/playlist/2/10009", 200, 5},  // a short book fits one page
        {"/ajax/playlist/2/10009/6/next?_=1", 200, 0},
        {"/ajax/playlist/2/10001/120/next", 200, 1},
        {"/ajax/playlist/2/99999", 200, 0},  // unknown book: the short page
        {"/ajax/playlist/2/10001/0/next", 404, 0},
        {"/ajax/playlist/2/10001/x/next", 404, 0},
    };
    for (const auto& c : cases) {
        auto reply = Get(c.target);
        ASSERT_TRUE(reply) << c.target;
        EXPECT_EQ(reply->status, c.status) << c.target;
        if (c.status != 200) continue;
        EXPECT_EQ(Matches(reply->body, kSourcePattern).size(), c.chapters) << c.target;
        if (c.chapters == 0) {
            EXPECT_LE(reply->body.size(), 100u) << c.target;
        }
    }
}

TEST_F(DemoSiteTest, ChapterStreamsAreMp3WithRanges) {
    auto whole = Get("/audio/10001/2.mp3");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mpeg");
    ASSERT_GT(whole->body.size(), 1000u);
    // An MPEG audio frame starts with eleven set bits.
    EXPECT_EQ(static_cast<unsigned char>(whole->body[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(whole->body[1]) & 0xE0, 0xE0);

    auto part = Get("/audio/10001/2.mp3", {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, whole->body.substr(100, 100));

    for (const char* target : {"/audio/10001/121.mp3", "/audio/10001/0.mp3", "/audio/x/1.mp3"}) {
        auto reply = Get(target);
        ASSERT_TRUE(reply) << target;
        EXPECT_EQ(reply->status, 404) << target;
    }
}

// Chapters of realistic length: the clip's frames repeated to the chapter's length,
// every byte of them whole frames, announced by the information frame, the length
// and any range of it served without the stream being stored.
TEST_F(DemoSiteTest, LongChaptersAreTheClipRepeatedToTheirLength) {
    demo_site::DemoSite longSite(demo_site::DemoSite::DefaultDataDirectory(),
                                 demo_site::RequestLog::kQuiet,
                                 demo_site::ChapterLength::kAsCatalogued);
    ASSERT_TRUE(longSite.Start(0)) << longSite.Error();
    httplib::Client http(kHost, longSite.Port());
    http.set_connection_timeout(30);
    http.set_read_timeout(60);

    // 夜航船: three-minute chapters; chapter 2 plays the second clip.
    const demo_site::Book& book = *longSite.Books().Find("20008");
    const int seconds = book.ChapterSeconds(2);
    ASSERT_GE(seconds, 162);
    ASSERT_LE(seconds, 180);
    auto whole = http.Get("/audio/20008/2.mp3");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mpeg");
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(whole->body.size()));
    const auto stream = demo_site::ReadClipFrames(whole->body);
    ASSERT_TRUE(stream);
    // Nothing but whole frames, lasting the chapter to within one frame.
    EXPECT_EQ(stream->infoFrame.size() + stream->audio.size(), whole->body.size());
    const double frameSeconds = double(stream->samplesPerFrame) / stream->sampleRate;
    const double played = stream->frameStarts.size() * frameSeconds;
    EXPECT_GE(played, seconds);
    EXPECT_LT(played, seconds + frameSeconds);
    // The information frame announces this stream: its frames (itself counted, as
    // the clip's own count does), its bytes, and a seek table that only rises.
    ASSERT_FALSE(stream->infoFrame.empty());
    const auto field = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(stream->infoFrame[at + i]);
        return value;
    };
    const std::size_t tag = stream->infoTagAt;
    ASSERT_EQ(field(tag + 4) & 7u, 7u) << "frames, bytes and seek table";
    EXPECT_EQ(field(tag + 8), stream->frameStarts.size() + 1);
    EXPECT_EQ(field(tag + 12), whole->body.size());
    const std::string_view toc = std::string_view(stream->infoFrame).substr(tag + 16, 100);
    EXPECT_EQ(toc[0], 0);
    EXPECT_TRUE(std::is_sorted(toc.begin(), toc.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    }));
    EXPECT_GT(static_cast<unsigned char>(toc[99]), 245);

    // Ranges: across the header's end and a repetition's seam, to the end, the last
    // bytes; past the end and lists of ranges are refused.
    const std::size_t size = whole->body.size();
    const auto clip2 = demo_site::ReadClipFrames(ReadClip("clip2.mp3"));
    ASSERT_TRUE(clip2);
    const std::size_t seam = stream->infoFrame.size() + clip2->audio.size();
    struct Range {
        std::string header;
        int status;
        std::size_t from, length;
    } ranges[] = {
        {"bytes=100-199", 206, 100, 100},
        {"bytes=" + std::to_string(seam - 50) + "-" + std::to_string(seam + 49), 206, seam - 50,
         100},
        {"bytes=" + std::to_string(size - 300) + "-", 206, size - 300, 300},
        {"bytes=-40", 206, size - 40, 40},
        {"bytes=-" + std::to_string(size + 5000), 206, 0, size},
        {"bytes=" + std::to_string(size - 10) + "-" + std::to_string(size + 1000), 206, size - 10,
         10},
        {"bytes=" + std::to_string(size) + "-", 416, 0, 0},
        {"bytes=0-9,20-29", 416, 0, 0},
    };
    for (const Range& range : ranges) {
        auto part = http.Get("/audio/20008/2.mp3", {{"Range", range.header}});
        ASSERT_TRUE(part) << range.header;
        EXPECT_EQ(part->status, range.status) << range.header;
        if (range.status == 416) {
            EXPECT_EQ(part->get_header_value("Content-Range"), "bytes */" + std::to_string(size))
                << range.header;
            continue;
        }
        EXPECT_EQ(part->body, whole->body.substr(range.from, range.length)) << range.header;
        EXPECT_EQ(part->get_header_value("Content-Length"), std::to_string(range.length))
            << range.header;
        EXPECT_EQ(part->get_header_value("Content-Range"),
                  "bytes " + std::to_string(range.from) + "-" +
                      std::to_string(range.from + range.length - 1) + "/" + std::to_string(size))
            << range.header;
    }

    // A 45-minute chapter: its announced size is that of 32 kbit/s for its length,
    // learned from a range of its last bytes, not by fetching it.
    const demo_site::Book& holmes = *longSite.Books().Find("20007");
    auto tail = http.Get("/audio/20007/1.mp3", {{"Range", "bytes=-4"}});
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail->status, 206);
    const std::string contentRange = tail->get_header_value("Content-Range");
    const std::size_t total = std::stoull(contentRange.substr(contentRange.find('/') + 1));
    const double expected = holmes.ChapterSeconds(1) * 32000.0 / 8;
    EXPECT_GE(holmes.ChapterSeconds(1), 45 * 60 * 9 / 10);
    EXPECT_NEAR(double(total), expected, expected * 0.01) << contentRange;
}

// The clips are read as frames; a file that holds none is refused at start-up,
// and bytes after the last whole frame are not served as audio.
TEST(DemoSiteClips, ClipsAreReadAsWholeFrames) {
    const std::string clip = ReadClip("clip1.mp3");
    const auto frames = demo_site::ReadClipFrames(clip);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->sampleRate, 22050);
    EXPECT_EQ(frames->infoFrame.size() + frames->audio.size(), clip.size());
    // Three seconds of 576-sample frames at 22050 Hz.
    EXPECT_NEAR(frames->frameStarts.size() * 576.0 / 22050, 3.0, 0.1);

    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + "abcde";
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t audioFrames;  // 0: refused
    } cases[] = {
        {"empty", "", 0},
        {"text", "<html>not a clip</html>", 0},
        {"sync bytes only", std::string(400, '\xFF'), 0},
        {"behind an ID3 tag", id3 + clip, frames->frameStarts.size()},
        {"cut inside the last frame", clip.substr(0, clip.size() - 50),
         frames->frameStarts.size() - 1},
        {"with junk after it", clip + "TAG junk", frames->frameStarts.size()},
    };
    for (const Case& c : cases) {
        const auto read = demo_site::ReadClipFrames(c.bytes);
        EXPECT_EQ(read ? read->frameStarts.size() : 0u, c.audioFrames) << c.name;
    }

    TempDir data;
    std::filesystem::copy_file(demo_site::DemoSite::DefaultDataDirectory() + "/catalogue.txt",
                               data.path + "/catalogue.txt");
    std::filesystem::create_directories(data.path + "/clips");
    std::ofstream(data.path + "/clips/clip1.mp3") << "<html>not a clip</html>";
    demo_site::DemoSite site(data.path, demo_site::RequestLog::kQuiet);
    EXPECT_FALSE(site.Start(0));
    EXPECT_NE(site.Error().find("clip1.mp3"), std::string::npos) << site.Error();
}

TEST_F(DemoSiteTest, RecordsRequestsAndServesFixedPages) {
    site.ServePage("/search/book/x", Utf8(u8"<p>crafted</p>"));
    auto reply = Get("/search/book/x?_=5", {{"Referer", "http://" + Base() + "/"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "<p>crafted</p>");

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/search/book/x?_=5");
    EXPECT_EQ(requests[0].Header("referer"), "http://" + Base() + "/");
    site.ClearRequests();
    EXPECT_TRUE(site.Requests().empty());
}

TEST_F(DemoSiteTest, ATakenPortIsReportedAndStopFreesIt) {
    demo_site::DemoSite second(demo_site::DemoSite::DefaultDataDirectory(),
                               demo_site::RequestLog::kQuiet);
    EXPECT_FALSE(second.Start(site.Port()));
    EXPECT_FALSE(second.Error().empty());

    const int port = site.Port();
    site.Stop();
    EXPECT_TRUE(second.Start(port)) << second.Error();
    EXPECT_EQ(second.Port(), port);
}

TEST(DemoSiteData, MissingDataIsReported) {
    demo_site::DemoSite site("/nonexistent/demo-site-data", demo_site::RequestLog::kQuiet);
    EXPECT_FALSE(site.Start(0));
    EXPECT_NE(site.Error().find("catalogue.txt"), std::string::npos);
}

TEST(DemoSiteCatalogue, ParsesBooksAndReportsTheBadLine) {
    std::string error;
    const auto catalogue = demo_site::ParseCatalogue(
        "# comment\nbook 7 | T | A | N | ongoing\nchapter One\nchapters 2 Part {n} of {n}\n"
        "book 8 | U | A | N | finished | 45 min\n",
        error);
    ASSERT_TRUE(catalogue) << error;
    ASSERT_EQ(catalogue->books.size(), 2u);
    EXPECT_FALSE(catalogue->books[0].finished);
    EXPECT_EQ(catalogue->books[0].chapterMinutes, demo_site::Book::kDefaultChapterMinutes);
    EXPECT_EQ(catalogue->books[1].chapterMinutes, 45);
    EXPECT_EQ(catalogue->books[0].chapters,
              (std::vector<std::string>{"One", "Part 2 of 2", "Part 3 of 3"}));

    const struct {
        const char* text;
        const char* line;
    } bad[] = {
        {"book 1 | T | A | N\n", "line 1"},
        {"book 1 | T | A | N | done\n", "line 1"},
        {"book ../x | T | A | N | finished\n", "line 1"},
        {"book 1 | T | A | N | finished\nbook 1 | U | A | N | finished\n", "line 2"},
        {"chapter orphan\n", "line 1"},
        {"book 1 | T | A | N | finished\nchapters x Part\n", "line 2"},
        {"book 1 | T | A | N | finished\n\nchapters 3\n", "line 3"},
        {"volume 2\n", "line 1"},
        {"book 1 | T | A | N | finished | 25\n", "line 1"},
        {"book 1 | T | A | N | finished | 0 min\n", "line 1"},
        {"book 1 | T | A | N | finished | 1441 min\n", "line 1"},
        {"book 1 | T | A | N | finished | 9999999999 min\n", "line 1"},
        {"book 1 | T | A | N | finished | 5 min | 6 min\n", "line 1"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(demo_site::ParseCatalogue(c.text, error)) << c.text;
        EXPECT_EQ(error.substr(0, std::string(c.line).size()), c.line) << c.text;
    }
}

}  // namespace
