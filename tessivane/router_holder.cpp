/*
 * Maps each route name to a builder that fills a new route's provider scope with the state
 * machines its screen and dialogs need, then sets that screen as the route's page. generateRoutes
 * searches the fixed table by exact name, makes a hidden route under the parent, and provides the
 * shell openers. It then runs the matching builder, so the openers are in the scope before any
 * builder makes its screen. Builders only register factories, and each factory reads its needs
 * from the route's scope or the scopes above it, such as the repositories and print dispatcher the
 * application root provides. A route's argument arrives as std::any, and a builder that needs one
 * checks its type and throws RouteException when it does not match.
 */
#include "router_holder.h"

#include "common/login_gate.h"
#include "common/navigator.h"
#include "common/portal_pages.h"
#include "common/provider.h"
#include "common/server_consent.h"
#include "common/sql_data_dialog_opener.h"
#include "feature/account/login/account_login_dialog.h"
#include "feature/account/account_routes.h"
#include "feature/app/app_bloc.h"
#include "feature/cloud/data/cloud_data_bloc.h"
#include "feature/cloud/template/cloud_template_main_bloc.h"
#include "feature/cloud/template/cloud_template_main_page.h"
#include "feature/copy/copy_bloc.h"
#include "feature/create/create_bloc.h"
#include "feature/document/crop/document_crop_bloc.h"
#include "feature/document/editor/document_editor_bloc.h"
#include "feature/document/editor/document_editor_page.h"
#include "feature/document/pdf/document_pdf_bloc.h"
#include "feature/document/pdf/document_pdf_page.h"
#include "feature/document/split/document_pdf_split_bloc.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/bloc/print_hand_off.h"
#include "feature/editor/view/editor_page.h"
#include "feature/home/home_bloc.h"
#include "feature/local/local_template_bloc.h"
#include "feature/portal/portal_bloc.h"
#include "feature/portal/portal_page.h"
#include "feature/portal/portal_pages.h"
#include "feature/print/data/print_data_bloc.h"
#include "feature/print/print/print_preview_bloc.h"
#include "feature/print/print/print_preview_page.h"
#include "printing/printer_manage_bloc.h"
#include "feature/share/share_bloc.h"
#include "feature/splash/splash_bloc.h"
#include "feature/splash/splash_page.h"
#include "feature/sql/sql_bloc.h"
#include "feature/sql/sql_data_dialog.h"
#include "generated/l10n.h"
#include "model/entity/template_data.h"
#include "model/repository/client_repository.h"
#include "model/repository/local_template_repository.h"
#include "model/repository/resource_repository.h"

#include <functional>

namespace tessivane {

namespace {

/// Builds one route: its state machines go into the route's scope (each made on first lookup),
/// then its screen is made under the route.
using RouteBuilder = std::function<void(PageRoute *route, const std::any &arguments, const QDateTime &startTime)>;

/// A state machine of the route, made from what the view tree above it provides.
template<typename B, typename... Needs>
void provideBloc(PageRoute *route)
{
    // The lambda captures only the route and calls readShared for each type in Needs when the
    // factory runs, not when the route is built. The pack expands to one constructor argument per
    // type, in the order given. For example, provideBloc<PrintPreviewBloc, PrinterManageBloc>
    // passes the dispatcher provided at the application root.
    route->scope()->provide<B>([route] { return makeBloc<B>(readShared<Needs>(route)...); });
}

/// What the shell hands every route's pages that open another area's screen: the sign-in
/// dialog, the data-source dialog, the print preview, and the feedback, new-label and copy
/// dialogs.
void provideShellOpeners(PageRoute *route)
{
    PortalPages::provide(route->scope(), PortalPages::shellOpeners());
    LoginGate::provide(route->scope(), [](QWidget *context) { AccountLoginDialog::open(context); });
    SqlDataDialogOpener::provide(route->scope(), SqlDataDialog::opener());
    // Each hand-off makes a new PrintPreviewPage from the tag, template and canvas image index,
    // and shows it over the widget passed in. Nothing here keeps a pointer to the page.
    PrintHandOff::provide(route->scope(),
                          [](const QString &tag, const TemplateData &templateData, int canvasImageIndex, QWidget *context) {
                              (new PrintPreviewPage(tag, templateData, canvasImageIndex))->show(context);
                          });
}

// Only the splash screen uses the start time; every other builder ignores it.
void splashRoute(PageRoute *route, const std::any &, const QDateTime &startTime)
{
    provideBloc<SplashBloc, ClientRepository, ResourceRepository>(route);
    route->setPage(new SplashPage(startTime, route));
}

// The portal hosts several areas in one screen, so it provides the state machines of all of them
// together. Each type is provided once.
void portalRoute(PageRoute *route, const std::any &, const QDateTime &)
{
    provideBloc<PortalBloc, ClientRepository, ResourceRepository>(route);
    provideBloc<HomeBloc, ResourceRepository>(route);
    provideBloc<LocalTemplateBloc, LocalTemplateRepository, ResourceRepository>(route);
    provideBloc<CreateBloc>(route);
    provideBloc<CopyBloc, ResourceRepository>(route);
    provideBloc<CloudTemplateMainBloc, ResourceRepository>(route);
    provideBloc<ShareBloc, ResourceRepository>(route);
    provideBloc<CloudDataBloc, ResourceRepository>(route);
    provideBloc<PrintPreviewBloc, PrinterManageBloc>(route);
    provideBloc<PrintDataBloc>(route);
    AccountRoutes::provideAccountBlocs(route);
    AccountRoutes::provideUserBlocs(route);
    route->setPage(new PortalPage(route));
}

void editorRoute(PageRoute *route, const std::any &arguments, const QDateTime &)
{
    // The pointer form of any_cast gives nullptr when the argument is empty or holds another type,
    // so a wrong argument throws before any state machine or page is made.
    const auto *templateData = std::any_cast<TemplateData>(&arguments);
    if (templateData == nullptr) {
        throw RouteException(QStringLiteral("/editor needs the template to open"));
    }
    provideBloc<EditorBloc, LocalTemplateRepository, ResourceRepository>(route);
    // The editor's print hand-off opens the print preview over this route.
    provideBloc<PrintPreviewBloc, PrinterManageBloc>(route);
    provideBloc<PrintDataBloc>(route);
    // The label-setting dialog.
    provideBloc<CreateBloc>(route);
    // The data-source dialogs; their state lasts as long as the editor is open.
    provideBloc<SqlBloc, ResourceRepository>(route);
    // The element panels ask the data-source state machine before they read a label's server.
    route->scope()->provide<ServerConsent>([route] { return std::shared_ptr<ServerConsent>(readShared<SqlBloc>(route)); });
    AccountRoutes::provideAccountBlocs(route);
    route->setPage(new editor::EditorPage(*templateData, route));
}

void pdfRoute(PageRoute *route, const std::any &, const QDateTime &)
{
    provideBloc<document::DocumentPdfBloc, ResourceRepository>(route);
    provideBloc<document::DocumentPdfSplitBloc>(route);
    provideBloc<document::DocumentCropBloc>(route);
    route->setPage(new document::DocumentPdfPage(route));
}

void pdfEditorRoute(PageRoute *route, const std::any &arguments, const QDateTime &)
{
    // Two argument forms are accepted: a bare list of page images, or DocumentPages, which also
    // carries a name, a renderer and a folder. A std::any holds one type, so at most one of these
    // pointers is non-null.
    const auto *pages = std::any_cast<QList<QByteArray>>(&arguments);
    const auto *named = std::any_cast<document::DocumentPages>(&arguments);
    if (pages == nullptr && named == nullptr) {
        throw RouteException(QStringLiteral("/pdfEditor needs the page images to edit"));
    }
    provideBloc<document::DocumentEditorBloc, PrinterManageBloc>(route);
    // The named form is used whenever it is present; otherwise the bare list is dereferenced,
    // which the check above guarantees is non-null.
    route->setPage(named != nullptr ? new document::DocumentEditorPage(named->pages, route, named->name, named->renderer,
                                                                     named->folder)
                                    : new document::DocumentEditorPage(*pages, route));
}

void cloudTemplateRoute(PageRoute *route, const std::any &, const QDateTime &)
{
    provideBloc<CloudTemplateMainBloc, ResourceRepository>(route);
    // The dialogs the page opens: new label, copy, print preview, sign-in.
    provideBloc<CreateBloc>(route);
    provideBloc<CopyBloc, ResourceRepository>(route);
    provideBloc<PrintPreviewBloc, PrinterManageBloc>(route);
    provideBloc<PrintDataBloc>(route);
    AccountRoutes::provideAccountBlocs(route);
    route->setPage(new CloudTemplateMainPage(route));
}

struct RouteEntry
{
    const char *name;
    RouteBuilder build;
};

// Names are compared exactly, in table order, and the first match wins. The reset-password and
// feedback entries hand the route to AccountRoutes and ignore the argument and the start time.
const RouteEntry routeTable[] = {
    {"/portal", portalRoute},
    {"/splash", splashRoute},
    {"/resetPassword", [](PageRoute *route, const std::any &, const QDateTime &) { AccountRoutes::buildResetPasswordRoute(route); }},
    {"/editor", editorRoute},
    {"/feedBackPage", [](PageRoute *route, const std::any &, const QDateTime &) { AccountRoutes::buildFeedbackRoute(route); }},
    {"/cloud/template/main", cloudTemplateRoute},
    {"/pdf", pdfRoute},
    {"/pdfEditor", pdfEditorRoute},
};

} // namespace

PageRoute *RouterHolder::generateRoutes(const QString &name,
                                        const std::any &arguments,
                                        const QDateTime &startTime,
                                        QWidget *parent)
{
    for (const RouteEntry &entry : routeTable) {
        if (name == QLatin1String(entry.name)) {
            // The route is held in a unique_ptr while it is built, so if provideShellOpeners or
            // the builder throws (RouteException included), the route is deleted instead of left
            // behind.
            auto route = std::make_unique<PageRoute>(name, parent);
            // The route stays hidden while its scope and screen are built; showing it is up to the
            // caller.
            route->hide();
            provideShellOpeners(route.get());
            entry.build(route.get(), arguments, startTime);
            // Ownership passes to the caller only once the route is fully built.
            return route.release();
        }
    }
    // No route is made for an unknown name.
    return nullptr;
}

} // namespace tessivane
