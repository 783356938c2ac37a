#pragma once

// An engine attached to a shown 420 x 160 window at (100, 100), as the player uses it,
// on the offscreen platform.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/gfx/gdi.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"

// The window system, made by the first test that needs it and ended after the last
// test (before the program's exit, while Qt's own globals still exist).
class UserInterfaceEnvironment : public ::testing::Environment {
public:
    static void Start() {
        if (userInterface) return;
        static int argc = 1;
        static char name[] = "skin_pictures_tests";
        static char* argv[] = {name, nullptr};
        userInterface = std::make_unique<win::UserInterface>(argc, argv);
    }
    void TearDown() override { userInterface.reset(); }

private:
    static inline std::unique_ptr<win::UserInterface> userInterface;
};

inline ::testing::Environment* const userInterfaceEnvironment =
    ::testing::AddGlobalTestEnvironment(new UserInterfaceEnvironment);

class UserInterfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UserInterfaceEnvironment::Start(); }
};

class EngineTest : public UserInterfaceTest {
protected:
    static constexpr int windowX = 100, windowY = 100, windowW = 420, windowH = 160;

    void SetUp() override {
        hwnd = win::CreateWindowEx(0, "engine", win::WS_POPUP, windowX, windowY, windowW, windowH,
                                   [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
                                       if (m == ownMessage) ++ownMessages;
                                       return win::DefWindowProc(h, m, w, l);
                                   });
        ASSERT_TRUE(win::IsWindow(hwnd));
        engine = std::make_unique<SkinEngine>();
        engine->AttachWindow(hwnd, windowX, windowY, windowW, windowH);
        win::ShowWindow(hwnd, win::SW_SHOW);
        ASSERT_EQ(engine->window, hwnd);
    }

    void TearDown() override {
        engine.reset();
        if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
    }

    // Dispatches messages until `done` or a generous time-out.
    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) win::DispatchMessagesFor(10);
        return done();
    }

    ElementId NewElement(int x = 10, int y = 10) { return engine->CreateElement(x, y, 1); }

    // The record of an element; the test runs on the user-interface thread and no
    // animation runs, so reading it without the lock is safe.
    SkinElement& Record(ElementId id) { return *engine->ElementAt(engine->IndexOfElement(id)); }

    // Composes and presents a frame now; what the window shows.
    win::LayeredContent Frame() {
        engine->PresentFrame();
        return *win::GetLayeredContent(hwnd);
    }

    // Whether any pixel of the rectangle is not fully transparent.
    static bool AnyPixel(const win::LayeredContent& frame, int x, int y, int w, int h) {
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column) {
                if (frame.Pixel(column, row) != 0) return true;
            }
        }
        return false;
    }

    static constexpr win::UINT ownMessage = win::WM_USER + 42;
    win::HWND hwnd = nullptr;
    int ownMessages = 0;
    std::unique_ptr<SkinEngine> engine;
};
