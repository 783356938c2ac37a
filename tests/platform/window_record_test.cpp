// Windows made from compiled window records, and the program's own resources.

#include "platform/win/window_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/files.h"
#ifndef _WIN32
#include "platform/win/resources.h"
#endif
#include "platform/win/window.h"
#include "test_window_record.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

using WindowRecordTest = support::UserInterfaceTest;

// What a window heard and when it was gone, in order.
struct Journal {
    std::vector<std::string> entries;

    win::HWND Create() {
        const win::HWND hwnd = win::CreateWindowFromRecord(
            win::records::TestWindow, [this](win::HWND) { entries.push_back("gone"); });
        win::SetWindowProc(
            hwnd,
            [this](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
                if (message == win::WM_DESTROY) entries.push_back("destroy");
                if (message == win::WM_NCDESTROY) entries.push_back("ncdestroy");
                return win::DefWindowProc(h, message, w, l);
            });
        return hwnd;
    }
};

TEST_F(WindowRecordTest, WindowTakesCaptionAndSizeFromItsRecordAndStartsHidden) {
    Journal journal;
    const win::HWND hwnd = journal.Create();
    ASSERT_TRUE(win::IsWindow(hwnd));
    EXPECT_EQ(win::GetWindowText(hwnd), "Record");
    win::RECT client;
    ASSERT_TRUE(win::GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right - client.left, 300);
    EXPECT_EQ(client.bottom - client.top, 120);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    win::ShowWindow(hwnd, win::SW_SHOW);
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(win::DestroyRecordWindow(hwnd));
}

// Destroyed at once: the messages while it is a window, then gone, all within the call.
TEST_F(WindowRecordTest, DestroyingEndsTheWindowAndItsObjectAtOnce) {
    Journal journal;
    const win::HWND hwnd = journal.Create();
    EXPECT_TRUE(win::DestroyRecordWindow(hwnd));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"destroy", "ncdestroy", "gone"}));
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::DestroyRecordWindow(hwnd));
    EXPECT_EQ(journal.entries.size(), 3u);
}

// Closed through DestroyWindow, the handle ends at once and the object with the event
// loop; one that is finished before that is gone once, too.
TEST_F(WindowRecordTest, DestroyWindowLeavesTheObjectToTheEventLoop) {
    Journal byLoop;
    const win::HWND first = byLoop.Create();
    EXPECT_TRUE(win::DestroyWindow(first));
    EXPECT_FALSE(win::IsWindow(first));
#ifdef _WIN32
    // Win32 ends the window and all of it within DestroyWindow: nothing is left to the
    // loop, and the two calls are one.
    EXPECT_EQ(byLoop.entries, (std::vector<std::string>{"destroy", "ncdestroy", "gone"}));
#else
    EXPECT_EQ(byLoop.entries, (std::vector<std::string>{"destroy", "ncdestroy"}));
#endif
    EXPECT_TRUE(support::WaitFor([&] { return byLoop.entries.size() == 3; }));
    EXPECT_EQ(byLoop.entries.back(), "gone");
    EXPECT_FALSE(win::DestroyRecordWindow(first));

    Journal finished;
    const win::HWND second = finished.Create();
    EXPECT_TRUE(win::DestroyWindow(second));
#ifdef _WIN32
    // Already all gone: there is nothing left to finish.
    EXPECT_FALSE(win::DestroyRecordWindow(second));
#else
    EXPECT_TRUE(win::DestroyRecordWindow(second));
#endif
    EXPECT_EQ(finished.entries, (std::vector<std::string>{"destroy", "ncdestroy", "gone"}));
    EXPECT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(finished.entries.size(), 3u);
}

#ifndef _WIN32
// The resources of the Windows edition are its .rc file's, which this build does not
// have yet: LoadResourceBytes is Linux's here until they come.
TEST(Resources, NamedResourceHoldsItsFileAndOthersAreMissing) {
    const std::optional<std::string> bytes = win::LoadResourceBytes("records/test_window.ui");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, fs::ReadWholeFile(VELMORANDIS_TEST_RECORDS "/test_window.ui"));
    for (const char* missing :
         {"records/missing.ui", "records", "records/", "", "test_window.ui"}) {
        EXPECT_FALSE(win::LoadResourceBytes(missing).has_value()) << missing;
    }
}
#endif

}  // namespace
