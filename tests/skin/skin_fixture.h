#pragma once

// A shown 40 x 30 window at (100, 100) with an engine, and helpers that give elements
// plain pictures and drive the cursor, for the skin engine's tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/win/input.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/screen.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"

class SkinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Attaches the engine to `hwnd` at (100, 100), 40 x 30.
    void Attach();
    // Dispatches messages until `done`, or gives up after a generous time.
    static bool WaitFor(const std::function<bool()>& done);
    // Lets the frame timer present what is pending and returns the presented pixels.
    win::LayeredContent Present();
    int PresentationCount();

    // Gives the element a picture of `width` x `height` pixels (plain ARGB, row by
    // row), as setting a picture does: natural size, drawn size after scale or fixed
    // size, dirty, redraw.
    void GivePicture(ElementId id, int width, int height, const std::vector<std::uint32_t>& pixels);
    void GiveSolidPicture(ElementId id, int width, int height, std::uint32_t color);
    SkinElement Record(ElementId id);

    // Puts the cursor at window pixel (x, y) and sends a message carrying it.
    void MoveCursorTo(int x, int y);
    void SendMouse(win::UINT message, int x, int y, win::WPARAM keys = 0);

    static std::unique_ptr<win::UserInterface> userInterface;
    std::unique_ptr<SkinEngine> engine;
    win::HWND hwnd = nullptr;
};
