#include "feature/editor/view/editor_hotkey_widget.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "common/login_gate.h"
#include "widget/overlay_dialog.h"

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tessivane::editor {

namespace {

/// A field the user types into keeps its own keys (copy, undo, select all, delete).
bool takesTyping(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QComboBox *>(widget) && static_cast<const QComboBox *>(widget)->isEditable());
}

/// Whether a press on `widget` lands in a control that takes the focus for itself. A press on
/// a scroll area's viewport (the page of a several-line field, the rows of a list) belongs to
/// the area: Qt gives the area the focus, although the viewport itself takes none.
bool takesClick(QWidget *widget)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget()); area && area->viewport() == widget) {
        widget = area;
    }
    const QWidget *proxy = widget->focusProxy();
    return (widget->focusPolicy() & Qt::ClickFocus) || (proxy && (proxy->focusPolicy() & Qt::ClickFocus));
}

} // namespace

EditorHotkeyWidget::EditorHotkeyWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *page)
    : QObject(page)
    , m_controller(controller)
    , m_page(page)
{
    page->setFocusPolicy(Qt::StrongFocus);
    qApp->installEventFilter(this);
    read<EditorBloc>(page).listen(this, [this](const EditorState &previous, const EditorState &current) {
        if (previous.selectElementList != current.selectElementList && current.selectElementList.isEmpty() && m_page) {
            m_page->setFocus(Qt::OtherFocusReason);
        }
    });
}

EditorHotkeyWidget::~EditorHotkeyWidget()
{
    qApp->removeEventFilter(this);
}

Qt::KeyboardModifier EditorHotkeyWidget::controlModifier()
{
#ifdef Q_OS_MACOS
    return Qt::MetaModifier; // Qt swaps the two on a Mac: "Meta" is the Control key there
#else
    return Qt::ControlModifier;
#endif
}

Qt::Key EditorHotkeyWidget::controlKey()
{
#ifdef Q_OS_MACOS
    return Qt::Key_Meta;
#else
    return Qt::Key_Control;
#endif
}

bool EditorHotkeyWidget::inPage(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && m_page && (widget == m_page || m_page->isAncestorOf(widget));
}

bool EditorHotkeyWidget::handleShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_page) {
        return false;
    }
    EditorBloc &bloc = read<EditorBloc>(m_page);
    if (modifiers == Qt::NoModifier && key == Qt::Key_Delete) {
        bloc.add(EditorElementDeleteEvent{});
        return true;
    }
    if (modifiers != Qt::KeyboardModifiers(controlModifier())) {
        return false;
    }
    switch (key) {
    case Qt::Key_L:
        // Locks only: the shortcut never unlocks a locked selection.
        bloc.add(EditorElementLockEvent{true});
        return true;
    case Qt::Key_Z:
        m_controller.undo();
        return true;
    case Qt::Key_Y:
        m_controller.redo();
        return true;
    case Qt::Key_C:
        m_controller.updateCopyElement();
        return true;
    case Qt::Key_R:
        bloc.add(EditorElementRotateEvent{});
        return true;
    case Qt::Key_A:
        m_controller.selectAllElement();
        return true;
    case Qt::Key_S:
        if (!read<AppBloc>(m_page).state().currentUser) {
            LoginGate::openLoginDialog(m_page);
        } else {
            bloc.add(EditorSaveTemplateEvent{.isBackAction = false});
        }
        return true;
    case Qt::Key_P:
        bloc.add(EditorPrintPreviewEvent{m_page});
        return true;
    default:
        return false;
    }
}

bool EditorHotkeyWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!inPage(watched) || !OverlayDialog::openTags().isEmpty()) {
            break;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == controlKey()) {
            m_controller.updateHotKeyIsCtrl(true);
            break;
        }
        if (takesTyping(QApplication::focusWidget())) {
            break;
        }
        if (!key->isAutoRepeat() && handleShortcut(key->key(), key->modifiers() & ~Qt::KeypadModifier)) {
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        // Any release of Control ends multiple selection, wherever the focus went meanwhile.
        if (static_cast<QKeyEvent *>(event)->key() == controlKey() && m_controller.isPressCtrl()) {
            m_controller.updateHotKeyIsCtrl(false);
        }
        break;
    case QEvent::MouseButtonPress:
        // A press that no control takes for itself gives the keys back to the page.
        if (inPage(watched) && !takesClick(static_cast<QWidget *>(watched))) {
            m_page->setFocus(Qt::MouseFocusReason);
        }
        break;
    case QEvent::Show:
        if (watched == m_page) {
            m_page->setFocus(Qt::OtherFocusReason);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace tessivane::editor
