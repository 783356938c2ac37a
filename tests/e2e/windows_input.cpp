// Drives a program under Wine the way a user would, for the program's end-to-end test
// (program_windows_test.py) and the pictures scripts/screenshots-windows takes: keys,
// typed text and mouse clicks through SendInput, which Wine hands to the X server like
// real input. Each argument is one step:
//   wait:<caption>      waits (10 s at most) until a visible top-level window has the
//                       caption (any, when empty; "*layered": a layered window)
//   front:<caption>     brings that window to the front
//   key:<vk>            presses and releases a virtual key (decimal)
//   text:<text>         types the text as Unicode characters
//   click:<x>,<y>       left click at a screen position; rclick: right, dclick: double
//   click:#<id>,<x>,<y> the same inside the control of that id (of any top-level
//                       window), <x>,<y> from its top-left corner
//   click:@<x>,<y>      the same from the top-left corner of the window the last wait:
//                       step found
//   sleep:<ms>          waits
//   list                names the visible top-level windows and where they are
// Exits 1 at the first step that fails. Needs mingw-w64 alone (-municode -static).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct CaptionSearch {
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    // An empty caption asked for: any visible window; "*layered": a layered one (a
    // skinned window such as the player, whose caption the program sets).
    const bool layered = GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED;
    const bool wanted = search->caption->empty() || *search->caption == text ||
                        (*search->caption == L"*layered" && layered);
    if (IsWindowVisible(window) && wanted) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The first visible top-level window with the caption (a program keeps hidden ones too).
HWND FindCaption(const std::wstring& caption) {
    CaptionSearch search{&caption, nullptr};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waited = nullptr;

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindControl(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (HWND control = GetDlgItem(window, search->id); control && IsWindowVisible(control)) {
        search->found = control;
        return FALSE;
    }
    return TRUE;
}

// A point given as "<x>,<y>" on the screen or "#<id>,<x>,<y>" inside a control.
bool Point(const std::wstring& value, int& x, int& y) {
    int id = 0;
    if (std::swscanf(value.c_str(), L"#%d,%d,%d", &id, &x, &y) == 3) {
        ControlSearch search{id, nullptr};
        EnumWindows(FindControl, reinterpret_cast<LPARAM>(&search));
        if (!search.found) return false;
        POINT corner{0, 0};
        ClientToScreen(search.found, &corner);
        x += corner.x;
        y += corner.y;
        return true;
    }
    if (std::swscanf(value.c_str(), L"@%d,%d", &x, &y) == 2) {
        RECT box{};
        if (!waited || !GetWindowRect(waited, &box)) return false;
        x += box.left;
        y += box.top;
        return true;
    }
    return std::swscanf(value.c_str(), L"%d,%d", &x, &y) == 2;
}

void Send(INPUT* inputs, UINT count) { SendInput(count, inputs, sizeof(INPUT)); }

void Key(WORD vk) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = vk;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    Send(inputs, 2);
}

void Text(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wScan = inputs[1].ki.wScan = static_cast<WORD>(c);
        inputs[0].ki.dwFlags = KEYEVENTF_UNICODE;
        inputs[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        Send(inputs, 2);
        Sleep(20);
    }
}

void Click(int x, int y, DWORD down, DWORD up, int times) {
    // A real move first: a skin's buttons light on the hover the press then finds.
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>(x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    move.mi.dy = static_cast<LONG>(y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(&move, 1);
    Sleep(150);
    for (int i = 0; i < times; ++i) {
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = down;
        inputs[1].mi.dwFlags = up;
        Send(inputs, 2);
        Sleep(30);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring step = argv[i];
        const std::size_t colon = step.find(L':');
        const std::wstring verb = step.substr(0, colon);
        const std::wstring value = colon == std::wstring::npos ? L"" : step.substr(colon + 1);
        int x = 0, y = 0;
        if (verb == L"wait") {
            const DWORD deadline = GetTickCount() + 10000;
            while (!FindCaption(value) && GetTickCount() < deadline) Sleep(100);
            waited = FindCaption(value);
            if (!waited) {
                std::fwprintf(stderr, L"windows-input: no window \"%ls\"\n", value.c_str());
                return 1;
            }
            RECT box{};
            GetWindowRect(waited, &box);
            std::fwprintf(stderr, L"windows-input: \"%ls\" at %ld,%ld to %ld,%ld\n", value.c_str(),
                          box.left, box.top, box.right, box.bottom);
        } else if (verb == L"list") {
            EnumWindows([](HWND window, LPARAM) -> BOOL {
                wchar_t text[256] = {};
                GetWindowTextW(window, text, 256);
                RECT box{};
                GetWindowRect(window, &box);
                if (IsWindowVisible(window))
                    std::fwprintf(stderr, L"\"%ls\" %ld,%ld to %ld,%ld\n", text, box.left, box.top,
                                  box.right, box.bottom);
                return TRUE;
            }, 0);
        } else if (verb == L"front") {
            const HWND window = FindCaption(value);
            if (!window) return 1;
            SetForegroundWindow(window);
        } else if (verb == L"key") {
            Key(static_cast<WORD>(std::wcstol(value.c_str(), nullptr, 10)));
        } else if (verb == L"text") {
            Text(value);
        } else if ((verb == L"click" || verb == L"rclick" || verb == L"dclick") &&
                   Point(value, x, y)) {
            if (verb == L"rclick")
                Click(x, y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1);
            else
                Click(x, y, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, verb == L"dclick" ? 2 : 1);
        } else if (verb == L"sleep") {
            Sleep(static_cast<DWORD>(std::wcstol(value.c_str(), nullptr, 10)));
        } else {
            std::fwprintf(stderr, L"windows-input: what is \"%ls\"?\n", step.c_str());
            return 1;
        }
        Sleep(100);
    }
    return 0;
}
