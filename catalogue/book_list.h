#pragma once

// The books the search window lists: one entry per result row, in the order shown. The
// book list view only shows them; whatever acts on a row reads its book from here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/cache_records.h"

struct BookEntry {
    std::string id;
    std::string title;
    std::string author;
    std::string narrator;

    // The book's page on the site `siteBase` (CatalogueClient::siteBase).
    std::string PageAddress(std::string_view siteBase) const;

    bool operator==(const BookEntry&) const = default;
};

class BookList {
  public:
    // The books of search cache records (id, title, author, narrator each).
    static BookList FromSearchRecords(const std::vector<CacheRecord>& records);
    // Their records, in the search cache's field order.
    std::vector<CacheRecord> SearchRecords() const;

    std::int32_t Count() const { return static_cast<std::int32_t>(books.size()); }
    bool Empty() const { return books.empty(); }
    // Null outside the list: a row number may come from the settings.
    const BookEntry* At(std::int32_t row) const;

    void Append(BookEntry book) { books.push_back(std::move(book)); }
    void Clear() { books.clear(); }

    std::vector<BookEntry>::const_iterator begin() const { return books.begin(); }
    std::vector<BookEntry>::const_iterator end() const { return books.end(); }

  private:
    std::vector<BookEntry> books;
};
