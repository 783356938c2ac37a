#pragma once

// Double-click on the chapter list: the chosen chapter plays at once and becomes the
// current chapter of the playback sequence, and its row shows the play picture.

struct CatalogueClient;

void PlaySelectedChapter(CatalogueClient& client);
