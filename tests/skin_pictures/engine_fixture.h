#pragma once

// An engine attached to a shown 420 x 160 window at (100, 100), as the player uses it,
// on the offscreen platform.

#include <gtest/gtest.h>

#include <memory>

#include "engine_window.h"
#include "platform/gfx/gdi.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"
#include "user_interface_test.h"
#include "wait.h"

using support::UserInterfaceTest;
using support::WaitFor;

class EngineTest : public ::testing::Test, public support::EngineWindow {
  protected:
    static constexpr int windowX = 100, windowY = 100, windowW = 420, windowH = 160;

    EngineTest()
        : EngineWindow(
              {.x = windowX,
               .y = windowY,
               .width = windowW,
               .height = windowH,
               .procedure = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
                   if (m == ownMessage) ++ownMessages;
                   return win::DefWindowProc(h, m, w, l);
               }}) {}

    void SetUp() override {
        ASSERT_TRUE(win::IsWindow(hwnd));
        ASSERT_EQ(engine->GetWindowHandle(), hwnd);
    }
    void TearDown() override { Close(); }

    ElementId NewElement(int x = 10, int y = 10) { return engine->CreateElement(x, y, 1); }

    // The record of an element; the test runs on the user-interface thread and no
    // animation runs, so reading it without the lock is safe.
    SkinElement& Record(ElementId id) { return *Probe().Element(id); }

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
    int ownMessages = 0;
};
