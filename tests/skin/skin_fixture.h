#pragma once

// A shown and focused 40 x 30 window at (100, 100) with an engine that each test
// attaches itself, for the skin engine's tests.

#include <gtest/gtest.h>

#include <vector>

#include "engine_window.h"
#include "platform/win/input.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_pump.h"
#include "platform/win/screen.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "user_interface_test.h"
#include "wait.h"

using support::WaitFor;

class SkinTest : public ::testing::Test, public support::EngineWindow {
  protected:
    SkinTest()
        : EngineWindow(
              {.caption = "skin", .width = 40, .height = 30, .focused = true, .attached = false}) {}
    void TearDown() override { Close(); }
};
