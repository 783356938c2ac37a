// Windows made from window records over Qt Widgets: a record is a Qt Designer form,
// compiled in; its controls carry their ids in the "controlId" property. The window is
// a WindowWidget whose mouse stays with the toolkit (the controls take it), while keys
// the controls leave, resizes and the close box reach its procedure as messages.

#include "platform/win/dialogs.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <functional>
#include <unordered_map>

#include "platform/text/code_page.h"
#include "platform/win/keyboard.h"
#include "platform/win/window_widget.h"
#include "ui_search_window.h"

namespace win {
namespace {

// Where a record's control keeps its id.
constexpr char kControlIdProperty[] = "controlId";

// The records the program carries, by name.
using RecordSetup = std::function<void(QWidget*)>;
const std::unordered_map<std::string_view, RecordSetup>& Records() {
    static const std::unordered_map<std::string_view, RecordSetup> records = {
        {"SearchWindow", [](QWidget* window) { Ui::SearchWindow().setupUi(window); }},
    };
    return records;
}

// The window of a record: the toolkit keeps the mouse (its controls take the clicks
// and the window manager the frame) and the activation, which moves the focus among
// the controls rather than to the window; the procedures get keys the controls leave,
// sizes, showing and closing.
class DialogWidget : public WindowWidget {
  public:
    explicit DialogWidget(QWidget* owner) : WindowWidget(owner) {
        setMouseTracking(false);
        // The focus goes to the record's first control, as in any dialog.
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Move:
            case QEvent::WindowStateChange:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Close:
                return WindowWidget::event(event);
            case QEvent::Resize: {
                const bool result = WindowWidget::event(event);
                // Only the listener's own resizes: the window manager's report of a size
                // the program set is not one.
                if (event->spontaneous() && isVisible() && IsWindow(Handle()))
                    SendMessage(Handle(), WM_EXITSIZEMOVE, 0, 0);
                return result;
            }
            default:
                return QWidget::event(event);
        }
    }
};

// Tells the window what its controls do.
class Notifier : public QObject {
  public:
    Notifier(HWND window, QObject* parent) : QObject(parent), window(window) {}

    void Watch(QWidget* control) {
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, button] { Command(button, BN_CLICKED); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            control->installEventFilter(this);
            QObject::connect(edit, &QLineEdit::textChanged, this,
                             [this, edit] { Command(edit, EN_CHANGE); });
        } else if (auto* list = qobject_cast<QTreeWidget*>(control)) {
            list->installEventFilter(this);
            list->viewport()->installEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsWindow(window)) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (auto* list = widget ? qobject_cast<QTreeWidget*>(widget->parentWidget()) : nullptr;
            list && watched == list->viewport()) {
            if (event->type() == QEvent::MouseButtonDblClick) Notify(list, NM_DBLCLK);
            // On the release, as Win32's list view does, once the press has chosen the row.
            if (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                Notify(list, NM_RCLICK);
            return false;
        }
        switch (event->type()) {
            case QEvent::KeyPress: {
                NMKEY key;
                key.nVKey =
                    static_cast<UINT>(VirtualKeyOfQtKey(static_cast<QKeyEvent*>(event)->key()));
                return key.nVKey != 0 && Notify(widget, NM_KEYDOWN, &key.hdr) != 0;
            }
            case QEvent::FocusIn:
                if (qobject_cast<QLineEdit*>(widget)) Command(widget, EN_SETFOCUS);
                return false;
            case QEvent::FocusOut:
                if (qobject_cast<QLineEdit*>(widget)) Command(widget, EN_KILLFOCUS);
                return false;
            default:
                return false;
        }
    }

  private:
    void Command(QWidget* control, UINT code) {
        const int id = control->property(kControlIdProperty).toInt();
        SendMessage(window, WM_COMMAND, MAKEWPARAM(id, static_cast<int>(code)),
                    reinterpret_cast<LPARAM>(ControlFromWidget(control)));
    }

    LRESULT Notify(QWidget* control, UINT code, NMHDR* header = nullptr) {
        NMHDR plain;
        NMHDR& hdr = header ? *header : plain;
        hdr.hwndFrom = ControlFromWidget(control);
        hdr.idFrom = static_cast<UINT_PTR>(control->property(kControlIdProperty).toInt());
        hdr.code = code;
        return SendMessage(window, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }

    HWND window;
};

QWidget* DialogControl(HWND dialog, int id) {
    QWidget* window = WidgetFromHandle(dialog);
    if (!window) return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const QVariant childId = child->property(kControlIdProperty);
        if (childId.isValid() && childId.toInt() == id) return child;
    }
    return nullptr;
}

// The Qt key of a virtual key a control may be posted; 0 for others.
int QtKeyOfVirtualKey(WPARAM key) {
    switch (key) {
        case 0x0D:
            return Qt::Key_Return;
        case 0x1B:
            return Qt::Key_Escape;
        case 0x20:
            return Qt::Key_Space;
        case 0x21:
            return Qt::Key_PageUp;
        case 0x22:
            return Qt::Key_PageDown;
        case 0x23:
            return Qt::Key_End;
        case 0x24:
            return Qt::Key_Home;
        case 0x26:
            return Qt::Key_Up;
        case 0x28:
            return Qt::Key_Down;
        case 0x2E:
            return Qt::Key_Delete;
        default:
            return 0;
    }
}

}  // namespace

HWND CreateDialogParam(std::string_view record, HWND owner, const WNDPROC& procedure,
                       LPARAM param) {
    const auto found = Records().find(record);
    if (found == Records().end()) return nullptr;
    auto* widget = new DialogWidget(WidgetFromHandle(owner));
    found->second(widget);
    const HWND handle = widget->Handle();
    auto* notifier = new Notifier(handle, widget);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->property(kControlIdProperty).isValid()) continue;
        ControlFromWidget(child);
        // A list view never stretches its last column.
        if (auto* list = qobject_cast<QTreeWidget*>(child))
            list->header()->setStretchLastSection(false);
        notifier->Watch(child);
    }
    if (procedure) SetWindowProc(handle, procedure);
    SendMessage(handle, WM_INITDIALOG, 0, param);
    return handle;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* window = WidgetFromHandle(dialog);
    if (window && message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {window->minimumWidth(), window->minimumHeight()};
        return 0;
    }
    if (window && message == WM_NEXTDLGCTL && lParam != 0) {
        if (QWidget* control = ControlWidget(reinterpret_cast<HWND>(wParam)))
            control->setFocus(Qt::TabFocusReason);
        return 0;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) {
    return ControlFromWidget(DialogControl(dialog, id));
}

int GetDlgCtrlID(HWND control) {
    QWidget* widget = ControlWidget(control);
    return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const std::string& text) {
    QWidget* control = DialogControl(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(ToolkitText(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(ToolkitText(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(ToolkitText(text));
    else
        return 0;
    return 1;
}

std::string GetDlgItemText(HWND dialog, int id) {
    QWidget* control = DialogControl(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control)) return AnsiText(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return AnsiText(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return AnsiText(button->text());
    return {};
}

BOOL SetWindowClientRect(HWND window, const RECT& client) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) return 0;
    widget->setGeometry(client.left, client.top, client.right - client.left,
                        client.bottom - client.top);
    return 1;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF, std::uint8_t alpha, DWORD flags) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget || (flags & LWA_ALPHA) == 0) return 0;
    widget->setWindowOpacity(alpha / 255.0);
    return 1;
}

BOOL PostKeyToControl(HWND control, WPARAM key) {
    QWidget* widget = ControlWidget(control);
    const int qtKey = QtKeyOfVirtualKey(key);
    if (!widget || qtKey == 0) return 0;
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
    return 1;
}

}  // namespace win
