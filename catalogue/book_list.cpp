/*
 * Turns search cache records into book entries and back in one field order (id, title, author,
 * narrator), builds a book's page address, and checks row numbers before handing out an entry.
 */
#include "catalogue/book_list.h"

std::string BookEntry::PageAddress(std::string_view siteBase) const {
    return std::string(siteBase) + "/book/" + id;
}

BookList BookList::FromSearchRecords(const std::vector<CacheRecord>& records) {
    BookList list;
    for (const CacheRecord& record : records) {
        // A shorter record is skipped; fields past the fourth are dropped.
        if (record.size() < 4) continue;
        list.Append({record[0], record[1], record[2], record[3]});
    }
    return list;
}

std::vector<CacheRecord> BookList::SearchRecords() const {
    std::vector<CacheRecord> records;
    records.reserve(books.size());
    for (const BookEntry& book : books)
        records.push_back({book.id, book.title, book.author, book.narrator});
    return records;
}

const BookEntry* BookList::At(std::int32_t row) const {
    if (row < 0 || row >= Count()) return nullptr;
    return &books[static_cast<std::size_t>(row)];
}
