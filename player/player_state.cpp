/*
 * Defines the process-wide globals the header declares, and resets them to 0 and empty for a fresh
 * window; loadSearchWindow keeps whatever was set, since ResetPlayerState never touches it.
 */
#include "player/player_state.h"

ElementId minimiseButton = 0;
ElementId closeButton = 0;
ElementId previousButton = 0;
ElementId playButton = 0;
ElementId pauseButton = 0;
ElementId nextButton = 0;
ElementId searchButton = 0;
ElementId volumeTrack = 0;
ElementId volumeKnob = 0;
ElementId speakerElement = 0;
ElementId sleepTimerElement = 0;
ElementId progressTrack = 0;
ElementId progressFill = 0;
ElementId coverElement = 0;
ElementId finishedBadge = 0;
ElementId ongoingBadge = 0;

std::string albumTitle;
ElementId albumTitleElement = 0;
std::string chapterTitle;
ElementId chapterTitleElement = 0;
std::string timeText;
ElementId timeElement = 0;

std::string streamUrl;
std::int32_t chapterIndex = 0;
std::int32_t volumeLevel = 0;
std::int32_t dragOffsetX = 0;
std::int32_t dragOffsetY = 0;

std::function<void()> loadSearchWindow;

void FreePlayerTexts() {
    // Freed, not only emptied: the memory goes back before the process ends.
    std::string().swap(albumTitle);
    std::string().swap(chapterTitle);
    std::string().swap(timeText);
    std::string().swap(streamUrl);
}

// Chained assignments set every listed global to 0; FreePlayerTexts releases the four strings'
// memory, not only their contents.
void ResetPlayerState() {
    minimiseButton = closeButton = previousButton = playButton = pauseButton = nextButton =
        searchButton = 0;
    volumeTrack = volumeKnob = coverElement = finishedBadge = ongoingBadge = 0;
    speakerElement = progressTrack = progressFill = sleepTimerElement = 0;
    albumTitleElement = chapterTitleElement = timeElement = 0;
    FreePlayerTexts();
    // chapterIndex goes back to 0, the first chapter, not a place outside the list.
    chapterIndex = volumeLevel = dragOffsetX = dragOffsetY = 0;
}
