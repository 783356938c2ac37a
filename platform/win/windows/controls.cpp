// Child controls over comctl32 and user32: a list view in report mode with full-row
// selection and pictures in every cell, edit boxes, buttons and static text. Each is a
// Win32 child window, subclassed so that its keys reach the parent's procedure chain
// (NM_KEYDOWN) before the control acts on them.

#include "platform/win/controls.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/win/dialogs.h"
#include "platform/win/windows/control_state.h"
#include "platform/win/windows/native_text.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"
// The list view's and controls' helper macros of commctrl.h share the platform's names.
#undef ImageList_AddIcon
#undef ListView_InsertColumn
#undef ListView_SetColumnWidth
#undef ListView_GetColumnWidth
#undef ListView_InsertItem
#undef ListView_SetItem
#undef ListView_GetItem
#undef ListView_SetItemText
#undef ListView_GetItemText
#undef ListView_GetItemCount
#undef ListView_DeleteAllItems
#undef ListView_GetNextItem
#undef ListView_SetItemState
#undef ListView_EnsureVisible
#undef ListView_SetImageList
#undef ListView_SetTextColor
#undef SetWindowRedraw
#undef Button_SetStyle
#undef Button_Click
#undef Edit_LimitText
#undef LVCOLUMN
#undef LVITEM

namespace win {

// The program's HICON points at one of these; the live set is checked before the pointer is
// followed, so DestroyIcon and ImageList_AddIcon refuse a pointer that CreateIconFromResourceEx
// did not make or that was already destroyed.
struct IconRecord {
    ::HICON native;
};

// The program's HIMAGELIST points at one of these. It is accepted only while in liveImageLists,
// and ImageList_Destroy detaches it from each list view before freeing it.
struct ImageListRecord {
    ::HIMAGELIST native;
};

namespace {

// The longest text read back from a cell, in UTF-16 units: a cell shows one line.
constexpr int kMaxCellText = 8192;

// One entry per live control, kept in `controls` under its own handle from CreateControl until
// WM_NCDESTROY.
struct ControlState {
    HWND handle = nullptr;
    ::HWND native = nullptr;
    // Our handle of the parent, not the Win32 one: NM_KEYDOWN, NM_DBLCLK, NM_RCLICK, WM_COMMAND
    // and forwarded keys are sent to it, so they reach the parent's procedure chain.
    HWND parent = nullptr;
    int id = 0;
    // Set when the class is WC_LISTVIEWW. FindList accepts only these, so list view calls on a
    // button or edit box return their failure values.
    bool listView = false;
    // Null when no image list is set, or after that list is destroyed. PictureIndex checks it
    // against liveImageLists before use.
    HIMAGELIST images = nullptr;
    // The column that takes the width the others leave (LVSCW_AUTOSIZE_USEHEADER).
    int stretchColumn = -1;
};

// By our handle. Changed on the user-interface thread only, under controlsLock, which
// NativeOfControl takes as PostMessage may call it from any thread.
std::mutex controlsLock;
std::map<HWND, ControlState> controls;
// Starts at 1 and grows by 2 before each new control, so the handles are 3, 5, 7 and so on: always
// odd, never reused.
std::uintptr_t lastControlHandle = 1;

// Membership here is the only test that an icon pointer is still valid; the record is deleted as
// it leaves the set.
std::set<const IconRecord*> liveIcons;
std::set<const ImageListRecord*> liveImageLists;

// A lookup by our handle that takes no lock: readers run on the user-interface thread, the only
// thread that changes the map. Null for unknown or destroyed controls.
ControlState* Find(HWND control) {
    auto it = controls.find(control);
    return it == controls.end() ? nullptr : &it->second;
}

ControlState* FindList(HWND list) {
    ControlState* state = Find(list);
    return state && state->listView ? state : nullptr;
}

// A linear scan by Win32 window, for messages from Win32 that name the control by its native
// handle. Null for windows that are not our controls.
ControlState* FindNativeControl(::HWND native) {
    for (auto& [handle, state] : controls)
        if (state.native == native) return &state;
    return nullptr;
}

LRESULT Send(const ControlState& state, ::UINT message, ::WPARAM w = 0, ::LPARAM l = 0) {
    return ::SendMessageW(state.native, message, w, l);
}

// The column count is the item count of the list's header control; 0 when the list has no header.
int ColumnCount(const ControlState& state) {
    const ::HWND header = reinterpret_cast<::HWND>(Send(state, LVM_GETHEADER));
    return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Win32 stretches no column but the last one's header; the stretched column is sized
// again whenever the list's width changes.
void Stretch(const ControlState& state) {
    // Nothing to do when no column is marked. A mark past the last column is also skipped, so a
    // stale index is never sent to Win32.
    if (state.stretchColumn < 0 || state.stretchColumn >= ColumnCount(state)) return;
    ::RECT client;
    ::GetClientRect(state.native, &client);
    // Example: client width 500 with the other columns at 120 and 80 gives the stretched column
    // 300. If the others already exceed the width, it gets 0.
    int others = 0;
    for (int column = 0; column < ColumnCount(state); ++column)
        if (column != state.stretchColumn)
            others += static_cast<int>(Send(state, LVM_GETCOLUMNWIDTH, column));
    Send(state, LVM_SETCOLUMNWIDTH, state.stretchColumn,
         MAKELPARAM(std::max(0, static_cast<int>(client.right) - others), 0));
}

LRESULT CALLBACK ControlProc(::HWND native, ::UINT message, ::WPARAM w, ::LPARAM l,
                             ::UINT_PTR, ::DWORD_PTR) {
    // Messages for a window that is not, or no longer, in the map go straight to the default
    // chain.
    ControlState* state = FindNativeControl(native);
    if (!state) return ::DefSubclassProc(native, message, w, l);
    switch (message) {
        // List views and edit boxes offer each key to the parent as NM_KEYDOWN, with our handle
        // and id, before the control sees it. A nonzero reply swallows the key.
        case WM_KEYDOWN: {
            // Thirty-two units hold the class names compared here; a longer name is cut short and
            // simply does not match.
            wchar_t className[32] = {};
            ::GetClassNameW(native, className, 32);
            if (state->listView || std::wstring_view(className) == WC_EDITW) {
                NMKEY key;
                key.hdr = {state->handle, static_cast<UINT_PTR>(state->id), NM_KEYDOWN};
                key.nVKey = static_cast<UINT>(w);
                // The key's flags are the high word of lParam; the repeat count in the low word is
                // dropped.
                key.uFlags = HIWORD(l);
                // Copied first: the parent may destroy the control while handling the key, which
                // erases the entry `state` points into.
                const HWND control = state->handle;
                if (SendMessage(state->parent, WM_NOTIFY, key.hdr.idFrom,
                                reinterpret_cast<LPARAM>(&key.hdr)) != 0)
                    return 0;
                if (!Find(control)) return 0;  // gone while the parent handled the key
            }
            // Without a dialog manager in the loop: Tab moves among the controls, and
            // Enter and Escape, which a one-line box has no use for, go to the window.
            if (w == VK_TAB) {
                // GetKeyState is negative while the key is down, so Shift+Tab moves backwards.
                const bool back = ::GetKeyState(VK_SHIFT) < 0;
                // Only WS_TABSTOP children of the Win32 parent are candidates. When there is none,
                // focus stays where it is, and Tab is consumed either way.
                if (::HWND next = ::GetNextDlgTabItem(::GetParent(native), native, back))
                    ::SetFocus(next);
                return 0;
            }
            // Buttons and edit boxes hand Enter and Escape to the parent window. Buttons get no
            // NM_KEYDOWN first, as only list views and edit boxes do.
            if (!state->listView && (w == VK_RETURN || w == VK_ESCAPE)) {
                SendMessage(state->parent, WM_KEYDOWN, w, l);
                return 0;
            }
            break;
        }
        case WM_CHAR:
            // Their characters, had they come, would only beep.
            if (!state->listView && (w == L'\t' || w == L'\r' || w == 0x1B)) return 0;
            break;
        // The default handling runs first so the list already has its new client width when
        // Stretch reads it.
        case WM_SIZE: {
            const LRESULT result = ::DefSubclassProc(native, message, w, l);
            Stretch(*state);
            return result;
        }
        // The last message a window gets. The entry is erased under the lock so that
        // NativeOfControl on another thread never returns a dead window; from here on every
        // function treats the handle as unknown.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(native, ControlProc, 0);
            {
                std::lock_guard guard(controlsLock);
                controls.erase(state->handle);
            }
            return ::DefSubclassProc(native, message, w, l);
        default:
            break;
    }
    return ::DefSubclassProc(native, message, w, l);
}

void InitControls() {
    // A function-local static runs the registration once per process, even across threads. Its
    // result is ignored: a missing class makes CreateWindowExW fail, and CreateControl returns
    // null.
    static const bool done = [] {
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        return ::InitCommonControlsEx(&init) != 0;
    }();
    (void)done;
}

// The picture of a cell: an index into the list's images, I_IMAGENONE otherwise.
int PictureIndex(const ControlState& state, int index) {
    // Negative indexes, no list, a destroyed list or an index past the count all give no picture.
    // Example: with 3 images, index 3 gives I_IMAGENONE.
    if (index < 0 || !state.images || !liveImageLists.contains(state.images) ||
        index >= ::ImageList_GetImageCount(state.images->native))
        return I_IMAGENONE;
    return index;
}

}  // namespace

namespace detail {

// The id goes in the HMENU slot, which for a child window is its control id. Our handle is given
// out only after CreateWindowExW succeeds, so a failed creation uses no handle. The subclass is
// attached after the entry exists, so ControlProc always finds it.
HWND CreateControl(HWND parent, const wchar_t* windowClass, DWORD style, DWORD exStyle, int id,
                   const std::string& text, int x, int y, int width, int height) {
    ::HWND nativeParent = static_cast<::HWND>(NativeOf(parent));
    if (!nativeParent) return nullptr;
    InitControls();
    ::HWND native = ::CreateWindowExW(
        exStyle, windowClass, NativeText(text).c_str(), style | WS_CHILD, x, y, width, height,
        nativeParent, reinterpret_cast<::HMENU>(static_cast<std::intptr_t>(id)),
        ::GetModuleHandleW(nullptr), nullptr);
    if (!native) return nullptr;
    ::SendMessageW(native, WM_SETFONT,
                   reinterpret_cast<::WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    lastControlHandle += 2;
    auto* handle = reinterpret_cast<HWND>(lastControlHandle);
    {
        std::lock_guard guard(controlsLock);
        controls[handle] = ControlState{.handle = handle,
                                        .native = native,
                                        .parent = parent,
                                        .id = id,
                                        .listView = std::wstring_view(windowClass) == WC_LISTVIEWW};
    }
    ::SetWindowSubclass(native, ControlProc, 0, 0);
    return handle;
}

// Locked, unlike the other lookups, because it may be called from any thread.
void* NativeOfControl(HWND control) {
    std::lock_guard guard(controlsLock);
    ControlState* state = Find(control);
    return state ? state->native : nullptr;
}

// With duplicate ids under one parent, only one match is returned: the first in the map's order.
HWND FindControl(HWND parent, int id) {
    for (const auto& [handle, state] : controls)
        if (state.parent == parent && state.id == id) return handle;
    return nullptr;
}

// 0 for an unknown handle, which cannot be told apart from a real id of 0.
int ControlId(HWND control) {
    ControlState* state = Find(control);
    return state ? state->id : 0;
}

// WM_COMMAND keeps its wParam (id and notification code) and swaps the Win32 control in lParam for
// our handle. For WM_NOTIFY, only NM_DBLCLK and NM_RCLICK are passed on, in a fresh NMHDR. Other
// notifications from our controls are consumed with result 0, and messages from other windows
// return false for the caller to handle.
bool ControlMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        ControlState* state = FindNativeControl(reinterpret_cast<::HWND>(lParam));
        if (!state) return false;
        *result = SendMessage(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(state->handle));
        return true;
    }
    // A null lParam is refused before it is read as an NMHDR.
    if (message != WM_NOTIFY || lParam == 0) return false;
    const auto& header = *reinterpret_cast<const ::NMHDR*>(lParam);
    ControlState* state = FindNativeControl(header.hwndFrom);
    if (!state) return false;
    *result = 0;
    // Keys came as NM_KEYDOWN from the control's subclass, before the control acted.
    if (header.code == NM_DBLCLK || header.code == NM_RCLICK) {
        NMHDR ours{state->handle, static_cast<UINT_PTR>(state->id), header.code};
        *result = SendMessage(parent, WM_NOTIFY, ours.idFrom, reinterpret_cast<LPARAM>(&ours));
    }
    return true;
}

}  // namespace detail

HWND CreateListView(HWND parent, int id, DWORD style, int x, int y, int width, int height) {
    // Report mode is always set. LVS_SHAREIMAGELISTS leaves image lists to ImageList_Destroy
    // rather than to the list's own destruction.
    const HWND list = detail::CreateControl(
        parent, WC_LISTVIEWW, style | LVS_REPORT | LVS_SHAREIMAGELISTS | WS_TABSTOP,
        WS_EX_CLIENTEDGE, id, {}, x, y, width, height);
    // Null when creation failed, in which case no extended style is set and null is returned.
    if (ControlState* state = Find(list))
        Send(*state, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
             LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    return list;
}

HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int cx,
                               int cy, UINT flags) {
    // Only pictures of the allow-listed kind reach Win32's parser.
    static constexpr BYTE kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is checked before the eight-byte comparison, so a short buffer is never read past
    // its end; anything that is not PNG gives null.
    if (!bits || size < sizeof(kPng) || !std::equal(kPng, kPng + sizeof(kPng), bits))
        return nullptr;
    ::HICON native = ::CreateIconFromResourceEx(const_cast<::BYTE*>(bits), size, icon, version,
                                                cx, cy, flags);
    if (!native) return nullptr;
    auto* record = new IconRecord{native};
    liveIcons.insert(record);
    return record;
}

BOOL DestroyIcon(HICON icon) {
    // Erasing first means an unknown or already destroyed icon returns 0 and is never
    // dereferenced.
    if (!liveIcons.erase(icon)) return 0;
    ::DestroyIcon(icon->native);
    delete icon;
    return 1;
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    ::HIMAGELIST native = ::ImageList_Create(cx, cy, flags, initial, grow);
    if (!native) return nullptr;
    auto* list = new ImageListRecord{native};
    liveImageLists.insert(list);
    return list;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    if (!liveImageLists.contains(list) || !liveIcons.contains(icon)) return -1;
    // Index -1 asks Win32 to append. The result is the new image's index, or -1 on failure.
    return ::ImageList_ReplaceIcon(list->native, -1, icon->native);
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return liveImageLists.contains(list) ? ::ImageList_GetImageCount(list->native) : 0;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    // Detaches the list from every list view that shows it before the Win32 list is freed. Views
    // then draw no pictures, and PictureIndex sees null.
    if (!liveImageLists.erase(list)) return 0;
    for (auto& [handle, state] : controls) {
        if (state.images != list) continue;
        state.images = nullptr;
        Send(state, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    }
    ::ImageList_Destroy(list->native);
    delete list;
    return 1;
}

int ListView_InsertColumn(HWND list, int column, const LVCOLUMN* info) {
    ControlState* state = FindList(list);
    // Text is always sent, empty when LVCF_TEXT is absent. The position is clamped to the count,
    // so column 10 of a 3-column list becomes 3, an append.
    if (!state || !info || column < 0) return -1;
    const std::wstring text = NativeText(info->pszText);
    ::LVCOLUMNW native{};
    native.mask = LVCF_TEXT;
    native.pszText = const_cast<wchar_t*>((info->mask & LVCF_TEXT) ? text.c_str() : L"");
    const int at = static_cast<int>(
        Send(*state, LVM_INSERTCOLUMNW, std::min(column, ColumnCount(*state)),
             reinterpret_cast<::LPARAM>(&native)));
    if (at < 0) return -1;
    // A column inserted at or before the stretched one shifts it right: stretched 2, inserted at
    // 1, gives 3.
    if (state->stretchColumn >= at) ++state->stretchColumn;
    // The width goes through ListView_SetColumnWidth so that LVSCW_AUTOSIZE_USEHEADER marks this
    // column as the stretched one.
    if (info->mask & LVCF_WIDTH) ListView_SetColumnWidth(list, at, info->cx);
    return at;
}

BOOL ListView_SetColumnWidth(HWND list, int column, int cx) {
    ControlState* state = FindList(list);
    if (!state || column < 0 || column >= ColumnCount(*state)) return 0;
    // Only one column stretches; marking another moves the mark to it.
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
        state->stretchColumn = column;
        Stretch(*state);
        return 1;
    }
    // A fixed width on the stretched column unmarks it. Negative widths other than
    // LVSCW_AUTOSIZE_USEHEADER become 0, and then the stretched column, if any, is resized against
    // the new sum.
    if (state->stretchColumn == column) state->stretchColumn = -1;
    Send(*state, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(std::max(0, cx), 0));
    Stretch(*state);
    return 1;
}

int ListView_GetColumnWidth(HWND list, int column) {
    ControlState* state = FindList(list);
    if (!state || column < 0 || column >= ColumnCount(*state)) return 0;
    return static_cast<int>(Send(*state, LVM_GETCOLUMNWIDTH, column));
}

int ListView_InsertItem(HWND list, const LVITEM* item) {
    ControlState* state = FindList(list);
    // Only whole items, sub-item 0, are inserted. A position past the end appends, as iItem is
    // clamped to the count.
    if (!state || !item || item->iItem < 0 || item->iSubItem != 0) return -1;
    const std::wstring text = NativeText(item->pszText);
    ::LVITEMW native{};
    // LVIF_IMAGE is always set, so an item given no picture gets I_IMAGENONE rather than Win32's
    // default image.
    native.mask = (item->mask & (LVIF_TEXT | LVIF_STATE)) | LVIF_IMAGE;
    native.iItem = std::min(item->iItem, ListView_GetItemCount(list));
    native.state = item->state;
    native.stateMask = item->stateMask;
    native.pszText = const_cast<wchar_t*>(text.c_str());
    native.iImage =
        (item->mask & LVIF_IMAGE) ? PictureIndex(*state, item->iImage) : I_IMAGENONE;
    const int at =
        static_cast<int>(Send(*state, LVM_INSERTITEMW, 0, reinterpret_cast<::LPARAM>(&native)));
    if (at < 0) return -1;
    // The other cells show no picture either, until given one.
    for (int column = 1; column < ColumnCount(*state); ++column) {
        ::LVITEMW cell{};
        cell.mask = LVIF_IMAGE;
        cell.iItem = at;
        cell.iSubItem = column;
        cell.iImage = I_IMAGENONE;
        Send(*state, LVM_SETITEMW, 0, reinterpret_cast<::LPARAM>(&cell));
    }
    return at;
}

BOOL ListView_SetItem(HWND list, const LVITEM* item) {
    ControlState* state = FindList(list);
    // The item must exist. The sub-item is not checked against the column count; Win32 decides.
    if (!state || !item || item->iSubItem < 0 || item->iItem < 0 ||
        item->iItem >= ListView_GetItemCount(list))
        return 0;
    const std::wstring text = NativeText(item->pszText);
    ::LVITEMW native{};
    native.mask = item->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_STATE);
    native.iItem = item->iItem;
    native.iSubItem = item->iSubItem;
    native.state = item->state;
    native.stateMask = item->stateMask;
    native.pszText = const_cast<wchar_t*>(text.c_str());
    // The image always passes through PictureIndex; it is sent only when the caller's mask has
    // LVIF_IMAGE.
    native.iImage = PictureIndex(*state, item->iImage);
    return Send(*state, LVM_SETITEMW, 0, reinterpret_cast<::LPARAM>(&native)) != 0 ? 1 : 0;
}

BOOL ListView_GetItem(HWND list, LVITEM* item) {
    ControlState* state = FindList(list);
    if (!state || !item || item->iSubItem < 0 || item->iItem < 0 ||
        item->iItem >= ListView_GetItemCount(list))
        return 0;
    // LVM_GETITEMTEXTW returns the units copied. A result below size - 1 means the whole text
    // fitted. Example: a 300-unit cell gives 255 into 256, then 300 into 512, and the buffer is
    // trimmed to 300. Growth stops at 8192, and a longer text is cut to what fitted.
    if (item->mask & LVIF_TEXT) {
        // Read again into a larger buffer while the text fills it, to a bound.
        std::wstring buffer(256, L'\0');
        for (;;) {
            ::LVITEMW native{};
            native.iSubItem = item->iSubItem;
            native.pszText = buffer.data();
            native.cchTextMax = static_cast<int>(buffer.size());
            const int length = static_cast<int>(Send(*state, LVM_GETITEMTEXTW, item->iItem,
                                                     reinterpret_cast<::LPARAM>(&native)));
            if (length < static_cast<int>(buffer.size()) - 1 ||
                buffer.size() >= kMaxCellText) {
                buffer.resize(static_cast<std::size_t>(std::max(0, length)));
                break;
            }
            buffer.assign(buffer.size() * 2, L'\0');
        }
        item->pszText = ProgramText(buffer);
    }
    ::LVITEMW native{};
    // Image and state are asked for only if the caller wants them. A failing read then fails the
    // whole call, even after the text was read.
    native.mask = item->mask & (LVIF_IMAGE | LVIF_STATE);
    native.iItem = item->iItem;
    native.iSubItem = item->iSubItem;
    native.stateMask = item->stateMask;
    if (native.mask != 0) {
        if (!Send(*state, LVM_GETITEMW, 0, reinterpret_cast<::LPARAM>(&native))) return 0;
        // A negative image from Win32 is reported as I_IMAGENONE; state bits outside the caller's
        // stateMask are cleared.
        if (item->mask & LVIF_IMAGE) item->iImage = native.iImage < 0 ? I_IMAGENONE : native.iImage;
        if (item->mask & LVIF_STATE) item->state = native.state & item->stateMask;
    }
    return 1;
}

void ListView_SetItemText(HWND list, int item, int subItem, const std::string& text) {
    LVITEM cell{.mask = LVIF_TEXT, .iItem = item, .iSubItem = subItem, .pszText = text};
    ListView_SetItem(list, &cell);
}

std::string ListView_GetItemText(HWND list, int item, int subItem) {
    LVITEM cell{.mask = LVIF_TEXT, .iItem = item, .iSubItem = subItem, .pszText = {}};
    // An empty string both for an empty cell and for a failed read.
    return ListView_GetItem(list, &cell) ? cell.pszText : std::string();
}

int ListView_GetItemCount(HWND list) {
    ControlState* state = FindList(list);
    return state ? static_cast<int>(Send(*state, LVM_GETITEMCOUNT)) : 0;
}

BOOL ListView_DeleteAllItems(HWND list) {
    ControlState* state = FindList(list);
    return state && Send(*state, LVM_DELETEALLITEMS) ? 1 : 0;
}

// -1 for a non-list; otherwise Win32's result. Flags go in the low word of lParam.
int ListView_GetNextItem(HWND list, int start, UINT flags) {
    ControlState* state = FindList(list);
    if (!state) return -1;
    return static_cast<int>(Send(*state, LVM_GETNEXTITEM, static_cast<::WPARAM>(start),
                                 MAKELPARAM(flags, 0)));
}

void ListView_SetItemState(HWND list, int item, UINT state, UINT mask) {
    ControlState* control = FindList(list);
    if (!control) return;
    ::LVITEMW native{};
    native.stateMask = mask;
    native.state = state;
    // The item index is passed unchecked, so -1 reaches Win32, which applies the state to every
    // item.
    Send(*control, LVM_SETITEMSTATE, static_cast<::WPARAM>(item),
         reinterpret_cast<::LPARAM>(&native));
}

BOOL ListView_EnsureVisible(HWND list, int item, BOOL partialOk) {
    ControlState* state = FindList(list);
    if (!state || item < 0 || item >= ListView_GetItemCount(list)) return 0;
    return Send(*state, LVM_ENSUREVISIBLE, static_cast<::WPARAM>(item), partialOk) ? 1 : 0;
}

// An image list that is not live is stored and sent as null, which removes the pictures. The
// previous one is returned, and it is either live or null, since ImageList_Destroy clears it.
HIMAGELIST ListView_SetImageList(HWND list, HIMAGELIST images, int kind) {
    ControlState* state = FindList(list);
    if (!state) return nullptr;
    const HIMAGELIST previous = state->images;
    state->images = liveImageLists.contains(images) ? images : nullptr;
    Send(*state, LVM_SETIMAGELIST, static_cast<::WPARAM>(kind),
         reinterpret_cast<::LPARAM>(state->images ? state->images->native : nullptr));
    return previous;
}

void SetWindowRedraw(HWND control, BOOL redraw) {
    ControlState* state = Find(control);
    if (!state) return;
    Send(*state, WM_SETREDRAW, redraw ? TRUE : FALSE);
    // Turning redraw back on repaints the whole control, so changes made while it was off appear.
    if (redraw) ::InvalidateRect(state->native, nullptr, TRUE);
}

COLORREF GetSysColor(int index) {
    return static_cast<COLORREF>(::GetSysColor(index));
}

BOOL ListView_SetTextColor(HWND list, COLORREF color) {
    ControlState* state = FindList(list);
    // On success the list is repainted, so existing rows take the new color.
    if (!state || !Send(*state, LVM_SETTEXTCOLOR, 0, static_cast<::LPARAM>(color))) return 0;
    ::InvalidateRect(state->native, nullptr, TRUE);
    return 1;
}

BOOL EnableWindow(HWND control, BOOL enable) {
    ControlState* state = Find(control);
    if (!state) return 0;
    // Win32's result: nonzero when the control was disabled before the call.
    return ::EnableWindow(state->native, enable) ? 1 : 0;
}

BOOL IsWindowEnabled(HWND control) {
    ControlState* state = Find(control);
    return state && ::IsWindowEnabled(state->native) ? 1 : 0;
}

void Button_SetStyle(HWND button, DWORD style, BOOL redraw) {
    if (ControlState* state = Find(button)) Send(*state, BM_SETSTYLE, style, redraw);
}

void Button_Click(HWND button) {
    ControlState* state = Find(button);
    // A disabled button is not pressed, as a click on it would not be.
    if (!state || !::IsWindowEnabled(state->native)) return;
    // BM_CLICK makes the button send BN_CLICKED to its Win32 parent as WM_COMMAND, which
    // ControlMessage hands on with our handle.
    Send(*state, BM_CLICK);
}

void Edit_LimitText(HWND edit, int limit) {
    // Negative limits are sent as 0.
    if (ControlState* state = Find(edit)) Send(*state, EM_LIMITTEXT, std::max(0, limit));
}

}  // namespace win
