#pragma once

// The demo catalogue's books, read from data/catalogue.txt. All text is UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo_site {

struct Book {
    std::string id;
    std::string title;
    std::string author;
    std::string narrator;
    bool finished = false;
    std::vector<std::string> chapters;  // names as the site stores them, in order
    // How long its chapters last, about: each is 90 to 100 % of this.
    int chapterMinutes = kDefaultChapterMinutes;

    static constexpr int kDefaultChapterMinutes = 20;
    // Chapter `n`'s length (counting from 1), in seconds; the same for every request.
    int ChapterSeconds(int n) const;
};

struct Catalogue {
    std::vector<Book> books;

    const Book* Find(std::string_view id) const;
    // Books whose title, author or narrator holds the keyword, letter case of ASCII
    // letters ignored; every book for an empty keyword. In catalogue order.
    std::vector<const Book*> Search(std::string_view keyword) const;
};

// Reads the catalogue's text form (see data/catalogue.txt). On a malformed line the
// result is empty and `error` names the line.
std::optional<Catalogue> ParseCatalogue(std::string_view text, std::string& error);

}  // namespace demo_site
