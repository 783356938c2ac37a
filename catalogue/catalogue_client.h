#pragma once

// The catalogue client's state: the site it asks, where the next result page is, the
// chapter list under way and the search window. The program makes one, each test its
// own, and every catalogue operation is handed the one it works for. User-interface
// thread only.

#include <memory>
#include <string>

#include "platform/win/window.h"

struct CoverMailbox;
struct ShelfViewState;
struct PlayerSession;
class SearchWindow;

struct CatalogueClient {
    // Both in search_window.cpp; the destructor destroys the search window when it is
    // still open.
    CatalogueClient();
    ~CatalogueClient();
    CatalogueClient(const CatalogueClient&) = delete;
    CatalogueClient& operator=(const CatalogueClient&) = delete;

    // The player the catalogue shows books in and plays chapters with: the program's
    // session (a test's own), given before any search window is loaded.
    PlayerSession* session = nullptr;
    PlayerSession& Player() const { return *session; }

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

    // Counts the covers asked for: only the answer to the last one is taken, so a cover
    // that comes after another book was opened is not shown with it.
    unsigned coversAsked = 0;
    // True while the cover asked for last has not come yet.
    bool coverPending = false;
    // Where the covers' answers wait, and the hidden window told of them (book_page.cpp);
    // made with the first cover asked for, the window destroyed with the client.
    std::shared_ptr<CoverMailbox> coverMailbox;
    win::HWND coverReceiver = nullptr;

    // What the search window's shelf shows (shelf_view.cpp); made with the first shelf.
    std::shared_ptr<ShelfViewState> shelfView;

    // The search window while it exists; null before it is made and once it is
    // destroyed (its window procedure lets it go).
    std::unique_ptr<SearchWindow> searchWindow;

    // This client while it lives; callbacks that may outlive it (the playback listener,
    // a cover's answer) hold it weakly.
    std::shared_ptr<CatalogueClient*> self = std::make_shared<CatalogueClient*>(this);
    // The session whose playback the search window's mark follows (a listener of it).
    PlayerSession* followedSession = nullptr;
};
