#include "main.h"

#include "common/error_hooks.h"
#include "common/interface_font.h"
#include "common/responsive.h"
#include "common/window_manager.h"
#include "ext/error_ext.h"
#include "feature/app/app_bloc.h"
#include "feature/document/page_folder.h"
#include "feature/editor/bloc/print_hand_off.h"
#include "model/sql/download_util.h"
#include "model/sql/sql_notice.h"
#include "model/sql/sql_password.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "model/local/credential_store.h"
#include "model/local/local_store.h"
#include "tessivane_app.h"
#include "util/dir_holder.h"
#include "util/run_folder.h"
#include "widget/overlay_dialog.h"
#include "widget/toast_holder.h"

#include <zuno_protocol_communicator_ble/central/qt_ble_central.h>

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QStyleFactory>

namespace tessivane {

namespace {

QCoro::Task<> runApplication()
{
    try {
        QCoro::Task<TessivaneApp *> starting = main();
        co_await starting;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ErrorHooks::uncaughtError(ErrorHooks::describe(error));
        // Without the application nothing else can be shown: say why and end.
        const QString text = ErrorExt::dispatchExceptionMsg(error).value_or(ErrorHooks::describe(error));
        WindowManager *window = PlatformRegistry::windowManager();
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                        QMessageBox::Ok, window != nullptr ? window->window() : nullptr);
        box.button(QMessageBox::Ok)->setText(S::current().i_got_it());
        box.exec();
        QCoreApplication::exit(1);
    }
}

} // namespace

void startApplication()
{
    runApplication();
}

QCoro::Task<TessivaneApp *> main()
{
    // 1. The start time, first of all.
    const QDateTime startTime = QDateTime::currentDateTime();
    // 2. One look on every platform, whatever the desktop's own style and fonts.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    InterfaceFont::apply();
    // 3. Today's log file.
    DirHolder::getLogFile();
    // The pages of documents and the previews' template files that a run which ended badly left
    // go now, and this run's go when it ends, even where a document or preview still holds them.
    RunFolder::tidyForApplication({document::PageFolder::place(), PrintHandOff::PreviewFile::place()});
    // 4. Show and focus the window once its first frame is ready; start-up does not wait.
    WindowManager *window = PlatformRegistry::windowManager();
    if (window != nullptr) {
        window->waitUntilReadyToShow([window] {
            window->show();
            window->focus();
        });
    }
    // 5 and 6: the toolkit's and the uncaught-error hooks are the ErrorHooks functions, which
    // the state machines and this sequence report to.
    // 7. The local store, then 8. its version check.
    QCoro::Task<std::shared_ptr<LocalStore>> opening = openLocalStore();
    std::shared_ptr<LocalStore> store = co_await opening;
    QCoro::Task<> migrating = performMigrationIfNeeded();
    co_await migrating;
    // The system keychain that keeps the sign-in tokens (a memory store where none answers).
    QCoro::Task<std::shared_ptr<CredentialStore>> openingCredentials = openCredentialStore();
    std::shared_ptr<CredentialStore> credentials = co_await openingCredentials;
    // The same store keeps the MySQL passwords of data sources; the data-source readers' own
    // notices show as error notices.
    sql::setPasswordStore(credentials);
    sql::setSqlNoticeHandler(
        [](sql::SqlNotice notice) { ToastHolder::error(sql::sqlNoticeText(notice)); });
    // A failed template or font download shows as an error notice; an expired sign-in goes to
    // the app state, which asks the user to sign in again.
    DownloadUtil::setFailureNotice([](const QString &text) { ToastHolder::error(text); });
    ErrorExt::setLoginExpiredHandler(app::reportLoginExpired);
    // 9. and 10. The saved language and colour theme.
    const std::optional<intl::Locale> locale = CacheUtil::getSelectLocale();
    const std::optional<ColorTheme> theme = CacheUtil::getSelectColorTheme();
    // 11. The package information.
    const PackageInfo packageInfo = PackageInfo::fromPlatform();
    // 12. Screen breakpoints.
    Responsive::setBreakpoints(200, 550, 800);
    // 13. The application object, as the window's content.
    auto *app = new TessivaneApp({.startTime = startTime,
                                  .store = std::move(store),
                                  .credentials = std::move(credentials),
                                  .packageInfo = packageInfo,
                                  .savedLocale = locale,
                                  .savedColorTheme = theme,
                                  .bleCentral = std::make_shared<zuno::ble::QtBleCentral>()});
    if (window != nullptr) {
        window->setContent(app);
        // Dialogs and notices opened from code without a view go over this window.
        OverlayDialog::setHostWindow(window->window());
    }
    co_return app;
}

} // namespace tessivane
