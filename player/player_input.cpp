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
#include "player/player_face.h"
#include "player/player_menu.h"
#include "player/player_session.h"
#include "player/progress_line.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/program_exit.h"
#include "state/settings.h"

namespace {

// A button fades to this alpha while the cursor is on it.
constexpr std::int32_t hoverAlpha = 100;
constexpr std::int32_t fullAlpha = 255;
constexpr float pressedBrightness = -1.0f;
// One notch of a mouse wheel.
constexpr std::int32_t kWheelNotch = 120;

bool IsPressableButton(PlayerSession& session, ElementId id) {
    return id != 0 &&
           (id == session.nextButton || id == session.previousButton || id == session.playButton ||
            id == session.pauseButton || id == session.searchButton);
}

// The pressable buttons and the two window buttons.
bool HasFeedback(PlayerSession& session, ElementId id) {
    return id != 0 && (IsPressableButton(session, id) || id == session.closeButton ||
                       id == session.minimiseButton);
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

std::int32_t VolumeAtKnobX(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<double>(x - volumeKnobLeft) /
                                     (volumeKnobRight - volumeKnobLeft) * 1000);
}

std::string ButtonToolTip(PlayerSession& session, ElementId id) {
    if (id == 0) return {};
    // The key too, so that the keyboard is found.
    if (id == session.previousButton) return "上一集 (PgUp)";
    if (id == session.playButton) return "播放 (空格)";
    if (id == session.pauseButton) return "暂停 (空格)";
    if (id == session.nextButton) return "下一集 (PgDn)";
    if (id == session.searchButton) return "搜索 (Ctrl+F)";
    if (id == session.volumeKnob || id == session.volumeTrack)
        return "音量 " + std::to_string(session.volumeLevel / 10) + "%";
    if (id == session.minimiseButton) return "最小化 (Esc)";
    if (id == session.closeButton) return "关闭 (Ctrl+Q)";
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
    // The drag wrote "voice" at every step without waiting; its end has it synced once.
    if (pressed != 0 && pressed == session.volumeKnob) FlushSettings();
    if (OnProgressReleased(session, pressed)) return 0;
    // Close and minimise act on where the press went down; the others on where it ends.
    if (pressed != 0 && pressed == session.closeButton) ClosePressed(session);
    if (pressed != 0 && pressed == session.minimiseButton)
        session.skin.ShowWindowCommand(win::SW_SHOWMINIMIZED);
    if (IsPressableButton(session, hovered)) session.skin.SetElementBrightness(hovered, 0);
    if (hovered == 0) return 0;
    if (hovered == session.nextButton) NextChapter(session);
    if (hovered == session.previousButton) PreviousChapter(session);
    if (hovered == session.playButton) PlayPressed(session);
    if (hovered == session.pauseButton) PausePressed(session);
    if (hovered == session.searchButton && session.loadSearchWindow) session.loadSearchWindow();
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
    const std::int32_t knobX = x - session.dragOffsetX;
    if (pressed == 0 || pressed != session.volumeKnob || knobX < volumeKnobLeft ||
        knobX > volumeKnobRight) {
        return 0;
    }
    session.skin.SetElementPosition(session.volumeKnob, knobX,
                                    session.skin.GetElementY(session.volumeKnob));
    TakeVolume(session, VolumeAtKnobX(session.skin.GetElementX(session.volumeKnob)));
    return 0;
}

std::int32_t OnWheelTurned(PlayerSession& session, std::int32_t delta, std::int32_t /*keys*/) {
    // Only over the volume track, the knob or the speaker.
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    const std::int32_t x = cursor.x - session.skin.GetWindowLeft();
    const std::int32_t y = cursor.y - session.skin.GetWindowTop();
    const std::int32_t left = session.skin.GetElementX(session.speakerElement);
    const std::int32_t right = session.skin.GetElementX(session.volumeTrack) +
                               session.skin.GetElementWidth(session.volumeTrack);
    const std::int32_t top = session.skin.GetElementY(session.volumeTrack);
    const std::int32_t bottom = top + session.skin.GetElementHeight(session.volumeTrack);
    if (x < left || x >= right || y < top || y >= bottom) return 0;
    // A notch is 120; a fine-grained wheel's smaller steps add up to one.
    session.wheelPending += delta;
    const std::int32_t notches = session.wheelPending / kWheelNotch;
    session.wheelPending -= notches * kWheelNotch;
    if (notches != 0) ChangeVolumeBy(session, notches * kVolumeStep);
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
