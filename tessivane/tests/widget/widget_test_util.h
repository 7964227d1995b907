#pragma once

#include "widget/overlay_dialog.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

/// Small helpers of the widget tests: finding the open overlay views and clicking into them.
namespace widget_test {

/// The child named `name` of the view open under `tag`, or nullptr.
template<typename T = QWidget>
T *inOverlay(const QString &tag, const QString &name)
{
    QWidget *view = tessivane::OverlayDialog::view(tag);
    return view != nullptr ? view->findChild<T *>(name) : nullptr;
}

/// A left click in the middle of `widget`.
inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, button, {}, widget->rect().center());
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

} // namespace widget_test
