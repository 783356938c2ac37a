// The player window on a real X server without a window manager or a compositor: what
// reaches the screen at its corners, what it tells the window manager about its size
// and type, and how it names itself to the desktop.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/fs/files.h"
#include "platform/win/input.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/single_instance.h"
#include "platform/win/window_widget.h"
#include "player/player_layout.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"
#include "x_probe.h"

namespace {

// A colour no part of the skin has, so that the root showing through is unmistakable.
constexpr std::uint32_t kRootColour = 0x3366CC;
constexpr std::uint32_t kBlack = 0x000000;

// ICCCM WM_NORMAL_HINTS: the flags word, then x, y, width, height, then the minimum
// and maximum sizes.
constexpr std::uint32_t kMinSizeFlag = 1u << 4;
constexpr std::uint32_t kMaxSizeFlag = 1u << 5;
constexpr std::size_t kMinWidth = 5, kMinHeight = 6, kMaxWidth = 7, kMaxHeight = 8;

using support::WaitFor;

// The value of `key` in the desktop entry's main group.
std::string DesktopEntryValue(const std::string& key) {
    std::ifstream file(VELMORANDIS_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

class PlayerOnXServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        support::EnsureUserInterface(
            support::Display::kXServerWhenAvailable,
            win::ApplicationIdentity{.desktopName = DesktopEntryValue("Icon")});
    }

    void SetUp() override {
        ASSERT_TRUE(probe.Connected()) << "no X server: run through tests/desktop/with-xvfb";
        fs::OverrideRunDirectory(dir.path);
        probe.SetRootColour(kRootColour);
    }

    void TearDown() override {
        window.reset();  // detaches the engine
        session.skin.DetachWindow();
        probe.StopFakeCompositor();
    }

    // Makes the player window as the program does (its creation handler, then shown)
    // and waits until it is on the screen. Not through LoadPlayerWindow: destroying
    // that window ends the program, and with it every later test's message loop.
    void Open() {
        window = std::make_unique<win::WindowWidget>();
        window->resize(420, 182);
        OnPlayerWindowCreated(session, window->Handle());
        window->show();
        ASSERT_TRUE(WaitFor([&] { return OnScreen(); }))
            << "the skin never reached the screen: " << Describe();
    }

    QWidget* Widget() { return win::WidgetFromHandle(session.skin.GetWindowHandle()); }
    xcb_window_t Native() { return static_cast<xcb_window_t>(Widget()->winId()); }

    win::RECT Rect() {
        win::RECT rect;
        win::GetWindowRect(session.skin.GetWindowHandle(), &rect);
        return rect;
    }

    // A pixel of the screen, in the window's coordinates.
    std::uint32_t At(int x, int y) { return probe.ScreenPixel(Rect().left + x, Rect().top + y); }

    // The middle of the skin on the screen is the presented frame's pixel there (no
    // compositor: the colour channels reach the screen as they are).
    bool OnScreen() {
        const std::optional<win::LayeredContent> content =
            win::GetLayeredContent(session.skin.GetWindowHandle());
        if (!content || content->width < 420) return false;
        const std::uint32_t presented = content->Pixel(210, 80);
        return (presented >> 24) == 230 && At(210, 80) == (presented & 0xFFFFFF);
    }

    std::string Describe() {
        const std::optional<win::LayeredContent> content =
            win::GetLayeredContent(session.skin.GetWindowHandle());
        char text[200];
        std::snprintf(text, sizeof text,
                      "content %dx%d updates %d centre %08x, screen %06x at (%ld,%ld) visible %d",
                      content ? content->width : -1, content ? content->height : -1,
                      content ? content->updateCount : -1,
                      content && content->width >= 420 ? content->Pixel(210, 80) : 0u, At(210, 80),
                      long(Rect().left), long(Rect().top),
                      win::IsWindowVisible(session.skin.GetWindowHandle()));
        return text;
    }

    TempDir dir;
    PlayerSession session;
    XProbe probe;
    std::unique_ptr<win::WindowWidget> window;
};

// The skin's corners are transparent; without a compositor the window is cut to its
// opaque part, so the desktop shows there instead of black.
TEST_F(PlayerOnXServer, CornersShowTheDesktopWithoutACompositor) {
    Open();
    EXPECT_TRUE(WaitFor([&] { return At(2, 2) == kRootColour && At(417, 157) == kRootColour; }))
        << std::hex << "corners: " << At(2, 2) << ", " << At(417, 157);
    EXPECT_EQ(At(210, 80) & 0xFFFFFF,
              win::GetLayeredContent(session.skin.GetWindowHandle())->Pixel(210, 80) & 0xFFFFFF);
}

// A compositor starting takes the cut away (it shows the alpha itself); stopping it
// brings the cut back.
TEST_F(PlayerOnXServer, ShapeFollowsTheCompositorStartingAndStopping) {
    Open();
    ASSERT_TRUE(WaitFor([&] { return At(2, 2) == kRootColour; }));
    probe.StartFakeCompositor();
    // The stand-in composites nothing, so the uncut window's clear corner shows black.
    EXPECT_TRUE(WaitFor([&] { return At(2, 2) == kBlack; })) << std::hex << At(2, 2);
    probe.StopFakeCompositor();
    EXPECT_TRUE(WaitFor([&] { return At(2, 2) == kRootColour; })) << std::hex << At(2, 2);
}

// A later frame that changes only part of the window cuts only that part again: a
// square drawn into a clear corner shows on the screen, and the rest of the corner
// still shows the desktop; the square taken away again, the corner is clear again.
TEST_F(PlayerOnXServer, ACutFollowsAPartialFrame) {
    Open();
    // Past the opening fade, whose frames are whole.
    ASSERT_TRUE(WaitFor([&] { return session.skin.transitionTimerId == 0; }));
    ASSERT_TRUE(WaitFor([&] { return At(2, 2) == kRootColour && At(10, 2) == kRootColour; }));
    QImage square(6, 6, QImage::Format_ARGB32);
    square.fill(0xFFFF0000);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(square.save(&buffer, "PNG"));
    const ElementId id = session.skin.CreateElement(0, 0, 1);
    ASSERT_EQ(session.skin.SetElementImage(id, png.toStdString()), 0);
    ASSERT_EQ(session.skin.GetElementWidth(id), 6);
    // Red, times the window's alpha: the presented pixel as it is.
    const auto presented = [&] {
        return win::GetLayeredContent(session.skin.GetWindowHandle())->Pixel(2, 2);
    };
    EXPECT_TRUE(WaitFor([&] {
        return (presented() >> 24) >= 128 && At(2, 2) == (presented() & 0xFFFFFF);
    })) << std::hex
        << At(2, 2) << " presented " << presented();
    EXPECT_EQ(presented() & 0x00FFFF, 0u);
    EXPECT_EQ(At(10, 2), kRootColour);
    session.skin.DeleteElement(id);
    EXPECT_TRUE(WaitFor([&] { return At(2, 2) == kRootColour; }))
        << std::hex << At(2, 2) << " presented " << presented();
}

// Minimum and maximum size equal: the window manager offers no resizing or maximising.
// The type is an ordinary window, which stays on the taskbar.
TEST_F(PlayerOnXServer, DeclaresAFixedSizeAndANormalWindowType) {
    Open();
    ASSERT_TRUE(WaitFor([&] {
        const auto hints = probe.Cardinals(Native(), "WM_NORMAL_HINTS");
        return hints.size() > kMaxHeight && hints[kMaxWidth] == 420;
    }));
    const auto hints = probe.Cardinals(Native(), "WM_NORMAL_HINTS");
    EXPECT_EQ(hints[0] & (kMinSizeFlag | kMaxSizeFlag), kMinSizeFlag | kMaxSizeFlag);
    EXPECT_EQ(hints[kMinWidth], 420u);
    EXPECT_EQ(hints[kMinHeight], 160u);
    EXPECT_EQ(hints[kMaxWidth], 420u);
    EXPECT_EQ(hints[kMaxHeight], 160u);

    // Qt puts its own marker for undecorated windows first (a KDE extension); the
    // standard type that follows is the one other desktops read.
    const auto types = probe.Cardinals(Native(), "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(std::find(types.begin(), types.end(), probe.Atom("_NET_WM_WINDOW_TYPE_NORMAL")),
              types.end());
    for (const char* offTaskbar : {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                   "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_SPLASH"}) {
        EXPECT_EQ(std::find(types.begin(), types.end(), probe.Atom(offTaskbar)), types.end())
            << offTaskbar;
    }
    const auto states = probe.Cardinals(Native(), "_NET_WM_STATE");
    EXPECT_EQ(std::count(states.begin(), states.end(), probe.Atom("_NET_WM_STATE_SKIP_TASKBAR")),
              0);
}

// A press on the skin's background and a drag move the window by as much as the
// pointer moved; the place is stored once the window rests, and the next window opens
// there.
TEST_F(PlayerOnXServer, DraggingTheBackgroundMovesTheWindowAndItReopensThere) {
    Open();
    const win::RECT before = Rect();
    // A spot of the face where no element is.
    const int grabX = before.left + 30, grabY = before.top + 130;
    probe.MovePointer(grabX, grabY);
    ASSERT_TRUE(WaitFor([&] {
        win::POINT cursor;
        win::GetCursorPos(&cursor);
        return cursor.x == grabX && cursor.y == grabY;
    }));
    probe.PressLeft();
    for (int step = 1; step <= 10; ++step) {
        win::DispatchMessagesFor(20);
        probe.MovePointer(grabX + step * 10, grabY + step * 5);
    }
    EXPECT_TRUE(WaitFor([&] {
        return Rect().left == before.left + 100 && Rect().top == before.top + 50;
    })) << Rect().left
        << "," << Rect().top;
    probe.ReleaseLeft();
    EXPECT_TRUE(WaitFor([&] { return ReadSetting("left") == std::to_string(before.left + 100); }));
    EXPECT_EQ(ReadSetting("top"), std::to_string(before.top + 50));

    window.reset();
    session.skin.DetachWindow();
    Open();
    EXPECT_EQ(Rect().left, before.left + 100);
    EXPECT_EQ(Rect().top, before.top + 50);
}

// A second start of the program hands over to the running player, which comes
// forward, and ends at once with status 0; a socket left by a killed player does not
// keep the next one from starting. Real processes, each with its own copy of the
// program in a folder of its own (the settings go beside it).
TEST_F(PlayerOnXServer, ASecondStartRaisesTheFirstAndEnds) {
    const std::string program = dir.path + "/velmorandis";
    std::filesystem::copy_file(VELMORANDIS_PROGRAM, program);
    const auto players = [&] {
        return probe.TopLevelsOfClass(DesktopEntryValue("StartupWMClass"));
    };

    QProcess first;
    first.start(QString::fromStdString(program), {});
    ASSERT_TRUE(WaitFor([&] { return players().size() == 1; })) << "the first player never showed";
    const xcb_window_t firstWindow = players().front();
    const xcb_window_t elsewhere = probe.MakeFocusedWindow();
    ASSERT_TRUE(WaitFor([&] { return probe.TopmostWindow() == elsewhere; }));

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    second.start(QString::fromStdString(program), {});
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second start did not end";
    RecordProperty("second_start_ms", static_cast<int>(clock.elapsed()));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Raised above the window that covered it. (Who gets the focus is the window
    // manager's to decide; without one, an application's focus request can lose to an
    // older timestamp, so the focus is not what this checks.)
    EXPECT_TRUE(WaitFor([&] { return probe.TopmostWindow() == firstWindow; }))
        << "the running player did not come forward";
    EXPECT_EQ(players().size(), 1u);

    first.kill();
    first.waitForFinished(10000);
    ASSERT_TRUE(std::filesystem::exists(win::SingleInstanceSocketPath("velmorandis")));
    QProcess third;
    third.start(QString::fromStdString(program), {});
    EXPECT_TRUE(WaitFor([&] { return players().size() == 1; }))
        << "a stale socket blocked the start";
    third.kill();
    third.waitForFinished(10000);
}

// The window class is the desktop entry's StartupWMClass, so the desktop matches the
// window to its entry; the window carries the application icon.
TEST_F(PlayerOnXServer, NamesItselfAsTheDesktopEntrySays) {
    Open();
    const std::string wmClass = probe.Bytes(Native(), "WM_CLASS");
    // Instance name, NUL, class name, NUL.
    const std::string className = wmClass.substr(wmClass.find('\0') + 1);
    EXPECT_EQ(className.c_str(), DesktopEntryValue("StartupWMClass"));

    // _NET_WM_ICON: width, height, then width x height pixels, for each size.
    const auto icon = probe.Cardinals(Native(), "_NET_WM_ICON");
    std::vector<std::uint32_t> sizes;
    for (std::size_t at = 0; at + 2 <= icon.size();
         at += 2 + std::size_t{icon[at]} * icon[at + 1]) {
        EXPECT_EQ(icon[at], icon[at + 1]);
        sizes.push_back(icon[at]);
    }
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 16u), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 48u), sizes.end());
}

}  // namespace
