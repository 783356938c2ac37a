/*
 * Builds the demo site's HTML as plain string concatenation: full pages for search results, a
 * book, the index and the 404 case, and a bare playlist fragment, plus the escaping and URL
 * helpers that these and the server use. PageHead opens each full page except the 404 and
 * kPageFoot closes it; the playlist fragment has neither. Titles, authors, narrators and keywords
 * go through EscapeHtml, while chapter names go through EscapeChapterName, which leaves only
 * ASCII. Links inside the pages are made absolute with the host the caller passes in, and
 * EncodeKeyword and DecodePercent turn a keyword into link form and back.
 */
#include "site_pages.h"

#include <algorithm>
#include <cstdio>

namespace demo_site {
namespace {

// Narrow literals are code page 936 in this project; the site speaks UTF-8.
std::string Utf8(std::u8string_view text) {
    // Copies the UTF-8 bytes unchanged into a std::string, whatever the narrow literal encoding
    // is.
    return std::string(text.begin(), text.end());
}

const std::string kSiteName = Utf8(u8"Velmorandis 演示书库");

// `title` arrives unescaped and is escaped here; the site name goes in as it is.
std::string PageHead(std::string_view title) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           EscapeHtml(title) + " - " + kSiteName +
           "</title>\n</head>\n<body>\n<div class=\"header\"><a href=\"/\" class=\"logo\">" +
           kSiteName + "</a></div>\n";
}

const char* const kPageFoot = "</body>\n</html>\n";

std::string CoverAddress(const Book& book, std::string_view host) {
    return "http://" + std::string(host) + "/cover/" + book.id + ".jpg";
}

// Decodes one UTF-8 sequence at `at`, moving past it; a malformed byte reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4;
    // a continuation byte or 0xF8 and above gives 0.
    const unsigned char lead = byte(at);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // Only one byte is consumed on failure, so the bytes after a bad or truncated lead are decoded
    // again on their own.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits: length 2 masks with 0x1F, so "é" (C3 A9) gives 0xC3
    // & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

std::string HexReference(unsigned value) {
    char reference[16];
    // At least four lowercase hex digits: 0x28 gives "&#x0028;" and 0x4E2D gives "&#x4e2d;".
    std::snprintf(reference, sizeof reference, "&#x%04x;", value);
    return reference;
}

}  // namespace

// Only these four characters are replaced and the single quote passes through, so the output goes
// only into text or double-quoted attributes.
std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Chapter names come out ASCII only: curly double quotes as named references, parentheses and
// everything at U+0080 or above as hex references, and any character beyond U+FFFF as two
// references to its UTF-16 surrogate halves.
std::string EscapeChapterName(std::string_view name) {
    std::string escaped;
    for (size_t at = 0; at < name.size();) {
        const char32_t code = NextCodePoint(name, at);
        if (code == U'“') {
            escaped += "&ldquo;";
        } else if (code == U'”') {
            escaped += "&rdquo;";
        } else if (code == '(' || code == ')') {
            escaped += HexReference(code);
        } else if (code < 0x80) {
            // ASCII still goes through EscapeHtml, one character at a time.
            escaped += EscapeHtml(std::string(1, char(code)));
        } else if (code < 0x10000) {
            escaped += HexReference(code);
        } else {
            // For U+1F600 the offset is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
            // 0xDE00.
            const char32_t offset = code - 0x10000;
            escaped += HexReference(0xD800 + (offset >> 10));
            escaped += HexReference(0xDC00 + (offset & 0x3FF));
        }
    }
    return escaped;
}

// Every byte except ASCII letters, digits, '-' and '.' becomes %XX in uppercase: a space gives
// "%20", and a three-byte UTF-8 character gives three escapes.
std::string EncodeKeyword(std::string_view text) {
    std::string encoded;
    for (unsigned char c : text) {
        if (c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
            (c >= 'a' && c <= 'z')) {
            encoded += char(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

std::string DecodePercent(std::string_view text) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // `i + 2 < size` makes sure both digits exist; a '%' without two hex digits after it, such
        // as a trailing "%4", is copied as it is, and '+' stays '+'.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            decoded += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Each book's picture link stands on a line of its own, and the load-more link too:
// the player reads them with patterns whose lazy groups must not run on into the next
// book.
std::string SearchPage(const Catalogue& catalogue, std::string_view keyword, int page,
                       std::string_view host) {
    const std::vector<const Book*> found = catalogue.Search(keyword);
    const std::string shownKeyword = EscapeHtml(keyword);
    // The keyword goes in raw because PageHead escapes the title.
    std::string html = PageHead(Utf8(u8"“") + std::string(keyword) + Utf8(u8"”的搜索结果"));
    html += "<div class=\"search-result\">\n<p class=\"result-count\">" + Utf8(u8"共找到 ") +
            std::to_string(found.size()) + Utf8(u8" 本与“") + shownKeyword +
            Utf8(u8"”有关的有声书") + "</p>\n<ul class=\"list-works\">\n";
    // Page p starts at result (p - 1) * kSearchPageSize, and a page below 1 counts as page 1; a
    // page past the results lists nothing and offers no load-more link.
    const size_t first = size_t(std::max(page - 1, 0)) * kSearchPageSize;
    const size_t end = std::min(found.size(), first + kSearchPageSize);
    for (size_t i = first; i < end; ++i) {
        const Book& book = *found[i];
        html += "<li class=\"item\">\n<a href=\"/book/" + book.id +
                "\" target=\"_blank\"><img src=\"" + CoverAddress(book, host) + "\" alt=\"" +
                EscapeHtml(book.title) + "-" + EscapeHtml(book.author) + "-" +
                EscapeHtml(book.narrator) + "\" width=\"90\" height=\"120\"></a>\n" +
                "<h3 class=\"title\">" + EscapeHtml(book.title) + "</h3>\n<p class=\"meta\">" +
                Utf8(u8"作者：") + EscapeHtml(book.author) + Utf8(u8" 播音：") +
                EscapeHtml(book.narrator) + "</p>\n</li>\n";
    }
    html += "</ul>\n";
    // The link appears only while results remain after this page, and takes the
    // /search/book/<page>/<keyword> form with the next page's number.
    if (end < found.size()) {
        html += "<a href=\"/search/book/" + std::to_string(page + 1) + "/" +
                EncodeKeyword(keyword) + "\" class=\"btn-load-more b-load-more\">" +
                Utf8(u8"加载更多") + "</a>\n";
    }
    html += "</div>\n";
    return html + kPageFoot;
}

// The stated chapter count is followed directly by the next item ("</li><li>"), and
// the word for a finished book appears only on finished books' pages.
std::string BookPage(const Book& book, std::string_view host) {
    // `value` must already be escaped; only the label is added as it is.
    const auto item = [](std::u8string_view label, std::string_view value) {
        return "<li><span class=\"weaken\">" + Utf8(label) + "</span>" + std::string(value) +
               "</li>";
    };
    std::string html = PageHead(book.title + " - " + book.author);
    html +=
        "<div class=\"d-book\">\n<div class=\"d-cover d-book-cover\">\n    <img src=\"" +
        CoverAddress(book, host) + "\" alt=\"" + EscapeHtml(book.title) +
        "\" width=\"180\" height=\"240\">\n</div>\n<div class=\"d-info\">\n<h1 class=\"d-title\">" +
        EscapeHtml(book.title) + "</h1>\n<ul class=\"d-meta\">\n" +
        item(u8"作者：", EscapeHtml(book.author)) + item(u8"播音：", EscapeHtml(book.narrator)) +
        item(u8"章节：", std::to_string(book.chapters.size())) +
        item(u8"状态：", Utf8(book.finished ? u8"完结" : u8"连载中")) + "\n</ul>\n</div>\n" +
        "<ul class=\"play-list\" data-album=\"" + book.id + "\"></ul>\n</div>\n";
    return html + kPageFoot;
}

// Each hidden input stands on a line of its own: the name pattern's lazy group would
// otherwise reach back from a name input to the source input before it.
std::string PlaylistPage(const Book* book, int first, std::string_view host) {
    std::string html = "<ul class=\"play-list\">";
    // A null book or a `first` below 1 gives an empty list, and so does a `first` past the last
    // chapter, because the loop never runs.
    if (book && first >= 1) {
        // For example, with 25 chapters and a page size of 10, first = 21 gives last = min(25, 30)
        // = 25.
        const int last = std::min<int>(book->chapters.size(), first - 1 + kPlaylistPageSize);
        for (int n = first; n <= last; ++n) {
            const std::string number = std::to_string(n);
            html += "\n<li class=\"play-item\" data-index=\"" + number + "\">\n" +
                    "<input type=\"hidden\" value=\"http://" + std::string(host) + "/audio/" +
                    book->id + "/" + number + ".mp3\" name=\"source\" />\n" +
                    "<input type=\"hidden\" value=\"" + EscapeChapterName(book->chapters[n - 1]) +
                    "\" name=\"player-r-name\"/>\n<span class=\"play-index\">" + number +
                    "</span>\n</li>";
        }
    }
    return html + "</ul>";
}

// Lists every book in catalogue order, each linked by its id.
std::string IndexPage(const Catalogue& catalogue) {
    std::string html = PageHead(Utf8(u8"首页")) + "<ul class=\"list-works\">\n";
    for (const Book& book : catalogue.books) {
        html += "<li><a href=\"/book/" + book.id + "\">" + EscapeHtml(book.title) + "</a></li>\n";
    }
    return html + "</ul>\n" + kPageFoot;
}

std::string NotFoundPage() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>404</title></head>"
           "<body>" +
           Utf8(u8"找不到这个页面") + "</body></html>\n";
}

}  // namespace demo_site
