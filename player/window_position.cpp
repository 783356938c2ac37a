/*
 * Keeps the player window's place and stacking between runs. PlaceWindowFromSettings restores both
 * from the settings and registers OnWindowMoved, which restarts a one-shot rest timer on each
 * move. When that timer fires, WritePositionAtRest writes "left" and "top" unless they equal the
 * session's kept position.
 */
#include "player/window_position.h"

#include <charconv>
#include <string>

#include "platform/win/input.h"
#include "platform/win/timers.h"
#include "player/player_face.h"
#include "skin/skin_engine.h"
#include "state/settings.h"

namespace {

// The player window's timer that writes the position once the window is at rest.
constexpr win::UINT_PTR restTimerId = 0x5107;

std::optional<std::int32_t> WholeNumber(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text, so "12px", "+5", an empty text or a number beyond 32
    // bits gives nothing.
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

void WritePositionAtRest(PlayerSession& session, win::HWND window, win::UINT, win::UINT_PTR id,
                         win::DWORD) {
    // The timer is killed first so that each rest writes once; the next move sets it again.
    win::KillTimer(window, id);
    const win::POINT now{session.skin.GetWindowLeft(), session.skin.GetWindowTop()};
    if (session.keptPosition && session.keptPosition->x == now.x &&
        session.keptPosition->y == now.y)
        return;
    session.keptPosition = now;
    WriteSetting("left", std::to_string(now.x));
    WriteSetting("top", std::to_string(now.y));
}

// The handler holds the session by reference, so the session must outlive the window's timers.
std::int32_t OnWindowMoved(PlayerSession& session) {
    // Every move starts the wait again.
    win::SetTimer(
        session.skin.GetWindowHandle(), restTimerId, windowRestDelay,
        [&session](win::HWND window, win::UINT message, win::UINT_PTR id, win::DWORD time) {
            WritePositionAtRest(session, window, message, id, time);
        });
    return 0;
}

}  // namespace

void StartWindowMove(PlayerSession& session) {
    const win::HWND window = session.skin.GetWindowHandle();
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

// With a work area at 0, 0 of 1920 x 1040, the place 1500, 900 fails: 1500 + 420 = 1920 fits, but
// 900 + 160 = 1060 passes 1040.
bool FitsWorkArea(const win::POINT& place) {
    return place.x >= workArea.x && place.y >= workArea.y &&
           place.x + playerWindowWidth <= workArea.x + workArea.width &&
           place.y + playerWindowHeight <= workArea.y + workArea.height;
}

void SetAlwaysOnTop(PlayerSession& session, bool onTop) {
    win::SetWindowPos(session.skin.GetWindowHandle(),
                      onTop ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE);
    WriteSetting("topmost", onTop ? "1" : "0");
}

bool AlwaysOnTop(PlayerSession& session) {
    return (win::GetWindowLong(session.skin.GetWindowHandle(), win::GWL_EXSTYLE) &
            win::WS_EX_TOPMOST) != 0;
}

void PlaceWindowFromSettings(PlayerSession& session) {
    session.keptPosition.reset();
    // Only "1" sets topmost here; any other value leaves the window's stacking as it is.
    if (ReadSetting("topmost") == "1") {
        win::SetWindowPos(session.skin.GetWindowHandle(), win::HWND_TOPMOST, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE);
    }
    if (const std::optional<win::POINT> stored = StoredWindowPosition();
        stored && FitsWorkArea(*stored)) {
        session.skin.SetWindowBounds(stored->x, stored->y);
        session.keptPosition = stored;
    } else {
        // When the stored place is missing or does not fit, the current place is kept instead, so
        // a rest timer that fires without a real move writes nothing.
        session.keptPosition =
            win::POINT{session.skin.GetWindowLeft(), session.skin.GetWindowTop()};
    }
    session.skin.SetOnWindowMoved(SessionHandler(session, OnWindowMoved));
}
