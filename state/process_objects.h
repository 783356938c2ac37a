#pragma once

// The process-wide objects, made once at start-up in this order and freed by the
// exit routine. Other subsystems reach them by these names.

#include "media/mci_player.h"
#include "skin/skin_engine.h"
#include "state/chapter_list.h"

// The player window's drawing engine. Owned by the user-interface thread.
extern SkinEngine skin;

// The current book's chapters: the playback sequence. Owned by the user-interface
// thread.
extern ChapterList chapterList;

// The one media player: the chapter's stream. Owned by the user-interface thread.
extern MciPlayer player;

// Makes the objects in their order; called once, before any window exists.
void CreateProcessObjects();

// The exit routine's first step: the engine detaches from its window and releases
// its entry points and elements.
void DestroySkin();

// The exit routine's later steps: the chapter list, then the media player.
void DestroyProcessObjects();
