#pragma once

// GoogleTest's side of the shared window system: a base for tests that need it, and
// its closing after the last test of the program.

#include <gtest/gtest.h>

#include "user_interface.h"

namespace support {

// Ends the window system after the last test, before the program's exit: left to the
// exit handlers, the application would be torn down after Qt's own globals.
class CloseUserInterfaceAtEnd : public ::testing::Environment {
  public:
    void TearDown() override { CloseUserInterface(); }
};

inline ::testing::Environment* const closeUserInterfaceAtEnd =
    ::testing::AddGlobalTestEnvironment(new CloseUserInterfaceAtEnd);

// For programs whose every test needs the window system, made before the first:
//     ::testing::AddGlobalTestEnvironment(new support::UserInterfaceForEveryTest);
class UserInterfaceForEveryTest : public ::testing::Environment {
  public:
    void SetUp() override { EnsureUserInterface(); }
};

// A test whose suite needs the window system (offscreen).
class UserInterfaceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureUserInterface(); }
};

}  // namespace support
