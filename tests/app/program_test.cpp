/*
 * Checks that RunProgram returns 0 and runs the exit routine exactly once however the program
 * ends: EndProgram twice inside the loop, destroying the player window, or EndProgram before the
 * loop starts. Each test starts with a reset count and a fresh temporary run directory.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <memory>

#include "platform/fs/files.h"
#include "player/player_window.h"
#include "state/program_exit.h"
#include "temp_dir.h"
#include "user_interface_test.h"

namespace {

class ProgramTest : public support::UserInterfaceTest {
  protected:
    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        // Without this reset, a count left over from an earlier test would break the expectation
        // of exactly one run.
        ResetExitRoutineForTesting();
    }

    TempDir dir;
};

TEST_F(ProgramTest, EndProgramRunsTheExitRoutineOnce) {
    PlayerSession session;
    bool windowShown = false;
    QTimer::singleShot(0, [&] {
        windowShown = PlayerWindowExists();
        // The list is filled after the window is shown, so finding it empty afterwards shows that
        // ending the program cleared the session.
        session.chapterList = {{"a", "1"}};
        EndProgram();
        EndProgram();
    });
    EXPECT_EQ(RunProgram(session), 0);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(ExitRoutineRunCount(), 1);
    EXPECT_FALSE(PlayerWindowExists());
    EXPECT_TRUE(session.chapterList.Empty());
    RunExitRoutine();
    EXPECT_EQ(ExitRoutineRunCount(), 1);
}

TEST_F(ProgramTest, DestroyingThePlayerWindowEndsTheProgram) {
    PlayerSession session;
    QTimer::singleShot(0, [] { DestroyPlayerWindow(); });
    EXPECT_EQ(RunProgram(session), 0);
    EXPECT_EQ(ExitRoutineRunCount(), 1);
    // Once the routine has run, registering another one is refused.
    EXPECT_FALSE(RegisterExitRoutine([] {}));
}

TEST_F(ProgramTest, EndingBeforeTheLoopStartsStillEndsIt) {
    // The quit is posted while the window is being made, before the loop runs.
    QTimer::singleShot(0, [] {});
    EndProgram();
    PlayerSession session;
    EXPECT_EQ(RunProgram(session), 0);
    EXPECT_EQ(ExitRoutineRunCount(), 1);
}

}  // namespace
