// Where the player window opens, and how a move is remembered.

#include "player/window_position.h"

#include <string>

#include "platform/win/screen.h"
#include "player_fixture.h"

namespace {

class WindowPositionTest : public PlayerWindowTest {
  protected:
    win::POINT Centred() const {
        return PlayerWindowPlacement(win::GetSystemMetrics(win::SM_CXSCREEN),
                                     win::GetSystemMetrics(win::SM_CYSCREEN));
    }
};

// A stored position is used only when the whole window fits the work area; anything
// else (off the screen, half outside, not a number, missing) opens centred.
TEST_F(WindowPositionTest, OpensWhereItWasWhenThatFits) {
    const int width = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int height = win::GetSystemMetrics(win::SM_CYSCREEN);
    const struct {
        std::string left, top;  // empty: not stored
        bool restored;
    } cases[] = {
        {"10", "20", true},
        {"0", "0", true},
        {std::to_string(width - 420), std::to_string(height - 160), true},
        {std::to_string(width - 419), "20", false},
        {"-5", "20", false},
        {"3000", "20", false},
        {"10", "", false},
        {"10x", "20", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        RemoveSettings();
        if (!c.left.empty()) Setting("left", c.left);
        if (!c.top.empty()) Setting("top", c.top);
        Open();
        win::RECT rect;
        win::GetWindowRect(Handle(), &rect);
        const win::POINT expected =
            c.restored ? win::POINT{std::stoi(c.left), std::stoi(c.top)} : Centred();
        EXPECT_EQ(rect.left, expected.x) << c.left << "," << c.top;
        EXPECT_EQ(rect.top, expected.y) << c.left << "," << c.top;
        EXPECT_EQ(session.skin.GetWindowLeft(), expected.x);
        NextCase();
    }
}

// Once the window rests after a move, "left" and "top" hold where it stopped.
TEST_F(WindowPositionTest, AMoveIsStoredWhereItEnds) {
    Open();
    win::MoveWindow(Handle(), 40, 50, 420, 160, 0);
    win::MoveWindow(Handle(), 60, 70, 420, 160, 0);
    EXPECT_TRUE(WaitFor([&] { return ReadSetting("left") == "60" && ReadSetting("top") == "70"; }));
    NextCase();
    Open();
    win::RECT rect;
    win::GetWindowRect(Handle(), &rect);
    EXPECT_EQ(rect.left, 60);
    EXPECT_EQ(rect.top, 70);
}

TEST_F(WindowPositionTest, TopmostSettingKeepsTheWindowAbove) {
    for (const char* topmost : {"1", "0"}) {
        Setting("topmost", topmost);
        Open();
        const bool above =
            (win::GetWindowLong(Handle(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0;
        EXPECT_EQ(above, std::string(topmost) == "1");
        NextCase();
    }
}

}  // namespace
