#include "player/player_input.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win/input.h"
#include "platform/win/timers.h"
#include "platform/win/tooltip.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_actions.h"
#include "player/player_controls.h"
#include "player/player_face.h"
#include "player/player_menu.h"
#include "player/player_session.h"
#include "player/progress_line.h"
#include "player/volume_knob.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/program_exit.h"
#include "state/settings.h"

namespace {

// A button fades to this alpha while the cursor is on it.
constexpr std::int32_t hoverAlpha = 100;
constexpr std::int32_t fullAlpha = 255;
constexpr float pressedBrightness = -1.0f;

bool IsPressableButton(const PlayerSession& session, ElementId id) {
    const PlayerControl* control = FindControl(session, id);
    return control && control->pressable;
}

// Every control fades while the cursor is on it.
bool HasFeedback(const PlayerSession& session, ElementId id) {
    return FindControl(session, id) != nullptr;
}

// Whether the cursor is still on the element the tooltip waits for: the book title
// takes no mouse, so it is found by where the cursor is.
bool StillOver(PlayerSession& session, ElementId id, const win::POINT& cursor) {
    if (id == 0) return false;
    if (id == session.albumTitleElement)
        return OverCutOffAlbumTitle(session, cursor.x - session.skin.GetWindowLeft(),
                                    cursor.y - session.skin.GetWindowTop());
    return session.skin.hoverId == id && session.skin.GetElementVisible(id) == 1;
}

void ShowToolTipIfStillHovered(PlayerSession& session, win::HWND window, win::UINT, win::UINT_PTR,
                               win::DWORD) {
    win::KillTimer(window, toolTipTimerId);
    win::POINT cursor;
    win::GetCursorPos(&cursor);
    if (!StillOver(session, session.toolTipElement, cursor)) return;
    win::ShowToolTip(window, cursor.x, cursor.y, ButtonToolTip(session, session.toolTipElement));
}

void WaitForToolTip(PlayerSession& session, ElementId hovered) {
    CancelToolTip(session);
    if (ButtonToolTip(session, hovered).empty()) return;
    session.toolTipElement = hovered;
    win::SetTimer(
        session.skin.GetWindowHandle(), toolTipTimerId, win::kToolTipDelay,
        [&session](win::HWND window, win::UINT message, win::UINT_PTR id, win::DWORD time) {
            ShowToolTipIfStillHovered(session, window, message, id, time);
        });
}

// A press on the background (the session's backgroundPress) starts the window's move
// only once the pointer moves with the button down: a click whose release comes before
// the window manager has taken the move (a few milliseconds) would leave the window
// stuck to the pointer. How far (pixels, either way) the pointer moves before the
// window does:
constexpr std::int32_t kMoveThreshold = 3;

}  // namespace

std::string ButtonToolTip(PlayerSession& session, ElementId id) {
    if (id == 0) return {};
    if (const PlayerControl* control = FindControl(session, id))
        return std::string(control->toolTip);
    if (const std::optional<std::string> volume = VolumeToolTip(session, id)) return *volume;
    // A book title cut off by its place shows whole.
    if (id == session.albumTitleElement && AlbumTitleCutOff(session)) return session.albumTitle;
    return {};
}

std::int32_t OnButtonEnter(PlayerSession& session, ElementId hovered, ElementId /*pressed*/) {
    OnProgressEnter(session, hovered);
    if (HasFeedback(session, hovered)) session.skin.FadeElement(hovered, fullAlpha, hoverAlpha);
    WaitForToolTip(session, hovered);
    return 0;
}

std::int32_t OnButtonLeave(PlayerSession& session, ElementId left, ElementId /*pressed*/) {
    OnProgressLeave(session, left);
    if (HasFeedback(session, left)) session.skin.FadeElement(left, hoverAlpha, fullAlpha);
    if (left == session.toolTipElement) CancelToolTip(session);
    return 0;
}

std::int32_t OnElementPressed(PlayerSession& session, ElementId pressed) {
    const win::HWND window = session.skin.GetWindowHandle();
    SleepTimerNoticeListener(session);
    // A press is no rest: the tooltip goes.
    CancelToolTip(session);
    // A hover fade still running stops where it is.
    session.skin.StopFade(pressed);
    if (IsPressableButton(session, pressed)) {
        session.skin.SetElementBrightness(pressed, pressedBrightness);
        win::SetCapture(window);
    }
    if (pressed != 0) {
        const std::int32_t x0 = session.skin.GetElementX(pressed);
        const std::int32_t y0 = session.skin.GetElementY(pressed);
        win::SetCapture(window);
        win::POINT cursor;
        win::RECT frame;
        win::GetCursorPos(&cursor);
        win::GetWindowRect(window, &frame);
        session.dragOffsetX = cursor.x - frame.left - x0;
        session.dragOffsetY = cursor.y - frame.top - y0;
    } else {
        // The background (or a picture the mouse passes through): dragging moves the
        // window, once the pointer moves.
        win::POINT cursor;
        win::GetCursorPos(&cursor);
        session.backgroundPress = cursor;
    }
    return 0;
}

std::int32_t OnElementReleased(PlayerSession& session, ElementId hovered, ElementId pressed) {
    // A click on the background: no move begins.
    session.backgroundPress.reset();
    win::ReleaseCapture();
    OnVolumeKnobReleased(session, pressed);
    if (OnProgressReleased(session, pressed)) return 0;
    // The window's buttons act on where the press went down; the others on where it ends.
    if (const PlayerControl* down = FindControl(session, pressed); down && !down->pressable)
        down->action(session);
    const PlayerControl* up = FindControl(session, hovered);
    if (up && up->pressable) {
        session.skin.SetElementBrightness(hovered, 0);
        up->action(session);
    }
    return 0;
}

std::int32_t OnMouseMovedOverElement(PlayerSession& session, std::int32_t x, std::int32_t y,
                                     ElementId pressed) {
    if (session.backgroundPress && pressed == 0) {
        win::POINT cursor;
        win::GetCursorPos(&cursor);
        if (std::abs(cursor.x - session.backgroundPress->x) >= kMoveThreshold ||
            std::abs(cursor.y - session.backgroundPress->y) >= kMoveThreshold) {
            // The window catches up with the pointer first: the move then keeps it
            // where the press held it.
            win::RECT frame;
            win::GetWindowRect(session.skin.GetWindowHandle(), &frame);
            win::SetWindowPos(session.skin.GetWindowHandle(), nullptr,
                              frame.left + cursor.x - session.backgroundPress->x,
                              frame.top + cursor.y - session.backgroundPress->y, 0, 0,
                              win::SWP_NOSIZE | win::SWP_NOZORDER);
            session.backgroundPress.reset();
            StartWindowMove(session);
        }
        return 0;
    }
    if (pressed == 0) {
        // The book title takes no mouse: its tooltip follows the cursor's place.
        const bool overTitle = OverCutOffAlbumTitle(session, x, y);
        if (overTitle && session.toolTipElement != session.albumTitleElement)
            WaitForToolTip(session, session.albumTitleElement);
        if (!overTitle && session.toolTipElement == session.albumTitleElement)
            CancelToolTip(session);
    }
    if (OnProgressMouseMove(session, x, pressed)) return 0;
    OnVolumeKnobDragged(session, x, pressed);
    return 0;
}

std::int32_t OnWheelTurned(PlayerSession& session, std::int32_t delta, std::int32_t /*keys*/) {
    OnVolumeWheel(session, delta);
    return 0;
}

void RegisterPlayerInputHandlers(PlayerSession& session) {
    session.backgroundPress.reset();
    session.skin.SetOnElementEnter(SessionHandler(session, OnButtonEnter));
    session.skin.SetOnElementLeave(SessionHandler(session, OnButtonLeave));
    session.skin.SetOnElementLeftDown(SessionHandler(session, OnElementPressed));
    session.skin.SetOnElementLeftUp(SessionHandler(session, OnElementReleased));
    session.skin.SetOnElementMouseMove(SessionHandler(session, OnMouseMovedOverElement));
    session.skin.SetOnWheel(SessionHandler(session, OnWheelTurned));
    session.skin.SetOnKeyDown(SessionHandler(session, OnPlayerKeyDown));
    session.skin.SetOnRightUp(SessionHandler(session, OnPlayerRightButtonUp));
}
