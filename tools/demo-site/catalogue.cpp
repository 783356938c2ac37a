/*
 * Parses the demo catalogue's line-based text into books and their chapters, then answers lookups
 * by id and case-insensitive keyword searches. ParseCatalogue reads one line at a time. A book
 * line opens a new book, and later chapter and chapters lines append names to the most recent
 * book, so chapters must follow their book. Book fields are split on '|' and trimmed. An optional
 * sixth field sets the chapter length, and ChapterSeconds derives each chapter's fixed duration
 * from it.
 */
#include "catalogue.h"

#include <algorithm>
#include <charconv>

namespace demo_site {
namespace {

// Strips spaces, tabs and carriage returns at both ends, so CRLF text reads like LF text, and
// all-blank text becomes empty.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits on every '|' and trims each piece. Empty text still gives one empty field, and a trailing
// bar gives an empty last field: "a | b |" gives a, b and an empty string.
std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> fields;
    while (true) {
        const auto bar = text.find('|');
        fields.emplace_back(Trim(text.substr(0, bar)));
        if (bar == std::string_view::npos) return fields;
        text.remove_prefix(bar + 1);
    }
}

// Only A to Z are lowered; every other byte, including each byte of a multi-byte UTF-8 letter,
// stays as it is.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower;
}

// At least one character, all ASCII letters or digits; Find compares ids with letter case kept.
bool ValidId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// "<minutes> min", a whole number of minutes from 1 to a day; 0 for anything else.
int ChapterMinutes(std::string_view text) {
    constexpr std::string_view kUnit = " min";
    constexpr int kMaxMinutes = 24 * 60;
    // A number must come before the unit, so " min" alone gives 0. The whole remainder must parse,
    // so "5x min" and "+5 min" also give 0.
    if (text.size() <= kUnit.size() || text.substr(text.size() - kUnit.size()) != kUnit) return 0;
    const std::string_view number = text.substr(0, text.size() - kUnit.size());
    int minutes = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), minutes);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    return minutes >= 1 && minutes <= kMaxMinutes ? minutes : 0;
}

}  // namespace

int Book::ChapterSeconds(int n) const {
    // Chapters of one book differ a little, as read chapters do: 90 to 100 % of the
    // book's length, by a spread the chapter's number picks.
    constexpr int kSpread = 11;
    // The percentage is 90 + (7n mod 11), always 90 to 100. For example, n = 1 gives 97 %, so 20
    // minutes give 1200 * 97 / 100 = 1164 s, and n = 2 gives 93 %, or 1116 s. The largest accepted
    // length, 1440 minutes, gives 86400 * 100 at most, which fits in an int.
    return chapterMinutes * 60 * (100 - kSpread + 1 + (n * 7) % kSpread) / 100;
}

// Linear scan that returns the first book with this id, or null.
const Book* Catalogue::Find(std::string_view id) const {
    for (const Book& book : books) {
        if (book.id == id) return &book;
    }
    return nullptr;
}

std::vector<const Book*> Catalogue::Search(std::string_view keyword) const {
    // The keyword is lowered once and each field per comparison. An empty keyword is found at
    // position 0 of any field, which is how every book matches it.
    const std::string wanted = LowerAscii(keyword);
    std::vector<const Book*> found;
    for (const Book& book : books) {
        for (const std::string* field : {&book.title, &book.author, &book.narrator}) {
            if (LowerAscii(*field).find(wanted) != std::string::npos) {
                found.push_back(&book);
                // Stops at the first matching field, so a book is listed once.
                break;
            }
        }
    }
    return found;
}

std::optional<Catalogue> ParseCatalogue(std::string_view text, std::string& error) {
    Catalogue catalogue;
    // Counts every line, blank and comment lines included, so error messages use the file's own
    // line numbers.
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // Consumes the line and its newline; a last line without a newline consumes the rest.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        // The keyword ends at the first space only, so a tab after "book" leaves a keyword that
        // matches nothing and the line is reported unknown.
        const auto space = line.find(' ');
        const std::string_view keyword = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : Trim(line.substr(space + 1));
        // Sets the message and yields nullopt, so parsing ends at the first bad line and no
        // partial catalogue is returned.
        const auto fail = [&](const char* why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };

        if (keyword == "book") {
            std::vector<std::string> fields = SplitFields(rest);
            // Five fields, or six with a length; the title must not be empty and the status must
            // be exactly finished or ongoing. Author and narrator may be empty.
            if ((fields.size() != 5 && fields.size() != 6) || fields[1].empty() ||
                (fields[4] != "finished" && fields[4] != "ongoing") ||
                (fields.size() == 6 && ChapterMinutes(fields[5]) == 0)) {
                return fail(
                    "a book is: book <id> | <title> | <author> | <narrator> | finished or ongoing "
                    "[| <minutes> min]");
            }
            // Find sees only books added so far, so an id fails on its second appearance.
            if (!ValidId(fields[0]) || catalogue.Find(fields[0])) {
                return fail("a book id is letters and digits, once in the catalogue");
            }
            // Chapters start empty, and chapterMinutes keeps its default unless a sixth field sets
            // it.
            Book book{fields[0], fields[1], fields[2], fields[3], fields[4] == "finished", {}};
            if (fields.size() == 6) book.chapterMinutes = ChapterMinutes(fields[5]);
            catalogue.books.push_back(std::move(book));
        } else if (keyword == "chapter") {
            // Chapter lines attach to the most recent book, so one before any book line fails.
            if (catalogue.books.empty() || rest.empty())
                return fail("a chapter needs a book and a name");
            catalogue.books.back().chapters.emplace_back(rest);
        } else if (keyword == "chapters") {
            const auto gap = rest.find(' ');
            int count = 0;
            // The count must be digits running right up to the first space. Because rest is
            // trimmed, "chapters 3" has no space and fails.
            const bool counted =
                gap != std::string_view::npos &&
                std::from_chars(rest.data(), rest.data() + gap, count).ptr == rest.data() + gap;
            if (catalogue.books.empty() || !counted || count < 1) {
                return fail("chapters is: chapters <count> <pattern>");
            }
            const std::string_view pattern = Trim(rest.substr(gap + 1));
            std::vector<std::string>& chapters = catalogue.books.back().chapters;
            for (int i = 0; i < count; ++i) {
                std::string name(pattern);
                // Numbers continue from the chapters already stored: "chapters 3 Part {n}" after
                // two chapters gives Part 3, Part 4 and Part 5. Every {n} in one name gets the
                // same number.
                const std::string number = std::to_string(chapters.size() + 1);
                for (auto at = name.find("{n}"); at != std::string::npos;
                     at = name.find("{n}", at)) {
                    name.replace(at, 3, number);
                    // Searching resumes after the inserted digits, so they are never scanned
                    // again.
                    at += number.size();
                }
                chapters.push_back(std::move(name));
            }
        } else {
            return fail("unknown line");
        }
    }
    return catalogue;
}

}  // namespace demo_site
