#include "shown_menu.h"

#include "platform/bridge/windows_api.h"

namespace shown_menu {

std::optional<win::POINT> Place() {
    // The system's class of popup menu windows.
    const ::HWND menu = ::FindWindowW(L"#32768", nullptr);
    ::RECT rect{};
    if (!menu || !::IsWindowVisible(menu) || !::GetWindowRect(menu, &rect)) return std::nullopt;
    return win::POINT{rect.left, rect.top};
}

}  // namespace shown_menu
