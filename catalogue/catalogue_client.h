#pragma once

// The catalogue client's state: the site it asks, where the next result page is, the
// chapter list under way and the search window. The program makes one, each test its
// own, and every catalogue operation is handed the one it works for. User-interface
// thread only.

#include <memory>
#include <string>

class SearchWindow;

struct CatalogueClient {
    // Both in search_window.cpp; the destructor destroys the search window when it is
    // still open.
    CatalogueClient();
    ~CatalogueClient();
    CatalogueClient(const CatalogueClient&) = delete;
    CatalogueClient& operator=(const CatalogueClient&) = delete;

    // The catalogue site: "http://" and its host (with a port when needed), no trailing
    // "/". Every address the catalogue client asks for begins with it.
    std::string siteBase;

    // The full address of the next result page; empty until a search finds one.
    std::string nextPageAddress;

    // True while LoadChapterPages fetches pages; the search window's close button waits
    // for it.
    bool chapterListLoading = false;

    // Counts the chapter lists begun: a book opened or a loading started while another
    // loading waits (messages are dispatched inside it) supersedes that one, which then
    // stops without touching the list or the cache. Without this the earlier loading
    // would append its book's chapters to the new book's list and cache the mixture.
    unsigned chapterListGeneration = 0;

    // The search window while it exists; null before it is made and once it is
    // destroyed (its window procedure lets it go).
    std::unique_ptr<SearchWindow> searchWindow;

    // This client while it lives; callbacks that may outlive it hold it weakly. Set
    // once the search window's mark follows the player.
    std::shared_ptr<CatalogueClient*> self = std::make_shared<CatalogueClient*>(this);
    bool followingPlayback = false;
};
