// The Windows edition's stand-ins for the session bus: the media keys (global hot keys
// and the application commands of the program's windows) drive the player's controls,
// and notifications show as a balloon of an icon in the notification area.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/bus/media_player_service.h"
#include "platform/bus/notifications.h"
#include "platform/win/window.h"
#include "platform/win/windows/window_state.h"
#include "user_interface_test.h"
#include "wait.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace {

using namespace std::chrono_literals;

// A UTF-8 literal as the bytes the callers pass.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The controls a media key can reach, each noting its name when called.
struct Recorder {
    std::vector<std::string> calls;
    bus::MediaPlayerState state;

    bus::MediaPlayerControls Controls() {
        bus::MediaPlayerControls controls;
        controls.state = [this] { return state; };
        const auto note = [this](const char* name) {
            return [this, name] { calls.push_back(name); };
        };
        controls.playPause = note("playPause");
        controls.play = note("play");
        controls.pause = note("pause");
        controls.stop = note("stop");
        controls.next = note("next");
        controls.previous = note("previous");
        return controls;
    }
};

// The application commands the system's default handling passes on to the shell (its
// hook, HSHELL_APPCOMMAND): those no handler of the program took.
std::vector<unsigned> commandsPassedOn;
::LRESULT CALLBACK ShellHook(int code, ::WPARAM w, ::LPARAM l) {
    if (code == HSHELL_APPCOMMAND) commandsPassedOn.push_back(GET_APPCOMMAND_LPARAM(l));
    return ::CallNextHookEx(nullptr, code, w, l);
}

// The media keys are the whole session's: CTest runs this program's tests as processes
// side by side, and each test that publishes holds the keys for its length.
constexpr wchar_t kMediaKeysTestLock[] = L"Local\\velmorandis-media-keys-test";
constexpr ::DWORD kLockWaitMs = 120000;

class MediaKeysTest : public support::UserInterfaceTest {
  protected:
    void SetUp() override {
        lock = ::CreateMutexW(nullptr, FALSE, kMediaKeysTestLock);
        ASSERT_NE(lock, nullptr);
        const ::DWORD waited = ::WaitForSingleObject(lock, kLockWaitMs);
        ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
        locked = true;
        hook = ::SetWindowsHookExW(WH_SHELL, ShellHook, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        commandsPassedOn.clear();
        window = win::CreateWindowEx(0, "focused", WS_POPUP, 0, 0, 10, 10);
        ASSERT_TRUE(win::IsWindow(window));
    }
    void TearDown() override {
        if (window) win::DestroyWindow(window);
        if (hook) ::UnhookWindowsHookEx(hook);
        if (locked) ::ReleaseMutex(lock);
        if (lock) ::CloseHandle(lock);
    }

    // Sent to the real window, as Win32 delivers a command to the focused window.
    ::LRESULT SendCommand(unsigned command) {
        const auto native = static_cast<::HWND>(win::detail::NativeOf(window));
        return ::SendMessageW(native, WM_APPCOMMAND, reinterpret_cast<::WPARAM>(native),
                              MAKELPARAM(0, command | FAPPCOMMAND_KEY));
    }

    ::HANDLE lock = nullptr;
    bool locked = false;
    ::HHOOK hook = nullptr;
    win::HWND window = nullptr;
};

// Each media command calls its control and is answered TRUE; a move the state does not
// allow calls nothing but is still the player's; other commands, and every command once
// the service is withdrawn, go on to the system.
TEST_F(MediaKeysTest, ApplicationCommandsCallTheirControlsAndPassOnTheRest) {
    Recorder player;
    player.state.canGoNext = false;
    player.state.canGoPrevious = true;
    bus::MediaPlayerService service;
    ASSERT_TRUE(service.Publish({}, player.Controls()));
    EXPECT_TRUE(service.Published());
    EXPECT_EQ(service.BusName(), "");

    struct Case {
        unsigned command;
        const char* called;  // nullptr: nothing
        bool handled;
    };
    const Case cases[] = {
        {APPCOMMAND_MEDIA_PLAY_PAUSE, "playPause", true},
        {APPCOMMAND_MEDIA_PLAY, "play", true},
        {APPCOMMAND_MEDIA_PAUSE, "pause", true},
        {APPCOMMAND_MEDIA_STOP, "stop", true},
        {APPCOMMAND_MEDIA_PREVIOUSTRACK, "previous", true},
        {APPCOMMAND_MEDIA_NEXTTRACK, nullptr, true},  // canGoNext is false
        {APPCOMMAND_VOLUME_UP, nullptr, false},
        {APPCOMMAND_BROWSER_BACKWARD, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        player.calls.clear();
        commandsPassedOn.clear();
        const ::LRESULT result = SendCommand(c.command);
        EXPECT_EQ(player.calls,
                  c.called ? std::vector<std::string>{c.called} : std::vector<std::string>{});
        EXPECT_EQ(result != 0, c.handled);
        EXPECT_EQ(commandsPassedOn,
                  c.handled ? std::vector<unsigned>{} : std::vector<unsigned>{c.command});
    }

    // From a control of the window (the search window's keyword box has the focus): the
    // control's default handling passes it up to the window (and answers 0 itself).
    const auto native = static_cast<::HWND>(win::detail::NativeOf(window));
    const ::HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                          native, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    player.calls.clear();
    ::SendMessageW(edit, WM_APPCOMMAND, reinterpret_cast<::WPARAM>(edit),
                   MAKELPARAM(0, APPCOMMAND_MEDIA_STOP));
    EXPECT_EQ(player.calls, std::vector<std::string>{"stop"});
    ::DestroyWindow(edit);

    service.Withdraw();
    player.calls.clear();
    commandsPassedOn.clear();
    SendCommand(APPCOMMAND_MEDIA_PLAY_PAUSE);
    EXPECT_TRUE(player.calls.empty());
    EXPECT_EQ(commandsPassedOn, std::vector<unsigned>{APPCOMMAND_MEDIA_PLAY_PAUSE});
}

// A window of the test's own, to hold hot keys as another program would.
class OtherProgram {
  public:
    OtherProgram() {
        window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    }
    ~OtherProgram() {
        for (int id = 1; id <= 4; ++id) ::UnregisterHotKey(window, id);
        ::DestroyWindow(window);
    }
    // Whether the key could be taken now (it is then held until Release).
    bool Take(::UINT key) { return ::RegisterHotKey(window, static_cast<int>(key & 0xFF), 0, key); }
    bool Release(::UINT key) { return ::UnregisterHotKey(window, static_cast<int>(key & 0xFF)); }

  private:
    ::HWND window = nullptr;
};

constexpr ::UINT kMediaKeys[] = {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_NEXT_TRACK, VK_MEDIA_PREV_TRACK,
                                 VK_MEDIA_STOP};

// A media key pressed (injected input, as a keyboard's would come) while the program
// holds its hot key: the control runs whichever window has the focus.
void PressKey(::UINT key) {
    ::INPUT input[2] = {};
    for (::INPUT& event : input) {
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = static_cast<::WORD>(key);
        event.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(::INPUT));
}

// Publishing takes the four media keys as hot keys; a press calls its control; a move
// the state does not allow calls nothing; withdrawing gives every key back.
TEST_F(MediaKeysTest, HotKeysCallTheirControlsAndAreGivenBackOnWithdraw) {
    Recorder player;
    player.state.canGoNext = true;
    player.state.canGoPrevious = false;
    OtherProgram other;
    {
        bus::MediaPlayerService service;
        ASSERT_TRUE(service.Publish({}, player.Controls()));
        for (const ::UINT key : kMediaKeys) EXPECT_FALSE(other.Take(key)) << key;

        PressKey(VK_MEDIA_PLAY_PAUSE);
        PressKey(VK_MEDIA_PREV_TRACK);  // not allowed
        PressKey(VK_MEDIA_NEXT_TRACK);
        PressKey(VK_MEDIA_STOP);
        EXPECT_TRUE(support::WaitFor([&] { return player.calls.size() >= 3; }, 20s));
        EXPECT_EQ(player.calls, (std::vector<std::string>{"playPause", "next", "stop"}));

        service.Withdraw();
        EXPECT_FALSE(service.Published());
        for (const ::UINT key : kMediaKeys) {
            EXPECT_TRUE(other.Take(key)) << key;
            other.Release(key);
        }
        // Published again, then ended with its object: the destructor gives them back too.
        ASSERT_TRUE(service.Publish({}, player.Controls()));
        EXPECT_FALSE(other.Take(VK_MEDIA_PLAY_PAUSE));
    }
    for (const ::UINT key : kMediaKeys) EXPECT_TRUE(other.Take(key)) << key;
}

// A key another program holds stays its own; the player serves the others.
TEST_F(MediaKeysTest, AKeyHeldElsewhereIsLeftAndTheRestServe) {
    Recorder player;
    OtherProgram other;
    ASSERT_TRUE(other.Take(VK_MEDIA_STOP));
    bus::MediaPlayerService service;
    ASSERT_TRUE(service.Publish({}, player.Controls()));
    EXPECT_TRUE(service.Published());
    EXPECT_FALSE(other.Take(VK_MEDIA_PLAY_PAUSE));

    PressKey(VK_MEDIA_STOP);  // the other program's
    PressKey(VK_MEDIA_PLAY_PAUSE);
    EXPECT_TRUE(support::WaitFor([&] { return !player.calls.empty(); }, 20s));
    EXPECT_EQ(player.calls, std::vector<std::string>{"playPause"});

    service.Withdraw();
    // Still the other program's after the player let go of its own.
    EXPECT_TRUE(other.Release(VK_MEDIA_STOP));
}

// The notification area's icon of the program; true while it is there.
bool TrayIconShown() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = ::FindWindowW(L"VelmorandisNotifications", nullptr);
    data.uID = 1;
    data.uFlags = 0;
    return data.hWnd && ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

// The texts of the balloons on the screen: Wine shows one as a tooltip window of its
// shell's process (the one with the taskbar's window), whose text can be read across
// processes. Other programs' tooltips (tests running beside this one) are not looked at.
std::vector<std::wstring> BalloonTexts() {
    struct Search {
        ::DWORD shell = 0;
        std::vector<std::wstring> texts;
    } search;
    const ::HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) return {};
    ::GetWindowThreadProcessId(taskbar, &search.shell);
    ::EnumWindows(
        [](::HWND window, ::LPARAM context) -> ::BOOL {
            auto& search = *reinterpret_cast<Search*>(context);
            ::DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            wchar_t className[64] = {};
            ::GetClassNameW(window, className, 64);
            if (process != search.shell || std::wstring_view(className) != L"tooltips_class32" ||
                !::IsWindowVisible(window))
                return TRUE;
            wchar_t text[1024] = {};
            ::DWORD_PTR copied = 0;
            ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<::LPARAM>(text),
                                  SMTO_ABORTIFHUNG, 2000, &copied);
            if (text[0]) search.texts.emplace_back(text);
            return TRUE;
        },
        reinterpret_cast<::LPARAM>(&search));
    return search.texts;
}

std::string Utf8(const std::wstring& wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, nullptr, nullptr);
    return text;
}

using NotificationsTest = support::UserInterfaceTest;

// A notification shows as the balloon of the program's icon, its UTF-8 text in full
// when short; a long text (a hostile megabyte among them) is cut to what the balloon
// holds, never inside a character; the icon goes when the balloon's time is up.
TEST_F(NotificationsTest, BalloonShowsTheTextCutToItsBoundAndTheIconGoesAfterItsTime) {
    std::string chinese;
    for (int i = 0; i < 300; ++i) chinese += Utf8(u8"中");
    struct Case {
        std::string body;
        std::wstring shown;
    };
    const Case cases[] = {
        {Utf8(u8"新增 3 集"), L"新增 3 集"},
        {chinese, std::wstring(255, L'中')},
        // The balloon holds 255 units: the pair that would end at 256 is left out whole.
        {std::string(254, 'a') + Utf8(u8"😀"), std::wstring(254, L'a')},
        {std::string(1 << 20, 'a'), std::wstring(255, L'a')},
        {"ok \xFF\xFE end", L"ok \uFFFD\uFFFD end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 20));
        ASSERT_EQ(bus::Notify("Velmorandis", Utf8(u8"《书名》"), c.body), bus::NotifyOutcome::Sent);
        EXPECT_TRUE(TrayIconShown());
        std::vector<std::wstring> shown;
        const bool seen = support::WaitFor(
            [&] {
                shown = BalloonTexts();
                return std::find(shown.begin(), shown.end(), c.shown) != shown.end();
            },
            20s);
        EXPECT_TRUE(seen);
        for (const std::wstring& text : seen ? std::vector<std::wstring>{} : shown)
            ADD_FAILURE() << "shown instead: " << Utf8(text).substr(0, 80) << " (" << text.size()
                          << " units)";
    }
    // Its time runs from the last balloon.
    EXPECT_TRUE(
        support::WaitFor([] { return !TrayIconShown(); },
                         std::chrono::milliseconds(bus::kNotificationTimeoutMs) + 20s));
}

}  // namespace
