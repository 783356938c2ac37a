#pragma once

// The demo catalogue's pages, in the markup the player reads: search result pages,
// book pages and the paged playlist service. Everything is UTF-8, as the real site
// sends it. `host` is the host and port that absolute links (covers, chapter streams)
// point at.

#include <optional>
#include <string>
#include <string_view>

#include "catalogue.h"

namespace demo_site {

// Books per search result page; a load-more link follows while more results remain.
inline constexpr int kSearchPageSize = 10;
// Chapters per playlist page; past the last chapter the service answers with a page
// too short to hold any.
inline constexpr int kPlaylistPageSize = 50;

// `page` counts from 1.
std::string SearchPage(const Catalogue& catalogue, std::string_view keyword, int page,
                       std::string_view host);
std::string BookPage(const Book& book, std::string_view host);
// Chapters `first` (counting from 1) onwards; a short empty list when there are none.
std::string PlaylistPage(const Book* book, int first, std::string_view host);
std::string IndexPage(const Catalogue& catalogue);
std::string NotFoundPage();

// A chapter name as the site escapes it: every character outside ASCII as a
// hexadecimal character reference ("&#x4e2d;", characters beyond the 16-bit range as
// two references of their UTF-16 halves), curly double quotes as "&ldquo;" and
// "&rdquo;", round brackets as "&#x28;" and "&#x29;", and the markup characters as
// entities.
std::string EscapeChapterName(std::string_view name);
std::string EscapeHtml(std::string_view text);
// Percent-encodes UTF-8 text the way search addresses carry keywords: letters, digits,
// "-" and "." stay, every other byte becomes %XY.
std::string EncodeKeyword(std::string_view text);
// Undoes percent-encoding; a "%" not followed by two hexadecimal digits stays as it is.
std::string DecodePercent(std::string_view text);

}  // namespace demo_site
