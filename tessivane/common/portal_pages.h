#pragma once

#include "model/bean/folder_data.h"
#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QString>

#include <any>
#include <functional>

class QWidget;

namespace tessivane {

class ProviderScope;

/// Where the pages meet the screens of the other areas: a page pushes a route by its name, and
/// opens the dialogs of other areas that the shell provides to its routes.
namespace PortalPages {

/// The dialogs of other areas a page opens; the shell provides them to every route.
struct Openers
{
    std::function<void(QWidget *context)> feedback;
    std::function<void(QWidget *context)> createLabel;
    std::function<void(QWidget *context,
                       const QString &name,
                       std::function<void(const QString &, const FolderData &)> onSave)>
        copy;
    std::function<void(QWidget *context, const TemplateData &templateData)> printPreview;
    /// The label-setting dialog on `record`; `onSave` gets the confirmed record and the same
    /// record in millimetres.
    std::function<void(QWidget *context,
                       const TemplateData &record,
                       std::function<void(const TemplateData &record, const TemplateData &inMm)> onSave)>
        labelSetting;
    /// Tells the main window that the signed-in user's profile changed.
    std::function<void(QWidget *context)> userInfoChanged;
};

/// Provides `openers` to everything below `scope` (the shell to its routes; a test to a view
/// tree of its own).
TESSIVANE_EXPORT void provide(ProviderScope *scope, Openers openers);

/// Pushes the route `name` from `context` and forgets its result; a route that cannot be made
/// is logged and nothing else happens.
TESSIVANE_EXPORT void pushRoute(QWidget *context, const QString &name, const std::any &arguments = {});

/// The feedback dialog (signed-in users only).
TESSIVANE_EXPORT void openFeedback(QWidget *context);
/// The new-label dialog.
TESSIVANE_EXPORT void openCreateLabel(QWidget *context);
/// The copy dialog, starting with `name`; `onSave` gets the new name and the chosen folder.
TESSIVANE_EXPORT void openCopy(QWidget *context,
                               const QString &name,
                               std::function<void(const QString &, const FolderData &)> onSave);
/// The print preview of `templateData`, on its first canvas image.
TESSIVANE_EXPORT void openPrintPreview(QWidget *context, const TemplateData &templateData);
/// The label-setting dialog on `record`; `onSave` gets the confirmed record and the same record
/// in millimetres.
TESSIVANE_EXPORT void openLabelSetting(QWidget *context,
                                       const TemplateData &record,
                                       std::function<void(const TemplateData &record, const TemplateData &inMm)> onSave);
/// Has the main window show the signed-in user's new picture and nickname (nothing for a page
/// outside the main window).
TESSIVANE_EXPORT void userInfoChanged(QWidget *context);

} // namespace PortalPages

} // namespace tessivane
