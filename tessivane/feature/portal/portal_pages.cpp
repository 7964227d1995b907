/*
 * Gives the main window's two hooks into other areas. pageFor picks which area page fills the
 * content area for a PortalType, and shellOpeners returns one lambda per dialog or action that
 * other routes' pages may trigger. Each opener builds its dialog only when called, shows it on the
 * widget it is given and gives every overlay a fresh tag.
 */
#include "feature/portal/portal_pages.h"

#include "feature/account/user/account_user_page.h"
#include "feature/cloud/data/cloud_data_page.h"
#include "feature/cloud/template/cloud_template_main_page.h"
#include "feature/copy/copy_page.h"
#include "feature/create/create_bloc.h"
#include "feature/create/create_page.h"
#include "feature/account/feedback/feedback_page.h"
#include "feature/home/home_page.h"
#include "feature/local/local_template_page.h"
#include "feature/portal/portal_bloc.h"
#include "feature/print/print/print_preview_page.h"
#include "feature/share/share_page.h"
#include "model/entity/template_data.h"
#include "widget/overlay_dialog.h"

namespace tessivane {

// The caller takes the page: it is made as a child of `parent` and nothing here keeps it.
QWidget *PortalPages::pageFor(PortalType type, QWidget *parent)
{
    switch (type) {
    case PortalType::Shared:
        return new SharePage(parent);
    case PortalType::Local:
        return new LocalTemplatePage(parent);
    case PortalType::Cloud:
        return new CloudTemplateMainPage(parent);
    case PortalType::CloudData:
        return new CloudDataPage(parent);
    case PortalType::User:
        return new AccountUserPage(parent);
    // These types break out of the switch instead of returning, so they share the fallback below.
    case PortalType::Home:
    case PortalType::Document:
    case PortalType::Store:
    case PortalType::Help:
    case PortalType::Set:
        break;
    }
    // Reached for Home, for the five types listed above and for any value outside the enumeration,
    // so a page is always returned.
    return new HomePage(parent);
}

PortalPages::Openers PortalPages::shellOpeners()
{
    // Designated initialisers, so every field not named here keeps its default.
    return {
        .feedback = [](QWidget *context) { FeedbackPage(OverlayDialog::newTag()).show(context); },
        .createLabel = [](QWidget *context) { CreatePage(OverlayDialog::newTag()).show(context); },
        .copy =
            [](QWidget *context, const QString &name, std::function<void(const QString &, const FolderData &)> onSave) {
                CopyPage(name, std::move(onSave), OverlayDialog::newTag()).show(context);
            },
        .printPreview =
            [](QWidget *context, const TemplateData &templateData) { PrintPreviewPage::open(context, templateData, 0); },
        .labelSetting =
            [](QWidget *context,
               const TemplateData &record,
               std::function<void(const TemplateData &record, const TemplateData &inMm)> onSave) {
                // The caller's callback is moved into the confirm lambda, so it lives as long as
                // the dialog's copy of that lambda.
                CreatePage(OverlayDialog::newTag(), record, [onSave = std::move(onSave)](const TemplateData &confirmed) {
                    // An empty callback is allowed and makes confirming only close the dialog.
                    // Otherwise it gets the record as confirmed and the same record converted to
                    // millimetres.
                    if (onSave) {
                        onSave(confirmed, CreateBloc::convertedRecord(confirmed, TemplateUnit::Mm));
                    }
                }).show(context);
            },
        .userInfoChanged =
            [](QWidget *context) {
                try {
                    portal::PortalEvent::getUserInfo().send(context);
                } catch (const ProviderNotFoundException &) {
                    // A page shown outside the main window has no user box to refresh.
                }
            },
    };
}

} // namespace tessivane
