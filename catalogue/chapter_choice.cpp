#include "catalogue/chapter_choice.h"

#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "player/playback.h"

void PlaySelectedChapter(CatalogueClient& client) {
    const SearchWindowRef window(client);
    if (!window) return;
    // The selected row's chapter, from the list the window shows: while a list loads it
    // may not be in the playback sequence yet.
    const int row = SelectedRow(window->chapterListView);
    const ChapterEntry* listed = window->Chapters().At(row);
    if (!listed) return;
    const ChapterEntry chapter = *listed;
    PlayChapter(client.Player(), row, chapter, ChapterStart::ChosenInList);
    if (window) window->SetStatePicture(row, kStatePlay);
}
