#pragma once

#include "../portal/portal_app_fixture.h"

#include <feature/editor/view/editor_page.h>
#include <generated/l10n.h>
#include <model/entity/template_data.h>

namespace editor_gallery {

/// Starts the application in `language` against the sample service and opens a new 60 × 40 mm
/// label in the editor page (the scenes of both editor galleries start there).
inline tessivane::editor::EditorPage *openNewLabel(PortalAppFixture &app, const QString &language)
{
    app.service().addSampleRoutes();
    app.start(language.left(2));
    tessivane::TemplateData record;
    record.name = tessivane::S::current().home_create_label();
    record.width = QStringLiteral("60");
    record.height = QStringLiteral("40");
    app.app->navigator()->pushRoute(QStringLiteral("/editor"), record);
    return qobject_cast<tessivane::editor::EditorPage *>(app.app->navigator()->currentRoute()->page());
}

} // namespace editor_gallery
