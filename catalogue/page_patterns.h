#pragma once

// What the catalogue client looks for in the site's pages: the patterns that pick out
// books and chapters, and the markers around single values. A "#引号" stands for each
// double quote (PagePatternOptions and web::TextBetween put the quote back); the cover
// markers hold real double quotes. The demo catalogue and the tests match its pages
// against these same texts.

#include <string_view>

// A result page.
// A book: its link, and the alt text of its picture, which is the title, author and
// narrator joined by "-". Groups: id, then the alt text cut at its first two "-"; a
// title may hold "-" itself, so the three are joined again and split from the right
// (SplitBookNames).
inline constexpr std::string_view kBookPattern =
    "<a href=#引号/book/(.*?)#引号 target=#引号_blank#引号><img src=#引号.*?#引号 "
    "alt=#引号(.*?)-(.*?)-(.*?)#引号";
// The load-more button; its group is the path segment after "/search/book/".
inline constexpr std::string_view kNextPagePattern =
    "<a href=#引号/search/book/(.*?)/.*?#引号 class=#引号btn-load-more b-load-more";

// A book page.
// Anywhere on the page, it marks the book as finished.
inline constexpr std::string_view kFinishedWord = "完结";
// Around the stated chapter count.
inline constexpr std::string_view kStatedCountLeft =
    "<li><span class=#引号weaken#引号>章节：</span>";
inline constexpr std::string_view kStatedCountRight = "</li><li>";
// Around the cover's address, with the picture tag's opening to take out of it.
inline constexpr std::string_view kCoverLeft = "<div class=\"d-cover d-book-cover\">";
inline constexpr std::string_view kCoverRight = "\" alt=";
inline constexpr std::string_view kCoverRemoved = "<img src=\"";

// A playlist page: hidden inputs holding a chapter's stream address (without its
// scheme) and its escaped name. The i-th source goes with the i-th name.
inline constexpr std::string_view kSourcePattern =
    "<input type=#引号hidden#引号 value=#引号http://(.*?)#引号 name=#引号source#引号 />";
inline constexpr std::string_view kNamePattern =
    "<input type=#引号hidden#引号 value=#引号(.*?)#引号 name=#引号player-r-name#引号/>";
