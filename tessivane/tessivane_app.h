#pragma once

#include "common/package_info.h"
#include "model/enums/enum.h"
#include "printing/printer_manage/system_printer.h"
#include "generated/intl/locale.h"
#include "tessivane_export.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

namespace zuno::ble {
class BleCentral;
}

namespace tessivane {

class AppBloc;
class CredentialStore;
class LocalStore;
class Navigator;
namespace app {
struct AppState;
}

/// The root of the application's views. It makes the objects that live for the whole run (the
/// web-service client, the four repositories, the app state machine and the print dispatcher)
/// and provides them to every screen below it, then shows the navigator on its first route.
/// Language and theme changes of the app state take effect here.
class TESSIVANE_EXPORT TessivaneApp final : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QDateTime startTime;
        std::shared_ptr<LocalStore> store;
        /// Where the users' sign-in tokens are kept.
        std::shared_ptr<CredentialStore> credentials;
        PackageInfo packageInfo;
        std::optional<intl::Locale> savedLocale;
        std::optional<ColorTheme> savedColorTheme;
        /// The computer's Bluetooth LE central; none: no Bluetooth (printers cannot be reached,
        /// and the print dispatcher's start-up waits quietly for an adapter that never comes).
        std::shared_ptr<zuno::ble::BleCentral> bleCentral;
        /// How the print dispatcher lists the system printers (the print service's, unless a
        /// test gives its own).
        SystemPrinterLister systemPrinters = availableSystemPrinters;
        /// The first route ("/splash" in the application; tests may start elsewhere).
        QString initialRoute = QStringLiteral("/splash");
    };

    explicit TessivaneApp(Options options, QWidget *parent = nullptr);
    ~TessivaneApp() override;

    Navigator *navigator() const { return m_navigator; }
    const QDateTime &startTime() const { return m_options.startTime; }

private:
    void provideRootObjects();
    void applyAppearance(const app::AppState &state);

    Options m_options;
    Navigator *m_navigator = nullptr;
};

} // namespace tessivane
