#pragma once

// A player window over a book of three chapters on the loopback server, for the tests
// that drive it by keys or by its menu; opening the search window is counted, not done.

#include <string>
#include <utility>
#include <vector>

#include "chapter_server.h"
#include "player/listening.h"
#include "player/player_session.h"
#include "player_fixture.h"

class ThreeChapterBookTest : public PlayerWindowTest {
  protected:
    // The first chapter current and not opened, 60 s into a 100 s chapter, normal speed;
    // `more` settings are written before the window opens.
    void OpenBook(const std::vector<std::pair<std::string, std::string>>& more) {
        session.chapterList.Clear();
        for (int i = 1; i <= 3; ++i)
            session.chapterList.Append(
                {"第" + std::to_string(i) + "集", server.Url("/" + std::to_string(i) + ".mp3")});
        Setting("url", server.Url("/1.mp3"));
        Setting("episodeid", "0");
        Setting("position", "60000");
        Setting("length", "100000");
        for (const auto& [key, value] : more) Setting(key, value);
        Open();
        SetSpeed(session, kNormalSpeedTenths);
        session.loadSearchWindow = [this] { ++searchWindowLoads; };
    }

    ChapterServer server;
    int searchWindowLoads = 0;
};
