// What the Windows tests of the controls, dialogs and menus ask Win32 directly: the
// native child windows behind our handles (found by their window's caption and their
// id), what they show, and input sent to them as the system would.

#include <string>
#include <vector>

#include "platform/text/code_page.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace support {
namespace {

std::string Program(const std::wstring& wide) {
    return text::WideToAnsi(std::u16string(wide.begin(), wide.end()));
}

::HWND Native(void* native) { return static_cast<::HWND>(native); }

}  // namespace

void* NativeWindow(const std::string& caption) {
    const std::u16string wide = text::AnsiToWide(caption);
    return ::FindWindowW(L"Velmorandis.Window", std::wstring(wide.begin(), wide.end()).c_str());
}

void* NativeChild(const std::string& caption, int id) {
    ::HWND window = Native(NativeWindow(caption));
    return window ? ::GetDlgItem(window, id) : nullptr;
}

std::string NativeText(void* native) {
    wchar_t buffer[512] = {};
    ::GetWindowTextW(Native(native), buffer, 512);
    return Program(buffer);
}

std::string NativeClass(void* native) {
    wchar_t buffer[64] = {};
    ::GetClassNameW(Native(native), buffer, 64);
    return Program(buffer);
}

std::string NativeHeader(void* list, int column) {
    wchar_t buffer[256] = {};
    ::LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = buffer;
    info.cchTextMax = 256;
    if (!::SendMessageW(Native(list), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info)))
        return "(none)";
    return Program(buffer);
}

std::string NativeCell(void* list, int row, int column) {
    wchar_t buffer[256] = {};
    ::LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    ::SendMessageW(Native(list), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return Program(buffer);
}

int NativeCellImage(void* list, int row, int column) {
    ::LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    ::SendMessageW(Native(list), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

unsigned long NativeTextColor(void* list) {
    return static_cast<unsigned long>(::SendMessageW(Native(list), LVM_GETTEXTCOLOR, 0, 0));
}

bool NativeIsDefaultButton(void* button) {
    return (::GetWindowLongW(Native(button), GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
}

bool NativeHasFocus(void* native) { return ::GetFocus() == Native(native); }

// Characters typed, as the keyboard's WM_CHAR would bring them.
void NativeType(void* native, const std::string& ascii) {
    for (char c : ascii) ::SendMessageW(Native(native), WM_CHAR, static_cast<WPARAM>(c), 1);
}

void NativeKey(void* native, unsigned key) {
    ::SendMessageW(Native(native), WM_KEYDOWN, key, 1);
    ::SendMessageW(Native(native), WM_KEYUP, key, 0xC0000001);
}

void NativeDoubleClick(void* native, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    ::SendMessageW(Native(native), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(Native(native), WM_LBUTTONUP, 0, at);
    ::SendMessageW(Native(native), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(Native(native), WM_LBUTTONUP, 0, at);
}

void NativeResize(void* window, int dx, int dy) {
    ::RECT rect;
    ::GetWindowRect(Native(window), &rect);
    ::SetWindowPos(Native(window), nullptr, 0, 0, rect.right - rect.left + dx,
                   rect.bottom - rect.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The popup menu showing on the screen: each item's text, or "-" for a separator,
// followed by "[x]" when checked and "[grey]" when greyed; "[>]" opens a submenu.
std::vector<std::string> NativeShownMenu() {
    std::vector<std::string> items;
    ::HWND shown = ::FindWindowW(L"#32768", nullptr);
    if (!shown) return items;
    ::HMENU menu = reinterpret_cast<::HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
        const UINT state = ::GetMenuState(menu, i, MF_BYPOSITION);
        wchar_t buffer[256] = {};
        ::GetMenuStringW(menu, i, buffer, 256, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            // Win32 reports a separator greyed as well.
            items.push_back("-");
            continue;
        }
        std::string item = Program(buffer);
        if (state & MF_CHECKED) item += "[x]";
        if (state & MF_GRAYED) item += "[grey]";
        if (::GetSubMenu(menu, i)) item += "[>]";
        items.push_back(item);
    }
    return items;
}

// Keys to the menu showing, as the keyboard would bring them to its loop.
bool NativeMenuKey(unsigned key) {
    ::HWND shown = ::FindWindowW(L"#32768", nullptr);
    if (!shown) return false;
    return ::PostMessageW(shown, WM_KEYDOWN, key, 1) != 0;
}

}  // namespace support
