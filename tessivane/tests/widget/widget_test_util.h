#pragma once

#include "widget/overlay_dialog.h"
#include "widget/template_list_widget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <optional>

/// Small helpers of the widget tests: finding the open overlay views and clicking into them.
namespace widget_test {

/// The child named `name` of the view open under `tag`, or nullptr.
template<typename T = QWidget>
T *inOverlay(const QString &tag, const QString &name)
{
    QWidget *view = tessivane::OverlayDialog::view(tag);
    return view != nullptr ? view->findChild<T *>(name) : nullptr;
}

/// The line editor of the field named `name` in `view` (the field itself or the one inside it),
/// or nullptr.
inline QLineEdit *editorIn(QWidget *view, const char *name)
{
    auto *field = view->findChild<QWidget *>(QString::fromLatin1(name));
    if (field == nullptr) {
        return nullptr;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        return edit;
    }
    return field->findChild<QLineEdit *>();
}

/// Replaces the text of the field named `name` in `view` by typing `text`.
inline void typeText(QWidget *view, const char *name, const QString &text)
{
    QLineEdit *edit = editorIn(view, name);
    QVERIFY2(edit != nullptr, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

/// A left click in the middle of `widget`.
inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, button, {}, widget->rect().center());
}

/// The pointer entering `widget` (hover highlights and hints), without moving a real cursor.
inline void hover(QWidget *widget)
{
    QVERIFY(widget != nullptr);
    const QPointF at(2, 2);
    QEnterEvent enter(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &enter);
}

/// The layer of the entry under `tag`: the mask its view lies on.
inline QWidget *overlayLayer(const QString &tag)
{
    QWidget *view = tessivane::OverlayDialog::view(tag);
    return view != nullptr ? view->parentWidget() : nullptr;
}

/// A click on the mask of the entry under `tag`, beside its view.
inline void clickMask(const QString &tag)
{
    QWidget *layer = overlayLayer(tag);
    QVERIFY(layer != nullptr);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
}

/// Escape pressed while the entry under `tag` is on top.
inline void pressBack(const QString &tag)
{
    QWidget *layer = overlayLayer(tag);
    QVERIFY(layer != nullptr);
    QTest::keyClick(layer, Qt::Key_Escape);
}

/// Closes every open entry, so a test starts with none.
inline void closeAllOverlays()
{
    for (const QString &tag : tessivane::OverlayDialog::openTags()) {
        tessivane::OverlayDialog::dismiss(tag);
    }
    QApplication::processEvents();
}

/// The open entry whose view is named `name`, or an empty tag.
inline QString openTagOf(const QString &name)
{
    for (const QString &tag : tessivane::OverlayDialog::openTags()) {
        QWidget *view = tessivane::OverlayDialog::view(tag);
        if (view != nullptr && view->objectName() == name) {
            return tag;
        }
    }
    return QString();
}

/// The rows of a gallery's data function: its scenes are rendered in Chinese and in English.
inline void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

/// The view of the top-most entry, or nullptr.
inline QWidget *topView()
{
    const QStringList tags = tessivane::OverlayDialog::openTags();
    return tags.isEmpty() ? nullptr : tessivane::OverlayDialog::view(tags.last());
}

/// The windows on screen.
inline QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            windows.append(widget);
        }
    }
    return windows;
}

/// A visible window the dialogs open over.
inline QWidget *makeHostWindow(QSize size = QSize(900, 640))
{
    auto *host = new QWidget;
    host->resize(size);
    host->move(40, 40);
    host->show();
    tessivane::OverlayDialog::setHostWindow(host);
    return host;
}

/// Presses `button` on card `index` of `grid`, at `at` in card coordinates (its middle when not
/// given).
inline void pressCard(tessivane::TemplateListWidget *grid,
                      int index,
                      Qt::MouseButton button = Qt::LeftButton,
                      std::optional<QPoint> at = std::nullopt)
{
    QVERIFY(grid != nullptr);
    const QRect card = grid->cardRect(index);
    QVERIFY(!card.isEmpty());
    QTest::mousePress(grid->viewport(),
                      button,
                      {},
                      card.topLeft() + at.value_or(card.center() - card.topLeft()));
}

/// Moves the pointer onto card `index` of `grid` (-1: off every card).
inline void hoverCard(tessivane::TemplateListWidget *grid, int index)
{
    const QPoint at = index >= 0 ? grid->cardRect(index).center() : QPoint(-10, -10);
    QMouseEvent move(QEvent::MouseMove,
                     at,
                     grid->viewport()->mapToGlobal(at),
                     Qt::NoButton,
                     Qt::NoButton,
                     {});
    QApplication::sendEvent(grid->viewport(), &move);
}

/// Whether every card of `grid` in view shows its preview picture.
inline bool previewsShown(tessivane::TemplateListWidget *grid)
{
    const auto [first, last] = grid->visibleRange();
    for (int i = first; i <= last; ++i) {
        if (grid->model()
                ->index(i, 0)
                .data(tessivane::TemplateListWidget::PreviewRole)
                .value<QImage>()
                .isNull()) {
            return false;
        }
    }
    return last >= first;
}

} // namespace widget_test
