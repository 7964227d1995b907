#pragma once

#include "feature/portal/portal_type.h"
#include "model/bean/folder_data.h"
#include "model/entity/template_data.h"

#include <QString>

#include <any>
#include <functional>

class QWidget;

namespace tessivane {

/// Where the main window meets the pages and dialogs of the other subsystems: the page each
/// `PortalType` shows in the content area, and the dialogs the main window and the home page
/// open. A subsystem that lands replaces its stand-in here.
namespace PortalPages {

/// The page of `type` for the content area, made under `parent`: `Home` (and every type without
/// a page of its own) the home page; `Shared`, `Local`, `Cloud`, `CloudData` and `User` their
/// subsystems' pages.
QWidget *pageFor(PortalType type, QWidget *parent);

/// Pushes the route `name` from `context` and forgets its result; a route that cannot be made
/// is logged and nothing else happens.
void pushRoute(QWidget *context, const QString &name, const std::any &arguments = {});

/// The feedback dialog (signed-in users only).
void openFeedback(QWidget *context);
/// The new-label dialog.
void openCreateLabel(QWidget *context);
/// The copy dialog, starting with `name`; `onSave` gets the new name and the chosen folder.
void openCopy(QWidget *context,
              const QString &name,
              std::function<void(const QString &, const FolderData &)> onSave);
/// The print preview of `templateData`, on its first canvas image.
void openPrintPreview(QWidget *context, const TemplateData &templateData);

} // namespace PortalPages

} // namespace tessivane
