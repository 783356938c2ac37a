/*
 * Tests for attaching the skin engine to a window and for when it presents frames. Each test
 * starts from SkinTest's fresh popup window and unattached engine, attaches, changes elements or
 * the background, then waits on the layered content's update count or its pixels. Some tests wrap
 * or drive the engine's frame timer and transition timer directly, to count ticks or to step a
 * fade. Changes from any thread only raise the redraw flag, and the frame timer turns a raised
 * flag into one presentation. The tests check this across batches of changes, another thread,
 * hidden or minimised windows and fades.
 */
#include <thread>

#include "skin_fixture.h"

namespace {

// With no size given, the engine takes the window's current rectangle, set by this move, and
// starts a frame timer.
TEST_F(SkinTest, AttachWithoutOptionsKeepsTheWindowRectangleFullAlphaAndNoColour) {
    win::MoveWindow(hwnd, 60, 70, 33, 22, 0);
    engine->AttachWindow(hwnd);
    EXPECT_EQ(engine->GetWindowHandle(), hwnd);
    const SkinEngineProbe::WindowState state = Probe().State();
    EXPECT_EQ(state.windowLeft, 60);
    EXPECT_EQ(state.windowTop, 70);
    EXPECT_EQ(state.windowWidth, 33);
    EXPECT_EQ(state.windowHeight, 22);
    EXPECT_EQ(state.windowAlpha, 255);
    EXPECT_EQ(state.backgroundColor, 0u);
    EXPECT_EQ(state.backgroundAlpha, 255);
    EXPECT_EQ(state.defaultTextHint, 4);
    EXPECT_EQ(state.resizeBorder, 5);
    EXPECT_TRUE(win::GetWindowLong(hwnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED);
    EXPECT_NE(state.frameTimerId, 0u);
}

TEST_F(SkinTest, AttachWithOptionsPlacesTheWindowAndPresentsTheColour) {
    // A 4 x 3 window at (120, 130) with an opaque blue background (0xFF0000FF) and window alpha
    // 230.
    engine->AttachWindow(hwnd, 120, 130, 4, 3, 0xFF0000FF, 230);
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 130);
    EXPECT_EQ(rect.right - rect.left, 4);
    const win::LayeredContent frame = Present();
    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 3);
    // An opaque blue background at window alpha 230.
    EXPECT_EQ(frame.Pixel(3, 2), 0xE60000E6u);
}

TEST_F(SkinTest, ASecondWindowIsRefusedWhileTheFirstLives) {
    Attach();
    win::HWND other = win::CreateWindowEx(0, "other", win::WS_POPUP, 0, 0, 10, 10);
    // The engine keeps its first window: the second is neither adopted nor made layered.
    engine->AttachWindow(other);
    EXPECT_EQ(engine->GetWindowHandle(), hwnd);
    EXPECT_FALSE(win::GetWindowLong(other, win::GWL_EXSTYLE) & win::WS_EX_LAYERED);
    win::DestroyWindow(other);
}

TEST_F(SkinTest, AttachAfterTheWindowWasDestroyedReleasesTheStaleStateFirst) {
    Attach();
    engine->CreateElement(1, 1, 1, "old");
    // The window's procedure is taken back from the engine, as destroying a window
    // behind the engine's back would leave it.
    win::SetWindowProc(hwnd, Probe().State().previousWindowProc);
    win::DestroyWindow(hwnd);
    // The engine still reports the destroyed handle until a new attach replaces it.
    EXPECT_EQ(engine->GetWindowHandle(), hwnd);
    hwnd = win::CreateWindowEx(0, "new", win::WS_POPUP, 0, 0, 10, 10);
    // Attaching again drops the old element, so the count is 0 and ids begin again at 1.
    engine->AttachWindow(hwnd);
    EXPECT_EQ(engine->GetWindowHandle(), hwnd);
    EXPECT_EQ(engine->GetElementCount(), 0);
    EXPECT_EQ(engine->CreateElement(0, 0, 1, "new"), 1);
}

TEST_F(SkinTest, TenChangesCostOnePresentationAtTheNextTick) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 4, 4, 0xFFFF0000);
    Present();
    const int before = PresentationCount();
    // Ten moves before the frame timer runs only raise the same flag again, and the single
    // presentation shows the last one, x = 10.
    for (int i = 1; i <= 10; ++i) engine->SetElementPosition(id, i, 0);
    ASSERT_TRUE(WaitFor([&] { return PresentationCount() > before; }));
    // The frame timer has had more turns: nothing was left to present.
    ASSERT_TRUE(support::LetTimersTick());
    EXPECT_EQ(PresentationCount(), before + 1);
    EXPECT_EQ(win::GetLayeredContent(hwnd)->Pixel(10, 0), 0xFFFF0000u);
}

// Frames come on demand: with nothing changing the engine is never asked for one, and
// a change made on another thread asks for its frame by itself.
TEST_F(SkinTest, FramesAreAskedForOnlyByChangesFromAnyThread) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 4, 4, 0xFFFF0000);
    Present();
    int frames = 0;
    // The frame timer's entry is wrapped to count its calls while still presenting through the
    // original.
    const win::TIMERPROC original = Probe().FrameTimerEntry();
    Probe().FrameTimerEntry() = [&](win::HWND h, win::UINT m, win::UINT_PTR i, win::DWORD t) {
        ++frames;
        original(h, m, i, t);
    };
    // A tenth of a second with no change must bring no frame timer call at all.
    win::DispatchMessagesFor(100);
    EXPECT_EQ(frames, 0);
    const int before = PresentationCount();
    // The element is changed under the engine's lock on a separate thread, and the redraw flag is
    // raised only after the lock is released, so the frame sees the new x.
    std::thread([&] {
        {
            const auto lock = Probe().Lock();
            Probe().Element(id)->x = 20;
        }
        Probe().SetNeedsRedraw(1);
    }).join();
    ASSERT_TRUE(WaitFor([&] { return PresentationCount() > before; }));
    // Exactly one timer call served the change: the change asked for that frame, not a steady
    // tick.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(win::GetLayeredContent(hwnd)->Pixel(20, 0), 0xFFFF0000u);
    // The original entry is put back so the wrapper, which refers to a local counter, is not
    // called after the test.
    Probe().FrameTimerEntry() = original;
}

TEST_F(SkinTest, NothingIsPresentedWhileHiddenOrMinimisedThenThePendingFrameIs) {
    Attach();
    Present();
    const int before = PresentationCount();
    // Hidden and then minimised, the window gets a new background each time with the flag raised;
    // the ticks present nothing and leave the flag set.
    for (int command : {win::SW_HIDE, win::SW_MINIMIZE}) {
        win::ShowWindow(hwnd, command);
        engine->SetBackgroundColor(command == win::SW_HIDE ? 0xFF00FF00 : 0xFF0000FF);
        Probe().SetNeedsRedraw(1);
        ASSERT_TRUE(support::LetTimersTick());
        EXPECT_EQ(PresentationCount(), before) << command;
        EXPECT_EQ(Probe().NeedsRedraw(), 1);
    }
    // Restoring presents the pending frame with the latest colour, the blue set while minimised.
    win::ShowWindow(hwnd, win::SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return PresentationCount() > before; }));
    EXPECT_EQ(win::GetLayeredContent(hwnd)->Pixel(0, 0), 0xFF0000FFu);
}

// A fade shows the snapshot taken at its start; an element drawn while it runs is
// shown once it ends, without waiting for another change. A window faded out stays
// as the fade left it.
TEST_F(SkinTest, AChangeDuringAFadeInShowsWhenItEnds) {
    Attach();
    Present();
    for (const bool fadeIn : {true, false}) {
        // A period never reached: only the test's own calls tick.
        if (fadeIn)
            engine->FadeInWindow({}, 30, 1000000);
        else
            engine->FadeOutWindow({}, 30, 1000000);
        // A started fade owns a transition timer; each direct call below advances it by one step.
        ASSERT_NE(engine->transitionTimerId, 0u);
        engine->OnTransitionTimer();
        // Created after the first step, so it is not in the snapshot the fade shows.
        const ElementId id = engine->CreateElement(10, 10, 1);
        GiveSolidPicture(id, 4, 4, 0xFFFF0000);
        while (engine->transitionTimerId != 0) engine->OnTransitionTimer();
        const int ended = PresentationCount();
        if (fadeIn) {
            EXPECT_TRUE(WaitFor([&] {
                return win::GetLayeredContent(hwnd)->Pixel(11, 11) == 0xFFFF0000u;
            })) << std::hex
                << win::GetLayeredContent(hwnd)->Pixel(11, 11);
        } else {
            // After a fade-out, the element drawn during it brings no presentation even when the
            // timers tick.
            ASSERT_TRUE(support::LetTimersTick());
            EXPECT_EQ(PresentationCount(), ended);
        }
        // Removing the element and waiting for its frame leaves the window as it began for the
        // other direction.
        engine->DeleteElement(id);
        Present();
    }
}

TEST_F(SkinTest, WorkAreaLeavesOutTheTaskbarOrIsTheWholeScreen) {
    // Computed afresh here, then checked against what the shell reports for the taskbar.
    SkinEngineProbe::ComputeWorkArea();
    win::APPBARDATA data;
    // An auto-hidden taskbar takes no room, so the work area is the whole screen.
    const bool hidden = win::SHAppBarMessage(win::ABM_GETSTATE, &data) & win::ABS_AUTOHIDE;
    if (hidden) {
        EXPECT_EQ(workArea.width, static_cast<float>(win::GetSystemMetrics(win::SM_CXSCREEN)));
        EXPECT_EQ(workArea.height, static_cast<float>(win::GetSystemMetrics(win::SM_CYSCREEN)));
    } else {
        win::SHAppBarMessage(win::ABM_GETTASKBARPOS, &data);
        // Only a bottom taskbar is checked: its top edge is the work area's height.
        if (data.uEdge == win::ABE_BOTTOM) {
            EXPECT_EQ(workArea.height, static_cast<float>(data.rc.top));
        }
    }
    EXPECT_EQ(workArea.x, 0.0f);
}

}  // namespace
