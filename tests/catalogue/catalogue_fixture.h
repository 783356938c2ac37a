#pragma once

// A run directory of its own with caches/ and caches/lists/, the demo catalogue on a
// free loopback port named by the "site" setting, and the window system. Narrow
// literals are code page 936.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/book_page.h"
#include "catalogue/catalogue_client.h"
#include "catalogue/chapter_choice.h"
#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/site_search.h"
#include "demo_site.h"
#include "platform/fs/files.h"
#include "player/player_session.h"
#include "search_window_widgets.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"

using support::WaitFor;

class CatalogueTest : public support::UserInterfaceTest {
  protected:
    static void SetUpTestSuite() {
        UserInterfaceTest::SetUpTestSuite();
        site = std::make_unique<demo_site::DemoSite>(demo_site::DemoSite::DefaultDataDirectory(),
                                                     demo_site::RequestLog::kQuiet);
        ASSERT_TRUE(site->Start(0)) << site->Error();
    }
    static void TearDownTestSuite() { site.reset(); }
    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        std::filesystem::create_directories(dir.path + "/caches/lists");
        WriteSetting("site", "127.0.0.1:" + std::to_string(site->Port()));
        client.session = &session;
        ReadSiteBase(client);
        site->ClearRequests();
    }
    void TearDown() override {
        client.chapterListLoading = false;
        DestroySearchWindow(client);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The requests whose target (path and query) begins with `prefix`.
    static std::vector<demo_site::RecordedRequest> RequestsTo(std::string_view prefix) {
        std::vector<demo_site::RecordedRequest> found;
        for (const demo_site::RecordedRequest& request : site->Requests())
            if (request.target.starts_with(prefix)) found.push_back(request);
        return found;
    }

    // A list's rows, each as its cells in column order.
    static std::vector<std::vector<std::string>> Rows(win::HWND list, int columns) {
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < RowCount(list); ++row) {
            std::vector<std::string>& cells = rows.emplace_back();
            for (int column = 0; column < columns; ++column)
                cells.push_back(CellText(list, row, column));
        }
        return rows;
    }

    static std::string ReadCache(std::string_view path) {
        return fs::ReadWholeFile(CachePath(path)).value_or("<missing>");
    }

    static inline std::unique_ptr<demo_site::DemoSite> site;
    TempDir dir;
    // The player the catalogue opens books in: no window, its chapter list the
    // playback sequence.
    PlayerSession session;
    // Each test's own catalogue client, which opens books in that player.
    CatalogueClient client;
};
