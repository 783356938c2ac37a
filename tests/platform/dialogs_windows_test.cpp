// Windows made from their records on Windows: the same calls as dialogs_test.cpp, the
// controls being Win32's, given input as the system gives it and read back from Win32.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls.h"
#include "platform/win/dialogs.h"
#include "platform/win/keyboard.h"
#include "wait.h"

namespace support {
// These functions are reached only through opaque pointers. They find the real windows by caption
// and control id, and drive or read them as the system does, so the test can compare Win32's own
// state with what the win calls return.
void* NativeWindow(const std::string& caption);
void* NativeChild(const std::string& caption, int id);
std::string NativeText(void* native);
std::string NativeClass(void* native);
std::string NativeHeader(void* list, int column);
bool NativeIsDefaultButton(void* button);
bool NativeHasFocus(void* native);
void NativeType(void* native, const std::string& ascii);
void NativeKey(void* native, unsigned key);
void NativeDoubleClick(void* native, int x, int y);
void NativeResize(void* window, int dx, int dy);
}  // namespace support

namespace {

// The tests take these as the ids of the controls in the "SearchWindow" record. An id the record
// lacks makes GetDlgItem return nullptr, and the ASSERTs that follow stop the test.
constexpr int kEditId = 1001;
constexpr int kButtonId = 1002;
constexpr int kListId = 1005;
constexpr int kChapterListId = 1006;
constexpr int kLabelId = 1007;
// The search window's caption, by which the tests find its Win32 window.
constexpr const char* kCaption = "Velmorandis";

// One message the dialog procedure saw. Fields that do not apply to it stay zero or null: key is
// set only for WM_KEYDOWN and NM_KEYDOWN, and from only for WM_COMMAND and WM_NOTIFY.
struct Heard {
    win::UINT message;
    int id;
    win::UINT code;
    win::HWND from;
    win::UINT key;
};

class DialogsWindowsTest : public ::testing::Test {
  protected:
    // Creates the dialog from its record with a procedure that captures this. It stores the
    // creation parameter, logs keys, commands and notifications in heard, and hands every message
    // to DefDlgProc except NM_KEYDOWN. For NM_KEYDOWN, eatKeys decides the answer. TearDown
    // destroys the window again, so each test makes one window.
    win::HWND Make(win::LPARAM param = 0) {
        window = win::CreateDialogParam(
            "SearchWindow", nullptr,
            [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
                // Lets a test check that the param given to CreateDialogParam arrives with
                // WM_INITDIALOG; Make(42) expects 42 here.
                if (message == win::WM_INITDIALOG) initParam = lParam;
                if (message == win::WM_KEYDOWN)
                    heard.push_back({message, 0, 0, nullptr, static_cast<win::UINT>(wParam)});
                if (message == win::WM_COMMAND)
                    heard.push_back({message, win::LOWORD(wParam), win::HIWORD(wParam),
                                     reinterpret_cast<win::HWND>(lParam), 0});
                if (message == win::WM_NOTIFY) {
                    // For WM_NOTIFY, lParam points to an NMHDR. For NM_KEYDOWN that header begins
                    // an NMKEY, which is why the cast reaches nVKey.
                    const auto& header = *reinterpret_cast<const win::NMHDR*>(lParam);
                    const win::UINT key = header.code == win::NM_KEYDOWN
                                              ? reinterpret_cast<const win::NMKEY&>(header).nVKey
                                              : 0;
                    heard.push_back({message, static_cast<int>(header.idFrom), header.code,
                                     header.hwndFrom, key});
                    // A nonzero answer tells the list view the key was handled, so it does not
                    // move its focused row. This return also skips DefDlgProc for the
                    // notification.
                    if (header.code == win::NM_KEYDOWN) return win::LRESULT{eatKeys ? 1 : 0};
                }
                return win::DefDlgProc(hwnd, message, wParam, lParam);
            },
            param);
        return window;
    }
    void TearDown() override { win::DestroyWindow(window); }

    win::HWND window = nullptr;
    win::LPARAM initParam = 0;
    // Read by the procedure on every NM_KEYDOWN, so a test may flip it between keys without making
    // a new window.
    bool eatKeys = false;
    std::vector<Heard> heard;
};

TEST_F(DialogsWindowsTest, ControlsByIdWithTheirTextsAndTheRecordsLayout) {
    // An unknown record gives no window, so the empty procedure is never called.
    EXPECT_EQ(win::CreateDialogParam("NoSuchRecord", nullptr, {}, 0), nullptr);
    ASSERT_NE(Make(42), nullptr);
    EXPECT_EQ(initParam, 42);
    const win::HWND edit = win::GetDlgItem(window, kEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(win::GetDlgItem(window, kEditId), edit);
    EXPECT_EQ(win::GetDlgCtrlID(edit), kEditId);
    // An unknown id and a null parent both give nullptr rather than some other control.
    EXPECT_EQ(win::GetDlgItem(window, 9999), nullptr);
    EXPECT_EQ(win::GetDlgItem(nullptr, kEditId), nullptr);
    EXPECT_EQ(win::GetDlgItemText(window, kLabelId),
              "双击书名，自动获取章节列表，双击章节名自动开始播放。");
    EXPECT_EQ(win::GetDlgItemText(window, kButtonId), "搜索");

    // Win32's own classes, and the record's column headers.
    EXPECT_EQ(support::NativeClass(support::NativeChild(kCaption, kEditId)), "Edit");
    EXPECT_EQ(support::NativeClass(support::NativeChild(kCaption, kButtonId)), "Button");
    EXPECT_EQ(support::NativeClass(support::NativeChild(kCaption, kLabelId)), "Static");
    void* books = support::NativeChild(kCaption, kListId);
    EXPECT_EQ(support::NativeClass(books), "SysListView32");
    EXPECT_EQ(support::NativeHeader(books, 0), "序号");
    EXPECT_EQ(support::NativeHeader(books, 3), "播音");
    EXPECT_EQ(support::NativeHeader(support::NativeChild(kCaption, kChapterListId), 1), "文件");

    // Label, edit box and button, in code page 936 both ways, through the W calls.
    for (int id : {kLabelId, kEditId, kButtonId}) {
        EXPECT_TRUE(win::SetDlgItemText(window, id, "三体")) << id;
        EXPECT_EQ(win::GetDlgItemText(window, id), "三体") << id;
        EXPECT_EQ(support::NativeText(support::NativeChild(kCaption, id)), "三体") << id;
    }
    // The list view is expected to refuse text set by id, unlike the label, edit box and button.
    EXPECT_FALSE(win::SetDlgItemText(window, kListId, "x"));

    // The record's smallest inside; Win32 takes the window's size, frame included, so
    // the answer here is larger than on Linux by the frame.
    win::MINMAXINFO limits;
    win::SendMessage(window, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&limits));
    win::RECT outer, client;
    win::GetWindowRect(window, &outer);
    win::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 340);
    // The minimum is the record's 300 by 240 inside, plus the frame. For example, an outer width
    // of 356 with a client width of 340 adds 16, giving 316.
    EXPECT_EQ(limits.ptMinTrackSize.x, 300 + (outer.right - outer.left) - client.right);
    EXPECT_EQ(limits.ptMinTrackSize.y, 240 + (outer.bottom - outer.top) - client.bottom);

    // The limit of the edit box holds for typing.
    win::SetDlgItemText(window, kEditId, "");
    // With a limit of 3, typing six characters keeps only the first three, because the edit
    // control rejects the rest as they are typed.
    win::Edit_LimitText(edit, 3);
    support::NativeType(support::NativeChild(kCaption, kEditId), "abcdef");
    EXPECT_EQ(win::GetDlgItemText(window, kEditId), "abc");

    // Once the window is destroyed, its stale handle finds no children.
    win::DestroyWindow(window);
    EXPECT_EQ(win::GetDlgItem(window, kEditId), nullptr);
}

TEST_F(DialogsWindowsTest, ButtonsAndTheEditBoxSayWhatHappened) {
    Make();
    const win::HWND button = win::GetDlgItem(window, kButtonId);
    const win::HWND edit = win::GetDlgItem(window, kEditId);
    win::ShowWindow(window, win::SW_SHOW);

    // One click gives exactly one WM_COMMAND carrying BN_CLICKED, the button's id and its handle
    // as lParam.
    win::Button_Click(button);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, win::WM_COMMAND);
    EXPECT_EQ(heard[0].id, kButtonId);
    EXPECT_EQ(heard[0].code, win::BN_CLICKED);
    EXPECT_EQ(heard[0].from, button);

    // EnableWindow returns whether the window was disabled before, so disabling an enabled button
    // returns false and re-enabling it returns true.
    EXPECT_FALSE(win::EnableWindow(button, 0));
    EXPECT_FALSE(win::IsWindowEnabled(button));
    // A disabled button sends nothing, so heard keeps its single entry.
    win::Button_Click(button);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(win::EnableWindow(button, 1));
    EXPECT_TRUE(win::IsWindowEnabled(button));

    // The default-button style is read back from the native button, not from the win layer's own
    // state.
    win::Button_SetStyle(button, win::BS_DEFPUSHBUTTON, 1);
    EXPECT_TRUE(support::NativeIsDefaultButton(support::NativeChild(kCaption, kButtonId)));
    win::Button_SetStyle(button, win::BS_PUSHBUTTON, 1);
    EXPECT_FALSE(support::NativeIsDefaultButton(support::NativeChild(kCaption, kButtonId)));

    heard.clear();
    // Focus only follows in a foreground window. WM_NEXTDLGCTL with lParam 1 takes wParam as the
    // handle of the control to focus, and focus settles asynchronously, hence WaitFor.
    win::SetForegroundWindow(window);
    void* nativeEdit = support::NativeChild(kCaption, kEditId);
    win::SendMessage(window, win::WM_NEXTDLGCTL, reinterpret_cast<win::WPARAM>(edit), 1);
    ASSERT_TRUE(support::WaitFor([&] { return support::NativeHasFocus(nativeEdit); }));
    const auto list = win::GetDlgItem(window, kListId);
    win::SendMessage(window, win::WM_NEXTDLGCTL, reinterpret_cast<win::WPARAM>(list), 1);
    ASSERT_TRUE(support::WaitFor([&] { return !support::NativeHasFocus(nativeEdit); }));
    std::vector<win::UINT> codes;
    // Other notifications from the edit box may arrive too, so only its focus codes are kept. They
    // must come in order: set, then kill.
    for (const Heard& h : heard)
        if (h.message == win::WM_COMMAND && h.id == kEditId &&
            (h.code == win::EN_SETFOCUS || h.code == win::EN_KILLFOCUS)) {
            EXPECT_EQ(h.from, edit);
            codes.push_back(h.code);
        }
    EXPECT_EQ(codes, (std::vector<win::UINT>{win::EN_SETFOCUS, win::EN_KILLFOCUS}));
}

TEST_F(DialogsWindowsTest, ListKeysAndDoubleClicks) {
    Make();
    const win::HWND list = win::GetDlgItem(window, kListId);
    void* native = support::NativeChild(kCaption, kListId);
    win::ShowWindow(window, win::SW_SHOW);
    for (int row = 0; row < 3; ++row) {
        win::LVITEM item{.mask = win::LVIF_TEXT, .iItem = row, .pszText = std::to_string(row)};
        win::ListView_InsertItem(list, &item);
    }
    // Row 0 starts focused and selected, so a Down key left to the list moves focus to row 1.
    win::ListView_SetItemState(list, 0, win::LVIS_FOCUSED | win::LVIS_SELECTED,
                               win::LVIS_FOCUSED | win::LVIS_SELECTED);

    for (bool eat : {true, false}) {
        SCOPED_TRACE(eat ? "eaten" : "left to the list");
        eatKeys = eat;
        heard.clear();
        // Keys come as input from the system; other messages may be logged around the
        // notification, so only NM_KEYDOWN entries are counted.
        support::NativeKey(native, win::VK_DOWN);
        std::vector<Heard> keys;
        for (const Heard& h : heard)
            if (h.message == win::WM_NOTIFY && h.code == win::NM_KEYDOWN) keys.push_back(h);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].key, static_cast<win::UINT>(win::VK_DOWN));
        EXPECT_EQ(keys[0].from, list);
        EXPECT_EQ(keys[0].id, kListId);
        // When eaten, the list keeps row 0; when left to it, the list moves to row 1.
        EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED), eat ? 0 : 1);
    }

    heard.clear();
    // Earlier notifications may come with the double-click, so only the last logged one is
    // checked.
    support::NativeDoubleClick(native, 10, 150);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().code, win::NM_DBLCLK);
    EXPECT_EQ(heard.back().from, list);
    EXPECT_EQ(heard.back().id, kListId);

    // End, posted, takes the current row to the last one once it is handled.
    EXPECT_TRUE(win::PostMessage(list, win::WM_KEYDOWN, win::VK_END, 0));
    // A posted message waits in the queue, so focus has not reached row 2 yet; WaitFor lets the
    // loop handle it.
    EXPECT_NE(win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED), 2);
    EXPECT_TRUE(support::WaitFor(
        [&] { return win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED) == 2; }));
}

// With no dialog manager in Win32's loop: Enter and Escape in the edit box reach the
// window as the keys its controls leave, and Tab moves to the next control.
TEST_F(DialogsWindowsTest, KeysTheEditBoxLeavesToTheWindow) {
    Make();
    win::ShowWindow(window, win::SW_SHOW);
    win::SetForegroundWindow(window);
    void* edit = support::NativeChild(kCaption, kEditId);
    // With no dialog manager, Enter and Escape are not turned into commands. The window receives
    // them as WM_KEYDOWN, carrying the same key.
    for (win::UINT key : {win::UINT(win::VK_RETURN), win::UINT(win::VK_ESCAPE)}) {
        heard.clear();
        support::NativeKey(edit, key);
        ASSERT_FALSE(heard.empty()) << key;
        EXPECT_EQ(heard.back().message, win::WM_KEYDOWN) << key;
        EXPECT_EQ(heard.back().key, key);
    }
    win::SendMessage(window, win::WM_NEXTDLGCTL,
                     reinterpret_cast<win::WPARAM>(win::GetDlgItem(window, kEditId)), 1);
    ASSERT_TRUE(support::WaitFor([&] { return support::NativeHasFocus(edit); }));
    // Tab moves focus to the button, the control after the edit box. The edit box gains no tab
    // character, so its text stays empty.
    support::NativeKey(edit, 0x09);
    EXPECT_TRUE(support::NativeHasFocus(support::NativeChild(kCaption, kButtonId)));
    EXPECT_EQ(win::GetDlgItemText(window, kEditId), "");
}

// A stretched column takes the width the list gains when the window grows; the
// record's layout gives the list that width.
TEST_F(DialogsWindowsTest, StretchedColumnFollowsTheWindow) {
    Make();
    const win::HWND list = win::GetDlgItem(window, kListId);
    // Column 0 is hidden, columns 2 and 3 are fixed at 60, and column 1 is sized with its header.
    // When the window widens by 100, all the gain goes to column 1: 180 would become 280.
    win::ListView_SetColumnWidth(list, 0, 0);
    win::ListView_SetColumnWidth(list, 2, 60);
    win::ListView_SetColumnWidth(list, 3, 60);
    win::ListView_SetColumnWidth(list, 1, win::LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 0), 0);
    win::ShowWindow(window, win::SW_SHOW);
    const int before = win::ListView_GetColumnWidth(list, 1);
    EXPECT_GT(before, 100);
    // The resize reaches the list asynchronously, so the test waits for column 1 to change before
    // comparing.
    support::NativeResize(support::NativeWindow(kCaption), 100, 0);
    ASSERT_TRUE(support::WaitFor([&] { return win::ListView_GetColumnWidth(list, 1) != before; }));
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 1), before + 100);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 2), 60);
}

// See-through as a whole, controls included.
TEST_F(DialogsWindowsTest, TranslucentWindow) {
    Make();
    // An alpha of 200 out of 255 applies to the whole window and sets WS_EX_LAYERED. Flags without
    // LWA_ALPHA, or a null window, are refused.
    EXPECT_TRUE(win::SetLayeredWindowAttributes(window, 0, 200, win::LWA_ALPHA));
    EXPECT_NE(win::GetWindowLong(window, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    EXPECT_FALSE(win::SetLayeredWindowAttributes(window, 0, 200, 0));
    EXPECT_FALSE(win::SetLayeredWindowAttributes(nullptr, 0, 200, win::LWA_ALPHA));
}

}  // namespace
