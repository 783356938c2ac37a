#pragma once

// Opening the search window and what its controls do: the searches, opening a book,
// playing a chapter, and the close rule while a chapter list loads.

#include "platform/win/window.h"

struct CatalogueClient;

// What the player window's search button does: reads the catalogue's host, makes the
// search window with `owner` as its owner (CreateSearchWindow runs) and shows it; when
// it is already open, brings it to the front.
void LoadSearchWindow(CatalogueClient& client, win::HWND owner);
