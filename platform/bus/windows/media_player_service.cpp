// The player's remote control on Windows: the media keys. Windows has no session bus,
// and the desktop's own media controls (the System Media Transport Controls) are a
// WinRT interface this build cannot reach (docs/windows.md), so the keys come two ways:
// global hot keys for the four media keys while no other program holds them, and the
// application commands (WM_APPCOMMAND) that reach the program's windows when they have
// the focus, from keyboards that send those instead of keys. Nothing is announced:
// without the transport controls there is nobody to tell.

#include "platform/bus/media_player_service.h"

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/windows/app_commands.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace bus {
namespace {

// The hot keys' window: a message-only window of a class of its own, on the
// user-interface thread, whose messages the program's loop dispatches.
constexpr wchar_t kKeyWindowClass[] = L"VelmorandisMediaKeys";

enum class Action { PlayPause, Play, Pause, Stop, Next, Previous };

// Each key's hot key id is its place here plus one.
struct MediaKey {
    ::UINT virtualKey;
    Action action;
};
constexpr MediaKey kMediaKeys[] = {
    {VK_MEDIA_PLAY_PAUSE, Action::PlayPause},
    {VK_MEDIA_NEXT_TRACK, Action::Next},
    {VK_MEDIA_PREV_TRACK, Action::Previous},
    {VK_MEDIA_STOP, Action::Stop},
};

std::optional<Action> ActionOfCommand(unsigned command) {
    switch (command) {
        case APPCOMMAND_MEDIA_PLAY_PAUSE: return Action::PlayPause;
        case APPCOMMAND_MEDIA_PLAY: return Action::Play;
        case APPCOMMAND_MEDIA_PAUSE: return Action::Pause;
        case APPCOMMAND_MEDIA_STOP: return Action::Stop;
        case APPCOMMAND_MEDIA_NEXTTRACK: return Action::Next;
        case APPCOMMAND_MEDIA_PREVIOUSTRACK: return Action::Previous;
        default: return std::nullopt;
    }
}

// The player's controls, run for a key or a command. Heard by the hot keys' window
// through its user data and by the application commands' handler.
struct MediaKeys {
    MediaPlayerControls controls;

    MediaPlayerState State() const {
        return controls.state ? controls.state() : MediaPlayerState{};
    }

    // Runs the action's control as the bus's calls do: only when set, and a move to
    // another chapter only when the state allows it. True when the player has the
    // control, whether or not the state let it run: the command was the player's.
    bool Run(Action action) const {
        std::function<void()> control;
        bool allowed = true;
        switch (action) {
            case Action::PlayPause: control = controls.playPause; break;
            case Action::Play: control = controls.play; break;
            case Action::Pause: control = controls.pause; break;
            case Action::Stop: control = controls.stop; break;
            case Action::Next:
                control = controls.next;
                allowed = control && State().canGoNext;
                break;
            case Action::Previous:
                control = controls.previous;
                allowed = control && State().canGoPrevious;
                break;
        }
        if (!control) return false;
        // The copy runs: a control may withdraw the service that called it.
        if (allowed) control();
        return true;
    }
};

::LRESULT CALLBACK KeyWindowProcedure(::HWND window, ::UINT message, ::WPARAM w, ::LPARAM l) {
    if (message == WM_HOTKEY) {
        const auto* keys =
            reinterpret_cast<const MediaKeys*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        const ::WPARAM id = w;
        if (keys && id >= 1 && id <= std::size(kMediaKeys)) {
            keys->Run(kMediaKeys[id - 1].action);
            return 0;
        }
    }
    return ::DefWindowProcW(window, message, w, l);
}

::HWND CreateKeyWindow() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = KeyWindowProcedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kKeyWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    return ::CreateWindowExW(0, kKeyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

struct MediaPlayerService::Session {
    // Its address is the hot keys' window's user data and the handler's: it stays put.
    std::unique_ptr<MediaKeys> keys;
    ::HWND keyWindow = nullptr;
    // The hot key ids registered on keyWindow.
    std::vector<int> hotKeys;
    // The application commands' handler before this one's, given back at the end.
    win::AppCommandHandler previousHandler;
};

MediaPlayerService::MediaPlayerService() = default;

MediaPlayerService::~MediaPlayerService() {
    Withdraw();
}

bool MediaPlayerService::Publish(const MediaPlayerIdentity&, MediaPlayerControls controls) {
    Withdraw();
    auto fresh = std::make_unique<Session>();
    fresh->keys = std::make_unique<MediaKeys>(MediaKeys{std::move(controls)});
    fresh->keyWindow = CreateKeyWindow();
    if (!fresh->keyWindow) return false;
    const MediaKeys* keys = fresh->keys.get();
    ::SetWindowLongPtrW(fresh->keyWindow, GWLP_USERDATA, reinterpret_cast<::LONG_PTR>(keys));
    for (std::size_t i = 0; i < std::size(kMediaKeys); ++i) {
        const int id = static_cast<int>(i) + 1;
        // A key another program holds (a music player of the listener's) stays its own,
        // focused window or not; the rest serve this one.
        if (::RegisterHotKey(fresh->keyWindow, id, MOD_NOREPEAT, kMediaKeys[i].virtualKey))
            fresh->hotKeys.push_back(id);
    }
    fresh->previousHandler = win::SetAppCommandHandler([keys](unsigned command) {
        const std::optional<Action> action = ActionOfCommand(command);
        return action && keys->Run(*action);
    });
    session = std::move(fresh);
    return true;
}

bool MediaPlayerService::Published() const {
    return session != nullptr;
}

std::string MediaPlayerService::BusName() const {
    return {};
}

void MediaPlayerService::Refresh() {}

bool MediaPlayerService::Watching() const {
    return false;
}

void MediaPlayerService::AnnounceSeeked(std::int64_t) {}

void MediaPlayerService::Withdraw() {
    if (!session) return;
    win::SetAppCommandHandler(std::move(session->previousHandler));
    for (const int id : session->hotKeys) ::UnregisterHotKey(session->keyWindow, id);
    ::SetWindowLongPtrW(session->keyWindow, GWLP_USERDATA, 0);
    ::DestroyWindow(session->keyWindow);
    session.reset();
}

}  // namespace bus
