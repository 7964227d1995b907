/*
 * Builds the root widget. It provides the long-lived objects in a scope attached to itself, reads
 * the app state machine from that scope, and applies its locale and theme now and again whenever
 * either changes. It then makes the navigator, whose route factory forwards the start time to the
 * route table, attaches it to the global navigator key and pushes the first route. Finally it
 * gives the process-wide HTTP interceptor a reader of the current locale and sign-in token. The
 * destructor removes both global hooks.
 */
#include "tessivane_app.h"

#include "common/navigator.h"
#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "printing/printer_manage_bloc.h"
#include "printing/printer_repository.h"
#include "generated/l10n.h"
#include "model/entity/client_entity.h"
#include "model/local/cache_util.h"
#include "model/local/local_client_store.h"
#include "model/remote/business_service.h"
#include "model/remote/header_interceptor.h"
#include "model/remote/http_client_holder.h"
#include "model/repository/client_repository.h"
#include "model/repository/local_template_repository.h"
#include "model/repository/resource_repository.h"
#include "router_holder.h"

#include <zuno_protocol_communicator_ble/central/ble_central.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QPalette>
#include <QStyle>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// The application's accent and text-selection colours.
constexpr QRgb primaryColor = 0xFF003591;
constexpr QRgb selectionColor = 0x807DBCFA;

} // namespace

TessivaneApp::TessivaneApp(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // This must come first: read<AppBloc> and the navigator's routes look objects up in the scope
    // attached here.
    provideRootObjects();

    // The application view: the navigator on its first route, in the saved language.
    AppBloc &app = read<AppBloc>(this);
    applyAppearance(app.state());
    // Only a locale or theme change reapplies the appearance; other state changes, such as a
    // sign-in, leave the translators and palette alone.
    app.listen(this, [this](const app::AppState &previous, const app::AppState &current) {
        if (previous.locale != current.locale || previous.colorTheme != current.colorTheme) {
            applyAppearance(current);
        }
    });

    // The start time is copied into the factory, so the factory does not reach back into this
    // widget.
    const QDateTime startTime = m_options.startTime;
    m_navigator = new Navigator(
        [startTime](const QString &name, const std::any &arguments, QWidget *parent) {
            return RouterHolder::generateRoutes(name, arguments, startTime, parent);
        },
        &routeObserver(),
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    // The destructor detaches the key again, so the global key never points at a destroyed
    // navigator.
    globalNavigatorKey().attach(m_navigator);
    m_navigator->pushRoute(m_options.initialRoute);

    // From the first screen on, requests carry the application's headers.
    std::weak_ptr<AppBloc> weakApp = readShared<AppBloc>(this);
    HttpClientHolder::instance().interceptor().setStateReader(
        [weakApp]() -> std::optional<RequestHeaderState> {
            const std::shared_ptr<AppBloc> bloc = weakApp.lock();
            if (!bloc) {
                return std::nullopt;
            }
            const app::AppState &state = bloc->state();
            return RequestHeaderState{
                .localeTag = state.locale ? state.locale->toString() : QString(),
                .token = state.currentUser ? state.currentUser->token : QString(),
            };
        });
}

TessivaneApp::~TessivaneApp()
{
    // The reader is cleared first, so that after this widget goes the singleton keeps no function
    // tied to it.
    HttpClientHolder::instance().interceptor().setStateReader({});
    globalNavigatorKey().attach(nullptr);
}

void TessivaneApp::provideRootObjects()
{
    ProviderScope *scope = ProviderScope::attach(this);
    // One BusinessService instance is shared by the client, resource and printer repositories.
    const auto service = std::make_shared<BusinessService>();
    const std::shared_ptr<LocalStore> store = m_options.store;

    const auto clients = std::make_shared<LocalClientStore>(store, m_options.credentials);
    scope->provide<ClientRepository>([service, clients] {
        return std::make_shared<ClientRepository>(clients, service);
    });
    scope->provide<ResourceRepository>([service] { return std::make_shared<ResourceRepository>(service); });
    // The printer and template repositories are made at once rather than through a factory. The
    // printer repository is read immediately below anyway.
    scope->provideValue(std::make_shared<PrinterRepository>(store, service));
    scope->provideValue(std::make_shared<LocalTemplateRepository>(store));

    const Options &o = m_options;
    // Capturing the reference o by copy gives the factory its own copy of the options. The locale
    // callback stores the chosen locale through CacheUtil.
    scope->provide<AppBloc>([o] {
        return makeBloc<AppBloc>(o.savedColorTheme, o.savedLocale, o.packageInfo, [](intl::Locale locale) -> QCoro::Task<> {
            CacheUtil::setSelectLocale(locale);
            co_return;
        });
    });
    // The print dispatcher starts with the application: it loads the printer models and
    // reconnects the last printer whether or not a screen has asked for it yet.
    if (o.bleCentral) {
        // Without a central, no BleCentral is provided at this level.
        scope->provideValue(o.bleCentral);
    }
    // The dispatcher is started here, during construction, even when bleCentral is null.
    scope->provideValue(PrinterManageBloc::start(readShared<PrinterRepository>(this), o.bleCentral,
                                                 o.systemPrinters));
}

void TessivaneApp::applyAppearance(const app::AppState &state)
{
    AppLocalizationDelegate::apply(state.locale);
    // Qt's own texts (standard buttons, file dialogs, context menus) in the same language.
    static QTranslator *qtTexts = nullptr;
    if (qtTexts != nullptr) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    // This reads the default QLocale after the localization delegate has applied the state's
    // locale. Only Chinese gets Qt's translation. For other languages, or when the file fails to
    // load, no Qt translator stays installed.
    if (QLocale().language() == QLocale::Chinese) {
        auto *translator = new QTranslator;
        if (translator->load(QStringLiteral("qtbase_zh_CN"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            qtTexts = translator;
        } else {
            delete translator;
        }
    }
    // A light theme with the application's accent and selection colours.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Highlight, QColor::fromRgba(selectionColor));
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    palette.setColor(QPalette::Link, QColor::fromRgba(primaryColor));
    QApplication::setPalette(palette);
}

} // namespace tessivane
