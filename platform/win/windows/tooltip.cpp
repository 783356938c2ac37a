// The platform's tooltip: one tracking tooltip of the common controls, moved to the
// point asked for and shown for its owner.

#include "platform/win/tooltip.h"

#include "platform/win/windows/native_text.h"
#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {
namespace {

// The one tooltip window, made on first use, and the text it shows. User-interface
// thread.
::HWND tooltip = nullptr;
std::wstring shownText;
std::string shownAnsi;

::TTTOOLINFOW ToolInfo() {
    ::TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.uId = 1;
    tool.lpszText = shownText.data();
    return tool;
}

::HWND Tooltip() {
    if (tooltip && ::IsWindow(tooltip)) return tooltip;
    ::INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    tooltip = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!tooltip) return nullptr;
    ::TTTOOLINFOW tool = ToolInfo();
    ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Long texts wrap rather than run off the screen.
    ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
    return tooltip;
}

}  // namespace

void ShowToolTip(HWND owner, int x, int y, const std::string& text) {
    if (!IsWindow(owner) || text.empty()) {
        HideToolTip();
        return;
    }
    const ::HWND window = Tooltip();
    if (!window) return;
    shownText = NativeText(text);
    shownAnsi = text;
    ::TTTOOLINFOW tool = ToolInfo();
    ::SendMessageW(window, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(window, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
    ::SendMessageW(window, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void HideToolTip() {
    shownAnsi.clear();
    if (!tooltip) return;
    ::TTTOOLINFOW tool = ToolInfo();
    ::SendMessageW(tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

std::string ShownToolTip() {
    if (!tooltip || !::IsWindowVisible(tooltip)) return {};
    return shownAnsi;
}

}  // namespace win
