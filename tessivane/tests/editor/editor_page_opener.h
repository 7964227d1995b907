#pragma once

#include "../portal/portal_app_fixture.h"

#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_page.h>
#include <model/entity/template_data.h>

#include <QApplication>
#include <QTest>

/// The editor page the running application shows, if it shows one.
inline tessivane::editor::EditorPage *shownEditorPage(PortalAppFixture &fixture)
{
    return qobject_cast<tessivane::editor::EditorPage *>(fixture.app->navigator()->currentRoute()->page());
}

/// Starts the application against the fake service's sample routes and opens `record` in the
/// editor page; the page once its state machine holds the page's canvas, else null.
inline tessivane::editor::EditorPage *openEditorPage(PortalAppFixture &fixture, const tessivane::TemplateData &record)
{
    fixture.service().addSampleRoutes();
    fixture.start();
    fixture.app->navigator()->pushRoute(QStringLiteral("/editor"), record);
    tessivane::editor::EditorPage *page = shownEditorPage(fixture);
    if (page == nullptr || !QTest::qWaitFor([page] {
            return tessivane::read<tessivane::EditorBloc>(page).state().editorConfigController == page->controller();
        })) {
        return nullptr;
    }
    return page;
}

/// The same for a new label of `width` × `height` mm named `name`, in a window of `windowSize`
/// that has the keyboard, as a person's has when clicking into it.
inline tessivane::editor::EditorPage *openActiveEditorPage(PortalAppFixture &fixture, const QString &name, const QString &width,
                                                   const QString &height, QSize windowSize)
{
    tessivane::TemplateData record;
    record.name = name;
    record.width = width;
    record.height = height;
    tessivane::editor::EditorPage *page = openEditorPage(fixture, record);
    if (page == nullptr) {
        return nullptr;
    }
    page->window()->resize(windowSize);
    QApplication::setActiveWindow(page->window());
    return QTest::qWaitForWindowActive(page->window()) ? page : nullptr;
}
