#include "player/window_position.h"

#include <charconv>
#include <string>

#include "platform/win/input.h"
#include "platform/win/timers.h"
#include "player/player_layout.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
#include "state/settings.h"

namespace {

// The player window's timer that writes the position once the window is at rest.
constexpr win::UINT_PTR restTimerId = 0x5107;

// The position last written or restored; a move to the same place writes nothing.
// User-interface thread.
std::optional<win::POINT> keptPosition;

std::optional<std::int32_t> WholeNumber(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

void WritePositionAtRest(win::HWND window, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(window, id);
    const win::POINT now{skin.GetWindowLeft(), skin.GetWindowTop()};
    if (keptPosition && keptPosition->x == now.x && keptPosition->y == now.y) return;
    keptPosition = now;
    WriteSetting("left", std::to_string(now.x));
    WriteSetting("top", std::to_string(now.y));
}

std::int32_t OnWindowMoved() {
    // Every move starts the wait again.
    win::SetTimer(skin.GetWindowHandle(), restTimerId, windowRestDelay, WritePositionAtRest);
    return 0;
}

}  // namespace

void StartWindowMove() {
    const win::HWND window = skin.GetWindowHandle();
    // The move command with the caption as its hit: the window system's own move.
    win::ReleaseCapture();
    win::SendMessage(window, win::WM_SYSCOMMAND, win::SC_MOVE | win::HTCAPTION, 0);
}

std::optional<win::POINT> StoredWindowPosition() {
    const std::optional<std::int32_t> left = WholeNumber(ReadSetting("left"));
    const std::optional<std::int32_t> top = WholeNumber(ReadSetting("top"));
    if (!left || !top) return std::nullopt;
    return win::POINT{*left, *top};
}

bool FitsWorkArea(const win::POINT& place) {
    return place.x >= workArea.x && place.y >= workArea.y &&
           place.x + playerWindowWidth <= workArea.x + workArea.width &&
           place.y + playerWindowHeight <= workArea.y + workArea.height;
}

void SetAlwaysOnTop(bool onTop) {
    win::SetWindowPos(skin.GetWindowHandle(), onTop ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0,
                      0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    WriteSetting("topmost", onTop ? "1" : "0");
}

bool AlwaysOnTop() {
    return (win::GetWindowLong(skin.GetWindowHandle(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0;
}

void PlaceWindowFromSettings() {
    keptPosition.reset();
    if (ReadSetting("topmost") == "1") {
        win::SetWindowPos(skin.GetWindowHandle(), win::HWND_TOPMOST, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE);
    }
    if (const std::optional<win::POINT> stored = StoredWindowPosition();
        stored && FitsWorkArea(*stored)) {
        skin.SetWindowBounds(stored->x, stored->y);
        keptPosition = stored;
    } else {
        keptPosition = win::POINT{skin.GetWindowLeft(), skin.GetWindowTop()};
    }
    skin.SetOnWindowMoved(OnWindowMoved);
}
