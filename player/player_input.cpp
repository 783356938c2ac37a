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
#include "player/player_layout.h"
#include "player/player_menu.h"
#include "player/player_state.h"
#include "player/progress_line.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
#include "state/program_exit.h"
#include "state/settings.h"

namespace {

// A button fades to this alpha while the cursor is on it.
constexpr std::int32_t hoverAlpha = 100;
constexpr std::int32_t fullAlpha = 255;
constexpr float pressedBrightness = -1.0f;
constexpr std::int32_t closingFlipKind = 2;
// One notch of a mouse wheel.
constexpr std::int32_t kWheelNotch = 120;

bool IsPressableButton(ElementId id) {
    return id != 0 && (id == nextButton || id == previousButton || id == playButton ||
                       id == pauseButton || id == searchButton);
}

// The pressable buttons and the two window buttons.
bool HasFeedback(ElementId id) {
    return id != 0 && (IsPressableButton(id) || id == closeButton || id == minimiseButton);
}

std::int32_t EndProgramWhenClosed() {
    EndProgram();
    return 0;
}

// The tooltip waits on a timer of the window for the cursor to rest on one element.
constexpr win::UINT_PTR toolTipTimerId = 0x5108;
ElementId toolTipElement = 0;

void CancelToolTip() {
    win::KillTimer(skin.GetWindowHandle(), toolTipTimerId);
    toolTipElement = 0;
    win::HideToolTip();
}

// Whether the cursor is still on the element the tooltip waits for: the book title
// takes no mouse, so it is found by where the cursor is.
bool StillOver(ElementId id, const win::POINT& cursor) {
    if (id == 0) return false;
    if (id == albumTitleElement)
        return OverCutOffAlbumTitle(cursor.x - skin.GetWindowLeft(),
                                    cursor.y - skin.GetWindowTop());
    return skin.hoverId == id && skin.GetElementVisible(id) == 1;
}

void ShowToolTipIfStillHovered(win::HWND window, win::UINT, win::UINT_PTR, win::DWORD) {
    win::KillTimer(window, toolTipTimerId);
    win::POINT cursor;
    win::GetCursorPos(&cursor);
    if (!StillOver(toolTipElement, cursor)) return;
    win::ShowToolTip(window, cursor.x, cursor.y, ButtonToolTip(toolTipElement));
}

void WaitForToolTip(ElementId hovered) {
    CancelToolTip();
    if (ButtonToolTip(hovered).empty()) return;
    toolTipElement = hovered;
    win::SetTimer(skin.GetWindowHandle(), toolTipTimerId, win::kToolTipDelay,
                  ShowToolTipIfStillHovered);
}

// A press on the background starts the window's move only once the pointer moves with
// the button down: a click whose release comes before the window manager has taken
// the move (a few milliseconds) would leave the window stuck to the pointer.
std::optional<win::POINT> backgroundPress;
// How far (pixels, either way) the pointer moves before the window does.
constexpr std::int32_t kMoveThreshold = 3;

// The stream and the setting "voice" take `level`, whatever moved the knob.
void TakeVolume(std::int32_t level) {
    volumeLevel = level;
    const std::string text = std::to_string(volumeLevel);
    player.SetVolume(text);
    WriteSetting("voice", text);
    NotifyListeningChanged();
}

}  // namespace

std::int32_t VolumeAtKnobX(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<double>(x - volumeKnobLeft) /
                                     (volumeKnobRight - volumeKnobLeft) * 1000);
}

std::string ButtonToolTip(ElementId id) {
    if (id == 0) return {};
    // The key too, so that the keyboard is found.
    if (id == previousButton) return "上一集 (PgUp)";
    if (id == playButton) return "播放 (空格)";
    if (id == pauseButton) return "暂停 (空格)";
    if (id == nextButton) return "下一集 (PgDn)";
    if (id == searchButton) return "搜索 (Ctrl+F)";
    if (id == volumeKnob || id == volumeTrack) return "音量 " + std::to_string(volumeLevel / 10) + "%";
    if (id == minimiseButton) return "最小化 (Esc)";
    if (id == closeButton) return "关闭 (Ctrl+Q)";
    // A book title cut off by its place shows whole.
    if (id == albumTitleElement && AlbumTitleCutOff()) return albumTitle;
    return {};
}

void CancelToolTipOf(ElementId id) {
    if (id != 0 && id == toolTipElement) CancelToolTip();
}

std::int32_t OnButtonEnter(ElementId hovered, ElementId /*pressed*/) {
    OnProgressEnter(hovered);
    if (HasFeedback(hovered)) skin.FadeElement(hovered, fullAlpha, hoverAlpha);
    WaitForToolTip(hovered);
    return 0;
}

std::int32_t OnButtonLeave(ElementId left, ElementId /*pressed*/) {
    OnProgressLeave(left);
    if (HasFeedback(left)) skin.FadeElement(left, hoverAlpha, fullAlpha);
    if (left == toolTipElement) CancelToolTip();
    return 0;
}

std::int32_t OnElementPressed(ElementId pressed) {
    const win::HWND window = skin.GetWindowHandle();
    // A press is no rest: the tooltip goes.
    CancelToolTip();
    // A hover fade still running stops where it is.
    skin.StopFade(pressed);
    if (IsPressableButton(pressed)) {
        skin.SetElementBrightness(pressed, pressedBrightness);
        win::SetCapture(window);
    }
    if (pressed != 0) {
        const std::int32_t x0 = skin.GetElementX(pressed);
        const std::int32_t y0 = skin.GetElementY(pressed);
        win::SetCapture(window);
        win::POINT cursor;
        win::RECT frame;
        win::GetCursorPos(&cursor);
        win::GetWindowRect(window, &frame);
        dragOffsetX = cursor.x - frame.left - x0;
        dragOffsetY = cursor.y - frame.top - y0;
    } else {
        // The background (or a picture the mouse passes through): dragging moves the
        // window, once the pointer moves.
        win::POINT cursor;
        win::GetCursorPos(&cursor);
        backgroundPress = cursor;
    }
    return 0;
}

std::int32_t OnElementReleased(ElementId hovered, ElementId pressed) {
    // A click on the background: no move begins.
    backgroundPress.reset();
    win::ReleaseCapture();
    // The drag wrote "voice" at every step without waiting; its end has it synced once.
    if (pressed != 0 && pressed == volumeKnob) FlushSettings();
    if (OnProgressReleased(pressed)) return 0;
    // Close and minimise act on where the press went down; the others on where it ends.
    if (pressed != 0 && pressed == closeButton) ClosePressed();
    if (pressed != 0 && pressed == minimiseButton) skin.ShowWindowCommand(win::SW_SHOWMINIMIZED);
    if (IsPressableButton(hovered)) skin.SetElementBrightness(hovered, 0);
    if (hovered == 0) return 0;
    if (hovered == nextButton) NextChapter();
    if (hovered == previousButton) PreviousChapter();
    if (hovered == playButton) PlayPressed();
    if (hovered == pauseButton) PausePressed();
    if (hovered == searchButton && loadSearchWindow) loadSearchWindow();
    return 0;
}

std::int32_t OnMouseMovedOverElement(std::int32_t x, std::int32_t y, ElementId pressed) {
    if (backgroundPress && pressed == 0) {
        win::POINT cursor;
        win::GetCursorPos(&cursor);
        if (std::abs(cursor.x - backgroundPress->x) >= kMoveThreshold ||
            std::abs(cursor.y - backgroundPress->y) >= kMoveThreshold) {
            // The window catches up with the pointer first: the move then keeps it
            // where the press held it.
            win::RECT frame;
            win::GetWindowRect(skin.GetWindowHandle(), &frame);
            win::SetWindowPos(skin.GetWindowHandle(), nullptr,
                              frame.left + cursor.x - backgroundPress->x,
                              frame.top + cursor.y - backgroundPress->y, 0, 0,
                              win::SWP_NOSIZE | win::SWP_NOZORDER);
            backgroundPress.reset();
            StartWindowMove();
        }
        return 0;
    }
    if (pressed == 0) {
        // The book title takes no mouse: its tooltip follows the cursor's place.
        const bool overTitle = OverCutOffAlbumTitle(x, y);
        if (overTitle && toolTipElement != albumTitleElement) WaitForToolTip(albumTitleElement);
        if (!overTitle && toolTipElement == albumTitleElement) CancelToolTip();
    }
    if (OnProgressMouseMove(x, pressed)) return 0;
    const std::int32_t knobX = x - dragOffsetX;
    if (pressed == 0 || pressed != volumeKnob || knobX < volumeKnobLeft || knobX > volumeKnobRight) {
        return 0;
    }
    skin.SetElementPosition(volumeKnob, knobX, skin.GetElementY(volumeKnob));
    TakeVolume(VolumeAtKnobX(skin.GetElementX(volumeKnob)));
    return 0;
}

void ClosePressed() {
    skin.FlipWindow(EndProgramWhenClosed, EventHandler(), closingFlipKind);
}

void SetVolumeLevel(std::int32_t level) {
    level = std::clamp(level, 0, 1000);
    skin.SetElementPosition(volumeKnob, VolumeKnobX(level), skin.GetElementY(volumeKnob));
    TakeVolume(level);
}

std::int32_t OnWheelTurned(std::int32_t delta, std::int32_t /*keys*/) {
    // Only over the volume track, the knob or the speaker.
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    const std::int32_t x = cursor.x - skin.GetWindowLeft();
    const std::int32_t y = cursor.y - skin.GetWindowTop();
    const std::int32_t left = skin.GetElementX(speakerElement);
    const std::int32_t right = skin.GetElementX(volumeTrack) + skin.GetElementWidth(volumeTrack);
    const std::int32_t top = skin.GetElementY(volumeTrack);
    const std::int32_t bottom = top + skin.GetElementHeight(volumeTrack);
    if (x < left || x >= right || y < top || y >= bottom) return 0;
    // A notch is 120; a fine-grained wheel's smaller steps add up to one.
    static std::int32_t pending = 0;
    pending += delta;
    const std::int32_t notches = pending / kWheelNotch;
    pending -= notches * kWheelNotch;
    if (notches != 0) ChangeVolumeBy(notches * kVolumeStep);
    return 0;
}

void RegisterPlayerInputHandlers() {
    backgroundPress.reset();
    skin.SetOnElementEnter(OnButtonEnter);
    skin.SetOnElementLeave(OnButtonLeave);
    skin.SetOnElementLeftDown(OnElementPressed);
    skin.SetOnElementLeftUp(OnElementReleased);
    skin.SetOnElementMouseMove(OnMouseMovedOverElement);
    skin.SetOnWheel(OnWheelTurned);
    skin.SetOnKeyDown(OnPlayerKeyDown);
    skin.SetOnRightUp(OnPlayerRightButtonUp);
}
