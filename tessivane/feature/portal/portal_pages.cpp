#include "feature/portal/portal_pages.h"

#include "common/error_hooks.h"
#include "feature/account/user/account_user_page.h"
#include "feature/cloud/data/cloud_data_page.h"
#include "feature/cloud/template/cloud_template_main_page.h"
#include "feature/copy/copy_page.h"
#include "feature/create/create_page.h"
#include "feature/account/feedback/feedback_page.h"
#include "feature/home/home_page.h"
#include "feature/local/local_template_page.h"
#include "feature/print/print/print_preview_page.h"
#include "feature/share/share_page.h"
#include "generated/l10n.h"
#include "model/entity/template_data.h"
#include "router_holder.h"
#include "widget/overlay_dialog.h"

#include <QPointer>

namespace tessivane {

namespace {

QCoro::Task<> pushAndForget(QPointer<QWidget> context, QString name, std::any arguments)
{
    if (!context) {
        co_return;
    }
    try {
        QCoro::Task<QVariant> pushing = RouterExtension::push(context, name, arguments);
        co_await pushing;
    } catch (...) {
        ErrorHooks::uncaughtError(ErrorHooks::describe(std::current_exception()));
    }
}

} // namespace

QWidget *PortalPages::pageFor(PortalType type, QWidget *parent)
{
    const S &s = S::current();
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
    case PortalType::Home:
    case PortalType::Document:
    case PortalType::Store:
    case PortalType::Help:
    case PortalType::Set:
        break;
    }
    return new HomePage(parent);
}

void PortalPages::pushRoute(QWidget *context, const QString &name, const std::any &arguments)
{
    pushAndForget(context, name, arguments);
}

void PortalPages::openFeedback(QWidget *context)
{
    FeedbackPage(OverlayDialog::newTag()).show(context);
}

void PortalPages::openCreateLabel(QWidget *context)
{
    CreatePage(OverlayDialog::newTag()).show(context);
}

void PortalPages::openCopy(QWidget *context,
                           const QString &name,
                           std::function<void(const QString &, const FolderData &)> onSave)
{
    CopyPage(name, std::move(onSave), OverlayDialog::newTag()).show(context);
}

void PortalPages::openPrintPreview(QWidget *context, const TemplateData &templateData)
{
    PrintPreviewPage::open(context, templateData, 0);
}

} // namespace tessivane
