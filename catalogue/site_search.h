#pragma once

// Searching the catalogue site: "搜索" fetches the first result page for the
// keyword, "下翻" the next one; each page's books become rows of the book list and
// its load-more link the address of the next page.

#include <string>
#include <string_view>

#include "catalogue/catalogue_client.h"
#include "web/web_request.h"

// A result's names, from its picture's alt text: title, author and narrator joined by
// "-". A title may hold "-" itself, so the last two fields are the author and the
// narrator and everything before them is the title. With fewer fields the missing
// ones are empty (the narrator is the last field).
struct BookNames {
    std::string title;
    std::string author;
    std::string narrator;
};
BookNames SplitBookNames(std::string_view altText);

// Sets the client's siteBase from the setting "site" (the host, a port after ":" when
// needed); without it, the demo catalogue on this machine.
void ReadSiteBase(CatalogueClient& client);

// The "搜索" button (and Enter in the keyword box): the book list is replaced by the
// first result page once it arrives. When the request fails, the earlier rows stay,
// marked as earlier results, the status line says why, and nothing is saved.
void SearchFirstPage(CatalogueClient& client);

// The "下翻" button: the next result page's rows are added below the others.
void SearchNextPage(CatalogueClient& client);

// What the search window's status line says of a failed request to the site at
// `siteBase`: "无法连接 <host>: <reason>"; empty for no failure and for a cancelled
// request (the listener ended it).
std::string FailureText(std::string_view siteBase, const web::RequestFailure& failure);
