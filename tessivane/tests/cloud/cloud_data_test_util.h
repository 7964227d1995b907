#pragma once

// What the cloud data page's tests share: the main window signed in as the fake service's
// sample user, on the cloud data page with its first folder loaded.

#include "../portal/portal_app_fixture.h"

#include <feature/cloud/data/cloud_file_list_model.h>
#include <generated/l10n.h>

#include <feature/cloud/data/cloud_data_bloc.h>
#include <feature/cloud/data/cloud_data_page.h>
#include <feature/portal/portal_select_item_widget.h>

#include <QListView>
#include <QTest>

namespace cloud_data_test {

/// Row of the cloud data entry in the navigation column.
constexpr int kNavigationRow = 4;

inline void pressNavigation(tessivane::PortalPage *page, int row)
{
    QWidget *widget = page->navigation()->row(row);
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

/// Starts the application in `language`, signs the sample user in and opens the cloud data
/// page; nullptr when it does not come up with its files.
inline tessivane::CloudDataPage *open(PortalAppFixture &app, const QString &language)
{
    app.service().addSampleRoutes();
    app.start(language.left(2));
    app.signIn(app.sampleUser());
    if (!QTest::qWaitFor([&] { return tessivane::read<tessivane::AppBloc>(app.app.get()).state().currentUser != nullptr; }, 10000)) {
        return nullptr;
    }
    pressNavigation(app.page(), kNavigationRow);
    auto *page = qobject_cast<tessivane::CloudDataPage *>(app.page()->content());
    if (page == nullptr) {
        return nullptr;
    }
    auto &bloc = tessivane::read<tessivane::CloudDataBloc>(page);
    if (!QTest::qWaitFor([&] { return !bloc.state().cloudData.list.isEmpty() && !bloc.state().loadMsg; }, 15000)) {
        return nullptr;
    }
    return page;
}

/// Waits until the state machine has been quiet for 300 ms.
inline void settle(tessivane::CloudDataBloc &bloc)
{
    int quiet = 0;
    int changes = 0;
    QMetaObject::Connection c = QObject::connect(&bloc, &tessivane::BlocBase::stateChanged, [&changes] { ++changes; });
    int seen = 0;
    while (quiet < 3) {
        QTest::qWait(100);
        quiet = seen == changes ? quiet + 1 : 0;
        seen = changes;
    }
    QObject::disconnect(c);
}

/// Where a row's more icon is, in the list's viewport.
inline QPoint moreIconOf(QListView *list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return QPoint(rect.right() - 20 - 8, rect.center().y());
}

/// Where a folder chip's more icon is, in the chip.
inline QPoint moreIconOf(QWidget *chip)
{
    return QPoint(chip->width() - 10 - 8, chip->height() / 2);
}

inline QList<QWidget *> chips(tessivane::CloudDataPage *page)
{
    QList<QWidget *> out;
    for (QWidget *chip : page->findChildren<QWidget *>(QStringLiteral("folder_chip"))) {
        if (chip->isVisible()) {
            out.append(chip);
        }
    }
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return out;
}

} // namespace cloud_data_test
