// Windows made from their records: the controls by id, their texts, and what the
// controls tell their window (WM_COMMAND, WM_NOTIFY) as a listener uses them.

#include "platform/win/dialogs.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/win/controls.h"
#include "platform/win/keyboard.h"
#include "platform/win/window_widget.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

// The ids the search window's record gives its controls.
constexpr int kEditId = 1001;
constexpr int kButtonId = 1002;
constexpr int kListId = 1005;
constexpr int kLabelId = 1007;

struct Heard {
    win::UINT message;
    int id;
    win::UINT code;
    win::HWND from;
    win::UINT key;
};

class DialogsTest : public support::UserInterfaceTest {
  protected:
    // A window of the search window's record whose procedure notes its commands and
    // notifications, answering NM_KEYDOWN with `eatKeys`.
    win::HWND Make(win::LPARAM param = 0) {
        window = win::CreateDialogParam(
            "SearchWindow", nullptr,
            [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
                if (message == win::WM_INITDIALOG) initParam = lParam;
                if (message == win::WM_COMMAND)
                    heard.push_back({message, win::LOWORD(wParam), win::HIWORD(wParam),
                                     reinterpret_cast<win::HWND>(lParam), 0});
                if (message == win::WM_NOTIFY) {
                    const auto& header = *reinterpret_cast<const win::NMHDR*>(lParam);
                    const win::UINT key = header.code == win::NM_KEYDOWN
                                              ? reinterpret_cast<const win::NMKEY&>(header).nVKey
                                              : 0;
                    heard.push_back({message, static_cast<int>(header.idFrom), header.code,
                                     header.hwndFrom, key});
                    if (header.code == win::NM_KEYDOWN) return win::LRESULT{eatKeys ? 1 : 0};
                }
                return win::DefDlgProc(hwnd, message, wParam, lParam);
            },
            param);
        return window;
    }
    void TearDown() override {
        win::DestroyWindow(window);
        UserInterfaceTest::TearDown();
    }

    win::HWND window = nullptr;
    win::LPARAM initParam = 0;
    bool eatKeys = false;
    std::vector<Heard> heard;
};

TEST_F(DialogsTest, ControlsByIdWithTheirTexts) {
    EXPECT_EQ(win::CreateDialogParam("NoSuchRecord", nullptr, {}, 0), nullptr);
    ASSERT_NE(Make(42), nullptr);
    EXPECT_EQ(initParam, 42);
    const win::HWND edit = win::GetDlgItem(window, kEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(win::GetDlgItem(window, kEditId), edit);
    EXPECT_EQ(win::GetDlgCtrlID(edit), kEditId);
    EXPECT_EQ(win::GetDlgItem(window, 9999), nullptr);
    EXPECT_EQ(win::GetDlgItem(nullptr, kEditId), nullptr);
    EXPECT_NE(win::GetDlgItemText(window, kLabelId), "");

    // Label, edit box and button, in code page 936 both ways.
    for (int id : {kLabelId, kEditId, kButtonId}) {
        EXPECT_TRUE(win::SetDlgItemText(window, id, "三体")) << id;
        EXPECT_EQ(win::GetDlgItemText(window, id), "三体") << id;
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(win::ControlWidget(edit))->text(),
              QString::fromStdU16String(u"三体"));
    EXPECT_FALSE(win::SetDlgItemText(window, kListId, "x"));

    // The record's smallest size, and the limit of the edit box.
    win::MINMAXINFO limits;
    win::SendMessage(window, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 300);
    EXPECT_EQ(limits.ptMinTrackSize.y, 240);
    win::SetDlgItemText(window, kEditId, "");
    win::Edit_LimitText(edit, 3);
    QTest::keyClicks(win::ControlWidget(edit), "abcdef");
    EXPECT_EQ(win::GetDlgItemText(window, kEditId), "abc");

    // Gone with its window.
    win::DestroyWindow(window);
    EXPECT_EQ(win::GetDlgItem(window, kEditId), nullptr);
}

// A press of a button and the edit box's focus arrive as WM_COMMAND; a disabled button
// is not pressed; the default style follows the call.
TEST_F(DialogsTest, ButtonsAndTheEditBoxSayWhatHappened) {
    Make();
    const win::HWND button = win::GetDlgItem(window, kButtonId);
    const win::HWND edit = win::GetDlgItem(window, kEditId);
    auto* pushButton = qobject_cast<QPushButton*>(win::ControlWidget(button));
    ASSERT_NE(pushButton, nullptr);

    win::Button_Click(button);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, win::WM_COMMAND);
    EXPECT_EQ(heard[0].id, kButtonId);
    EXPECT_EQ(heard[0].code, win::BN_CLICKED);
    EXPECT_EQ(heard[0].from, button);

    EXPECT_FALSE(win::EnableWindow(button, 0));
    EXPECT_FALSE(win::IsWindowEnabled(button));
    win::Button_Click(button);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(win::EnableWindow(button, 1));
    EXPECT_TRUE(win::IsWindowEnabled(button));

    win::Button_SetStyle(button, win::BS_DEFPUSHBUTTON, 1);
    EXPECT_TRUE(pushButton->isDefault());
    win::Button_SetStyle(button, win::BS_PUSHBUTTON, 1);
    EXPECT_FALSE(pushButton->isDefault());

    heard.clear();
    QWidget* widget = win::WidgetFromHandle(window);
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    win::SendMessage(window, win::WM_NEXTDLGCTL, reinterpret_cast<win::WPARAM>(edit), 1);
    ASSERT_TRUE(support::WaitFor([&] { return win::ControlWidget(edit)->hasFocus(); }));
    const auto list = win::GetDlgItem(window, kListId);
    win::SendMessage(window, win::WM_NEXTDLGCTL, reinterpret_cast<win::WPARAM>(list), 1);
    ASSERT_TRUE(support::WaitFor([&] { return !win::ControlWidget(edit)->hasFocus(); }));
    std::vector<win::UINT> codes;
    for (const Heard& h : heard)
        if (h.message == win::WM_COMMAND && h.id == kEditId) codes.push_back(h.code);
    EXPECT_EQ(codes, (std::vector<win::UINT>{win::EN_SETFOCUS, win::EN_KILLFOCUS}));
}

// Keys on a list view reach the window first: an answer of nonzero keeps the list from
// acting on them. A double-click is told wherever it lands; a posted key arrives.
TEST_F(DialogsTest, ListKeysAndDoubleClicks) {
    Make();
    const win::HWND list = win::GetDlgItem(window, kListId);
    auto* tree = qobject_cast<QTreeWidget*>(win::ControlWidget(list));
    ASSERT_NE(tree, nullptr);
    for (int row = 0; row < 3; ++row) {
        win::LVITEM item{.mask = win::LVIF_TEXT, .iItem = row, .pszText = std::to_string(row)};
        win::ListView_InsertItem(list, &item);
    }
    win::ListView_SetItemState(list, 0, win::LVIS_FOCUSED | win::LVIS_SELECTED,
                               win::LVIS_FOCUSED | win::LVIS_SELECTED);

    for (bool eat : {true, false}) {
        SCOPED_TRACE(eat ? "eaten" : "left to the list");
        eatKeys = eat;
        heard.clear();
        QTest::keyClick(tree, Qt::Key_Down);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].message, win::WM_NOTIFY);
        EXPECT_EQ(heard[0].code, win::NM_KEYDOWN);
        EXPECT_EQ(heard[0].key, static_cast<win::UINT>(win::VK_DOWN));
        EXPECT_EQ(heard[0].from, list);
        EXPECT_EQ(heard[0].id, kListId);
        EXPECT_EQ(win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED), eat ? 0 : 1);
    }

    heard.clear();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(2, 150));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().code, win::NM_DBLCLK);
    EXPECT_EQ(heard.back().from, list);

    // End, posted, takes the current row to the last one once it is handled.
    eatKeys = false;
    EXPECT_TRUE(win::PostMessage(list, win::WM_KEYDOWN, win::VK_END, 0));
    EXPECT_NE(win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED), 2);
    EXPECT_TRUE(support::WaitFor(
        [&] { return win::ListView_GetNextItem(list, -1, win::LVNI_FOCUSED) == 2; }));
}

// The text colour covers the rows there are and the rows added later, until the
// list's own colour is back; a stretched column takes the width the list gains.
TEST_F(DialogsTest, ListTextColourAndStretchedColumn) {
    Make();
    const win::HWND list = win::GetDlgItem(window, kListId);
    auto* tree = qobject_cast<QTreeWidget*>(win::ControlWidget(list));
    const auto addRow = [&] {
        win::LVITEM item{.mask = win::LVIF_TEXT, .iItem = 99, .pszText = "row"};
        return win::ListView_InsertItem(list, &item);
    };
    addRow();
    const win::COLORREF grey = win::GetSysColor(win::COLOR_GRAYTEXT);
    EXPECT_TRUE(win::ListView_SetTextColor(list, grey));
    const int later = addRow();
    for (int row : {0, later}) {
        const QColor shown = tree->topLevelItem(row)->foreground(1).color();
        EXPECT_EQ(static_cast<win::COLORREF>(shown.red() | shown.green() << 8 | shown.blue() << 16),
                  grey)
            << row;
    }
    EXPECT_TRUE(win::ListView_SetTextColor(list, win::CLR_DEFAULT));
    addRow();
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        EXPECT_EQ(tree->topLevelItem(row)->foreground(1), QBrush()) << row;

    win::ListView_SetColumnWidth(list, 0, 0);
    win::ListView_SetColumnWidth(list, 2, 60);
    win::ListView_SetColumnWidth(list, 1, win::LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 0), 0);
    QWidget* widget = win::WidgetFromHandle(window);
    widget->show();
    const int before = win::ListView_GetColumnWidth(list, 1);
    widget->resize(widget->width() + 100, widget->height());
    ASSERT_TRUE(support::WaitFor([&] { return win::ListView_GetColumnWidth(list, 1) != before; }));
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 1), before + 100);
    EXPECT_EQ(win::ListView_GetColumnWidth(list, 2), 60);
}

}  // namespace
