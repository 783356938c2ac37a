#include <gtest/gtest.h>

#include "player_fixture.h"

namespace {

// Closes the window system after the last test, while Qt's own process-wide objects
// still exist; left to the exit handlers, the application would be torn down after them.
class UserInterfaceEnvironment : public ::testing::Environment {
public:
    void TearDown() override { PlayerWindowTest::CloseUserInterface(); }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UserInterfaceEnvironment);

}  // namespace
