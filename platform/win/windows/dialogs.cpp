// Windows made from dialog records over Win32: a resizable top-level window of ours
// whose controls are real child windows, made from the record and laid out again on
// every WM_SIZE as the form's box layout would: a column of rows, the rows of fixed
// height first, the others sharing what is left by their stretch.

#include "platform/win/dialogs.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/controls.h"
#include "platform/win/windows/control_state.h"
#include "platform/win/windows/dialog_record.h"
#include "platform/win/windows/native_text.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"
// Names the platform shares with the character-set macros of winuser.h.
#undef CreateDialogParam
#undef DefDlgProc
#undef SetDlgItemText
#undef GetDlgItemText
#undef LVCOLUMN
#undef ListView_InsertColumn

namespace win {
namespace {

using detail::ControlKind;
using detail::DialogRecord;

// Creation and the two AdjustWindowRectEx calls below use this same style, so the inside of the
// window matches the record's sizes; a change here must hold for all three.
constexpr DWORD kDialogStyle = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
// The height of a row of one-line controls that the form leaves to the toolkit.
constexpr int kLineHeight = 22;
// The height of a row of static texts that set no height of their own.
constexpr int kLabelHeight = 16;

// The record pointer points into the record's own control array, so it stays valid as long as the
// record does.
struct Placed {
    HWND control;
    const detail::DialogControlRecord* record;
};

// Shared by the window-procedure wrappers and dialogRecords. Controls are held in record order; a
// control that could not be made is left out.
struct Dialog {
    const DialogRecord* record;
    std::vector<Placed> controls;
};

// The width a static text needs for its text in the control's font.
int TextWidth(HWND control) {
    ::HWND native = static_cast<::HWND>(detail::NativeOfControl(control));
    // The buffer holds one more character than the length, for the terminating null GetWindowTextW
    // writes.
    const int length = ::GetWindowTextLengthW(native);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(native, text.data(), length + 1);
    ::HDC dc = ::GetDC(native);
    ::HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<::HGDIOBJ>(::SendMessageW(native, WM_GETFONT, 0, 0)));
    ::SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(native, dc);
    // The extent is measured with the font the control reports through WM_GETFONT, plus 2 pixels
    // of slack.
    return static_cast<int>(size.cx) + 2;
}

// A set maximum height wins; otherwise the kind's line height, raised to the minimum. Example: an
// edit with minHeight 0 gets 22, a static with minHeight 20 gets 20.
int FixedHeight(const detail::DialogControlRecord& control) {
    if (control.maxHeight > 0) return control.maxHeight;
    if (control.kind == ControlKind::kStatic) return std::max(control.minHeight, kLabelHeight);
    return std::max(control.minHeight, kLineHeight);
}

// Five passes: find the shown controls and rows, read the stretch shares, fix the heights of
// unshared rows, split the height left among shared rows, then place each row's controls left to
// right.
void Layout(HWND window, const Dialog& dialog) {
    const DialogRecord& record = *dialog.record;
    RECT client;
    // If the client rectangle cannot be read, nothing is moved.
    if (!GetClientRect(window, &client)) return;
    int rows = 0;
    // The row count is the highest row index among the made controls plus one; a row index with no
    // control gets height 0.
    for (const Placed& placed : dialog.controls) rows = std::max(rows, placed.record->row + 1);
    // Hidden controls take no room, and a row with none shown takes none, nor spacing.
    std::vector<const Placed*> shown;
    std::vector<bool> rowShown(static_cast<std::size_t>(rows), false);
    for (const Placed& placed : dialog.controls) {
        const auto native = static_cast<::HWND>(detail::NativeOfControl(placed.control));
        // The control's own WS_VISIBLE bit is read, not whether it is actually on screen, so the
        // layout is the same while the dialog itself is still hidden.
        if (!(::GetWindowLongW(native, GWL_STYLE) & WS_VISIBLE)) continue;
        shown.push_back(&placed);
        rowShown[static_cast<std::size_t>(placed.record->row)] = true;
    }
    // Only shown rows are counted for the spacing between rows.
    const int shownRows = static_cast<int>(std::count(rowShown.begin(), rowShown.end(), true));
    std::vector<int> shares(static_cast<std::size_t>(rows), 0);
    {
        // record.stretch must be non-null here. Each comma-separated entry goes to the next row:
        // "0,2,3,0" gives shares 0,2,3,0. Missing entries stay 0, entries past the last row are
        // ignored, and a non-number reads as 0 through atoi.
        const std::string stretch = record.stretch;
        std::size_t at = 0;
        for (int row = 0; row < rows && at <= stretch.size(); ++row) {
            shares[static_cast<std::size_t>(row)] = std::atoi(stretch.c_str() + at);
            const std::size_t comma = stretch.find(',', at);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
    }
    // A row of list views with no share still takes a part of the height left.
    std::vector<int> heights(static_cast<std::size_t>(rows), 0);
    // A hidden row loses its share, so it takes no height.
    for (int row = 0; row < rows; ++row)
        if (!rowShown[static_cast<std::size_t>(row)]) shares[static_cast<std::size_t>(row)] = 0;
    for (const Placed* shownPlaced : shown) {
        const Placed& placed = *shownPlaced;
        auto& height = heights[static_cast<std::size_t>(placed.record->row)];
        // List views add no fixed height; they only make sure their row is shared.
        if (placed.record->kind == ControlKind::kListView) {
            if (shares[static_cast<std::size_t>(placed.record->row)] == 0)
                shares[static_cast<std::size_t>(placed.record->row)] = 1;
        } else {
            // A row of fixed height is as tall as its tallest shown control. In a shared row this
            // value is overwritten by the share pass.
            height = std::max(height, FixedHeight(*placed.record));
        }
    }
    // The inside width available to each row, after the left and right margins.
    const int width = client.right - record.leftMargin - record.rightMargin;
    // The height left after the margins and the spacing between shown rows. Example: inside height
    // 400, margins 10 and 10, spacing 6, and 4 shown rows give 400 - 20 - 18 = 362.
    int left = client.bottom - record.topMargin - record.bottomMargin -
               record.spacing * std::max(0, shownRows - 1);
    int totalShares = 0;
    for (int row = 0; row < rows; ++row) {
        // Rows without a share subtract their fixed height. Hidden rows hold 0 here, so they cost
        // nothing.
        if (shares[static_cast<std::size_t>(row)] == 0) left -= heights[static_cast<std::size_t>(row)];
        else totalShares += shares[static_cast<std::size_t>(row)];
    }
    // If the fixed rows overflow the window, shared rows get 0 rather than a negative height.
    left = std::max(0, left);
    // The height is split by running totals, so the shared rows always add up to exactly the
    // height left. Example: left 101 and three shares of 1 give upTo values 33, 67 and 101, so the
    // heights are 33, 34 and 34.
    for (int row = 0, given = 0, shared = 0; row < rows; ++row) {
        const int share = shares[static_cast<std::size_t>(row)];
        if (share == 0) continue;
        shared += share;
        // The last shared row takes what rounding leaves.
        const int upTo = totalShares ? left * shared / totalShares : 0;
        heights[static_cast<std::size_t>(row)] = upTo - given;
        given = upTo;
    }
    // Rows are stacked from the top margin; hidden rows are skipped without spacing.
    int y = record.topMargin;
    for (int row = 0; row < rows; ++row) {
        if (!rowShown[static_cast<std::size_t>(row)]) continue;
        std::vector<const Placed*> inRow;
        for (const Placed* placed : shown)
            if (placed->record->row == row) inRow.push_back(placed);
        // Fixed widths first; what is left goes to the controls without one.
        std::vector<int> widths;
        // The gaps between the row's controls count as fixed width.
        int fixed = record.rowSpacing * std::max(0, static_cast<int>(inRow.size()) - 1);
        int flexible = 0;
        for (const Placed* placed : inRow) {
            const auto& control = *placed->record;
            int w = 0;
            // A static text is fixed at its text's width only when it shares its row and is not
            // set to ignore its width. A lone static stretches over the whole row.
            if (control.maxWidth > 0) w = control.maxWidth;
            else if (control.kind == ControlKind::kStatic && !control.ignoredWidth && inRow.size() > 1)
                w = TextWidth(placed->control);
            widths.push_back(w);
            if (w > 0) fixed += w;
            else ++flexible;
        }
        int x = record.leftMargin;
        const int rowHeight = heights[static_cast<std::size_t>(row)];
        for (std::size_t i = 0; i < inRow.size(); ++i) {
            int w = widths[i];
            // Controls without a fixed width split the rest evenly, rounded down, but are never
            // narrower than their minimum. Example: width 300, spacing 6 and a 50-pixel label
            // leave 300 - 56 = 244 for one edit.
            if (w == 0) w = std::max(inRow[i]->record->minWidth, (width - fixed) / std::max(1, flexible));
            // List views fill the row's height; other controls keep their own height and are
            // centred. Example: row height 30 and control height 22 give an offset of 4.
            const int h = inRow[i]->record->kind == ControlKind::kListView
                              ? rowHeight
                              : std::min(rowHeight, FixedHeight(*inRow[i]->record));
            ::MoveWindow(static_cast<::HWND>(detail::NativeOfControl(inRow[i]->control)), x,
                         y + (rowHeight - h) / 2, w, h, TRUE);
            // Advance by the control's width plus the spacing within the row.
            x += w + record.rowSpacing;
        }
        // Advance by the row's height plus the spacing between rows.
        y += rowHeight + record.spacing;
    }
}

// Every control is made at 0,0 and 1×1; Layout gives it its place and size afterwards.
HWND MakeControl(HWND window, const detail::DialogControlRecord& control) {
    switch (control.kind) {
        case ControlKind::kStatic:
            // SS_CENTERIMAGE centres single-line text vertically in the row. A static that ignores
            // its width gets an ellipsis when its text is cut short.
            return detail::CreateControl(window, WC_STATICW,
                                         WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE |
                                             (control.ignoredWidth ? SS_ENDELLIPSIS : 0),
                                         0, control.id, control.text, 0, 0, 1, 1);
        case ControlKind::kEdit:
            return detail::CreateControl(window, WC_EDITW, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                         WS_EX_CLIENTEDGE, control.id, control.text, 0, 0, 1, 1);
        case ControlKind::kButton:
            return detail::CreateControl(window, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                         0, control.id, control.text, 0, 0, 1, 1);
        case ControlKind::kListView: {
            const HWND list = CreateListView(window, control.id,
                                             static_cast<DWORD>(WS_VISIBLE) | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                             0, 0, 1, 1);
            // The headers, one a line; as wide as a header of the toolkit's at first.
            const std::string headers = control.text;
            // Walks the header text one line at a time. Example: "A\nB" inserts A and B. Empty
            // text inserts no column, and a trailing newline adds one empty last column.
            int column = 0;
            for (std::size_t at = 0; at <= headers.size() && !headers.empty(); ++column) {
                std::size_t end = headers.find('\n', at);
                if (end == std::string::npos) end = headers.size();
                // Every column starts 100 pixels wide.
                win::LVCOLUMN info{.mask = LVCF_TEXT | LVCF_WIDTH, .cx = 100,
                                   .pszText = headers.substr(at, end - at)};
                ListView_InsertColumn(list, column, &info);
                at = end + 1;
            }
            return list;
        }
    }
    // A kind the switch does not know yields nullptr, and the caller skips it.
    return nullptr;
}

// Compares the window class name. The 32-character buffer covers the list-view class name.
bool IsListView(HWND control) {
    ::HWND native = static_cast<::HWND>(detail::NativeOfControl(control));
    wchar_t className[32] = {};
    return native && ::GetClassNameW(native, className, 32) &&
           std::wstring_view(className) == WC_LISTVIEWW;
}

// The records of the windows made from them, for DefDlgProc. User-interface thread.
std::vector<std::pair<HWND, std::shared_ptr<Dialog>>> dialogRecords;

// A linear search. It returns nullptr for a window not made by CreateDialogParam, and DefDlgProc
// then passes every message to DefWindowProc.
const DialogRecord* RecordOf(HWND dialog) {
    for (const auto& [handle, made] : dialogRecords)
        if (handle == dialog) return made->record;
    return nullptr;
}

}  // namespace

// Callers pass a native handle, so each registered window is matched by its native handle.
void detail::ControlShownOrHidden(void* dialog) {
    for (const auto& [handle, made] : dialogRecords)
        if (detail::NativeOf(handle) == dialog) Layout(handle, *made);
}

// Returns nullptr when there is no record of that name or the window cannot be made.
HWND CreateDialogParam(std::string_view name, HWND owner, const WNDPROC& procedure, LPARAM param) {
    const DialogRecord* record =
        detail::FindDialogRecord(name.data(), static_cast<unsigned>(name.size()));
    if (!record) return nullptr;
    ::RECT outer{0, 0, record->width, record->height};
    ::AdjustWindowRectEx(&outer, kDialogStyle, FALSE, 0);
    // Shared, so the layout state outlives the registry entry removed on WM_NCDESTROY for as long
    // as a wrapper procedure still holds it.
    auto dialog = std::make_shared<Dialog>(Dialog{record, {}});
    // The layout runs before the window's own procedure sees WM_SIZE, whatever it is.
    auto withLayout = [dialog](const WNDPROC& inner) {
        // WM_SIZE lays the controls out before the inner procedure runs, so the inner procedure
        // sees them already placed. WM_NCDESTROY drops the registry entry before passing the
        // message on.
        return WNDPROC([dialog, inner](HWND hwnd, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            if (message == WM_SIZE) Layout(hwnd, *dialog);
            if (message == WM_NCDESTROY)
                std::erase_if(dialogRecords, [hwnd](const auto& entry) { return entry.first == hwnd; });
            return CallWindowProc(inner, hwnd, message, w, l);
        });
    };
    // The outer size comes from the record's inside size plus the frame, so the first inside size
    // is the record's.
    const HWND window = CreateWindowEx(0, record->caption, kDialogStyle, CW_USEDEFAULT,
                                       CW_USEDEFAULT, outer.right - outer.left,
                                       outer.bottom - outer.top, withLayout(DefDlgProc));
    if (!window) return nullptr;
    // The window is registered only after creation, so messages sent while it is being made find
    // no record, and a WM_SIZE from then lays out an empty control list.
    dialogRecords.emplace_back(window, dialog);
    // On a top-level window, GWLP_HWNDPARENT sets the owner.
    if (::HWND nativeOwner = static_cast<::HWND>(detail::NativeOf(owner)))
        ::SetWindowLongPtrW(static_cast<::HWND>(detail::NativeOf(window)), GWLP_HWNDPARENT,
                            reinterpret_cast<::LONG_PTR>(nativeOwner));
    // Controls are made in record order, which is also the order they are stored in. Controls
    // marked hidden are hidden after they are made, so the layout below already leaves out their
    // room.
    for (int i = 0; i < record->controlCount; ++i) {
        const HWND control = MakeControl(window, record->controls[i]);
        if (!control) continue;
        if (record->controls[i].hidden)
            ::ShowWindow(static_cast<::HWND>(detail::NativeOfControl(control)), SW_HIDE);
        dialog->controls.push_back({control, &record->controls[i]});
    }
    // Needed because the controls are made after the window's first WM_SIZE.
    Layout(window, *dialog);
    // The caller's procedure replaces DefDlgProc, wrapped the same way. WM_INITDIALOG is sent only
    // after that, so it reaches the caller's procedure.
    if (procedure) SetWindowProc(window, withLayout(procedure));
    SendMessage(window, WM_INITDIALOG, 0, param);
    return window;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const DialogRecord* record = RecordOf(dialog);
    // Example: a record minimum of 300×200 becomes a minimum track size of 300×200 plus the frame
    // and caption.
    if (record && message == WM_GETMINMAXINFO) {
        // Win32 takes the whole window's size: the record's smallest inside and the frame.
        ::RECT outer{0, 0, record->minWidth, record->minHeight};
        ::AdjustWindowRectEx(&outer, kDialogStyle, FALSE, 0);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
        return 0;
    }
    // With lParam nonzero, wParam is the control to focus. Next or previous moves (lParam 0) fall
    // through to DefWindowProc.
    if (record && message == WM_NEXTDLGCTL && lParam != 0) {
        if (void* control = detail::NativeOfControl(reinterpret_cast<HWND>(wParam)))
            ::SetFocus(static_cast<::HWND>(control));
        return 0;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) {
    return dialog ? detail::FindControl(dialog, id) : nullptr;
}

int GetDlgCtrlID(HWND control) {
    return detail::ControlId(control);
}

BOOL SetDlgItemText(HWND dialog, int id, const std::string& text) {
    const HWND control = GetDlgItem(dialog, id);
    // List views take no text through this path, and 0 is returned for them.
    if (!control || IsListView(control)) return 0;
    return ::SetWindowTextW(static_cast<::HWND>(detail::NativeOfControl(control)),
                            NativeText(text).c_str())
               ? 1
               : 0;
}

std::string GetDlgItemText(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    if (!control || IsListView(control)) return {};
    ::HWND native = static_cast<::HWND>(detail::NativeOfControl(control));
    const int length = ::GetWindowTextLengthW(native);
    // A negative length is treated as 0; the extra character is room for the terminating null.
    std::wstring text(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
    const int copied = ::GetWindowTextW(native, text.data(), static_cast<int>(text.size()));
    // Trimmed to the characters actually copied, which drops the terminator.
    text.resize(static_cast<std::size_t>(std::max(0, copied)));
    return ProgramText(text);
}

// The window's current style and extended style turn the inside rectangle into the outer one; the
// window is treated as having no menu.
BOOL SetWindowClientRect(HWND window, const RECT& client) {
    ::HWND native = static_cast<::HWND>(detail::NativeOf(window));
    if (!native) return 0;
    ::RECT outer{client.left, client.top, client.right, client.bottom};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(native, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(native, GWL_EXSTYLE)));
    return SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left,
                        outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, std::uint8_t alpha, DWORD flags) {
    ::HWND native = static_cast<::HWND>(detail::NativeOf(window));
    // Only constant alpha is supported; without LWA_ALPHA nothing changes and 0 is returned, and
    // the colour key is never applied.
    if (!native || (flags & LWA_ALPHA) == 0) return 0;
    const LONG exStyle = GetWindowLong(window, GWL_EXSTYLE);
    // SetLayeredWindowAttributes works only on a layered window, so WS_EX_LAYERED is set first.
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLong(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    return ::SetLayeredWindowAttributes(native, key, alpha, LWA_ALPHA) ? 1 : 0;
}

}  // namespace win
