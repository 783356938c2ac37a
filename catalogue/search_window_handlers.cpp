#include "catalogue/search_window_handlers.h"

#include <memory>

#include "catalogue/book_page.h"
#include "catalogue/chapter_choice.h"
#include "catalogue/chapter_pages.h"
#include "catalogue/search_window.h"
#include "catalogue/shelf_view.h"
#include "catalogue/site_search.h"
#include "platform/win/dialogs.h"
#include "player/playback.h"
#include "web/web_request.h"

namespace {

// "关闭" and the caption's close box: while a chapter list loads, the loading still
// fills the window's list, and the window closes when it ends.
bool CloseAllowed(CatalogueClient& client) {
    SearchWindow* window = client.searchWindow.get();
    if (!client.chapterListLoading || !window) return true;
    if (!window->closeWhenListLoaded) {
        window->closeWhenListLoaded = true;
        ShowLoadingProgress(*window);
        return false;
    }
    // Pressed again: the loading stops now, with the page under way. The chapters
    // listed so far play; a list cut short is not cached as the book's whole list.
    AdoptListedChapters(client);
    SupersedeChapterLoading(client);
    web::CancelRequests();
    return true;
}

}  // namespace

void LoadSearchWindow(CatalogueClient& client, win::HWND owner) {
    if (SearchWindow* window = client.searchWindow.get()) {
        win::ShowWindow(window->Handle(), win::SW_SHOWNORMAL);
        win::SetForegroundWindow(window->Handle());
        return;
    }
    // The lower list's mark follows the player from now on.
    if (client.followedSession != client.session) {
        client.followedSession = client.session;
        AddPlaybackListener(client.Player(), [weak = std::weak_ptr(client.self)] {
            if (const auto self = weak.lock(); self && *self) ShowPlaybackInSearchWindow(**self);
        });
    }
    // A changed "site" setting takes effect with the next window.
    ReadSiteBase(client);
    SearchWindow& window =
        MakeSearchWindow(client, owner,
                         {
                             .search =
                                 [&client] {
                                     ShowShelf(client, false);
                                     SearchFirstPage(client);
                                 },
                             .nextPage = [&client] { SearchNextPage(client); },
                             .openBook = [&client] { OpenSelectedBook(client); },
                             .playChapter = [&client] { PlaySelectedChapter(client); },
                             .showShelf = [&client] { ShowShelf(client, !ShelfShown(client)); },
                             .openShelfBook = [&client] { OpenSelectedShelfBook(client); },
                             .removeShelfBook = [&client] { RemoveSelectedShelfBook(client); },
                             .followBook = [&client] { FollowSelectedBook(client); },
                             .keywordChanged =
                                 [&client] {
                                     // An empty keyword box shows the shelf; typing, the results.
                                     if (SearchWindow* window = client.searchWindow.get())
                                         ShowShelf(client, window->Keyword().empty());
                                 },
                             .closeAllowed = [&client] { return CloseAllowed(client); },
                         });
    window.PlaceBeside(owner);
    CreateSearchWindow(client);
    if (window.Keyword().empty()) ShowShelf(client, true);
    win::ShowWindow(window.Handle(), win::SW_SHOW);
}
