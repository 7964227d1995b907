#pragma once

#include <QList>
#include <QPoint>
#include <QTest>

#include <feature/portal/portal_menu_panel.h>
#include <widget/overlay_dialog.h>

// Pop-up menu helpers the main window's tests share.

/// Clicks row `row` (from 0) of an open pop-up menu.
inline void tapMenuRow(tessivane::PortalMenuPanel *menu, int row)
{
    const QPoint at(menu->box().left() + 20, menu->box().top() + row * tessivane::PortalMenuPanel::kRowHeight + 15);
    QTest::mousePress(menu, Qt::LeftButton, {}, at);
    QTest::mouseRelease(menu, Qt::LeftButton, {}, at);
}

/// The pop-up menus open now, oldest first.
inline QList<tessivane::PortalMenuPanel *> openMenus()
{
    QList<tessivane::PortalMenuPanel *> menus;
    for (const QString &tag : tessivane::OverlayDialog::openTags()) {
        if (auto *menu = qobject_cast<tessivane::PortalMenuPanel *>(tessivane::OverlayDialog::view(tag))) {
            menus.append(menu);
        }
    }
    return menus;
}
