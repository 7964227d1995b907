#include "widget/panel_scroll_area.h"

#include "widget/dialog_panel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace tessivane {

namespace {

bool changesOnWheel(const QWidget *widget)
{
    return (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget))
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget);
}

/// The wheel control `widget` is or lies in, up to the nearest scrolling view.
QWidget *wheelControlOf(QWidget *widget)
{
    for (QWidget *w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QScrollBar *>(w) || qobject_cast<QAbstractScrollArea *>(w)) {
            return nullptr;
        }
        if (changesOnWheel(w)) {
            return w;
        }
    }
    return nullptr;
}

/// The panel column `control` lies in: its nearest scrolling view, when that is a panel's.
PanelScrollArea *columnOf(QWidget *control)
{
    for (QWidget *w = control->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            return qobject_cast<PanelScrollArea *>(area);
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

bool holdsFocus(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return control->hasFocus() || (focus != nullptr && control->isAncestorOf(focus));
}

/// Watches the whole application once the first panel column exists. A wheel that Qt hands to a
/// control of a column goes to the column's page instead; before a control of a column is first
/// shown, it loses the focus a wheel would give it (Qt gives that focus before any filter runs).
class PanelWheelFilter final : public QObject
{
public:
    using QObject::QObject;

    static void ensureInstalled()
    {
        static QPointer<PanelWheelFilter> s_filter;
        if (!s_filter && qApp != nullptr) {
            s_filter = new PanelWheelFilter(qApp);
            qApp->installEventFilter(s_filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget != nullptr && changesOnWheel(widget) && columnOf(widget) != nullptr
                && (widget->focusPolicy() & ~Qt::StrongFocus) != 0) {
                widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & Qt::StrongFocus));
            }
            return false;
        }
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        QWidget *control = PanelScrollArea::guardedControl(qobject_cast<QWidget *>(watched));
        if (control == nullptr) {
            return false;
        }
        PanelScrollArea *column = columnOf(control);
        auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *page = column->viewport();
        QWheelEvent scroll(page->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                           wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                           wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(page, &scroll);
        wheel->accept();
        return true;
    }
};

} // namespace

PanelScrollArea::PanelScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    // A thin bar whose handle stands out from its track, as in every list of the program: the
    // platform bar draws its track darker than its handle, which reads as a bar running backwards.
    setStyleSheet(DialogPanel::thinScrollBarStyle());
    PanelWheelFilter::ensureInstalled();
}

QWidget *PanelScrollArea::guardedControl(QWidget *widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    QWidget *control = wheelControlOf(widget);
    if (control == nullptr || holdsFocus(control) || columnOf(control) == nullptr) {
        return nullptr;
    }
    return control;
}

} // namespace tessivane
