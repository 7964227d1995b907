#pragma once

#include "../widget/widget_test_util.h"
#include "await_task.h"
#include "fake_backend.h"
#include "fake_ble_central.h"
#include "local_store_fixture.h"
#include "print_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <common/provider.h>
#include <printing/printer_manage_bloc.h>
#include <printing/printer_repository.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>
#include <widget/dialog_message.h>
#include <widget/network_image_loader.h>

#include <memory>

/// The printer screens over a real print dispatcher: a window that provides the dispatcher and
/// the printer repository as the application root does, a real local store in a folder of its
/// own, the fake web service (the catalogue with a picture per model) and a simulated Bluetooth
/// central whose devices are printer emulators. The system printers are the list the test sets.
class PrintScreenFixture
{
public:
    explicit PrintScreenFixture(const QString &language = QStringLiteral("en"))
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_CACHE_HOME", m_data.filePath(QStringLiteral("cache")).toUtf8());
        tessivane::NetworkImageLoader::instance().setCacheDirectory(m_data.filePath(QStringLiteral("pictures")));
        tessivane::S::load(tessivane::intl::Locale(language));
        backend.showFirstScreen();
        // The printer model catalogue with a picture per model, as the service answers it.
        backend.service().addSampleRoutes();
        store = settings.openStore();
        repository = std::make_shared<tessivane::PrinterRepository>(store, backend.businessService());
    }

    ~PrintScreenFixture()
    {
        widget_test::closeAllOverlays();
        host.reset();
        tessivane::OverlayDialog::setHostWindow(nullptr);
        if (!bloc) {
            return;
        }
        const std::weak_ptr<tessivane::PrinterManageBloc> weak = bloc;
        bloc->close();
        bloc.reset();
        if (!QTest::qWaitFor([&weak] { return weak.expired(); }, 10000)) {
            qWarning("the print dispatcher is still held after it closed");
        }
    }

    /// Makes the dispatcher with its catalogue loaded and the window that provides it.
    void start(QSize windowSize = QSize(1200, 675))
    {
        bloc = tessivane::PrinterManageBloc::start(
            repository, central, [this]() -> QCoro::Task<QList<tessivane::SystemPrinter>> {
                co_return QList<tessivane::SystemPrinter>(systemPrinters);
            });
        host.reset(widget_test::makeHostWindow(windowSize));
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        tessivane::ProviderScope *scope = tessivane::ProviderScope::attach(host.get());
        scope->provideValue(repository);
        scope->provideValue(bloc);
        // The shipped catalogue comes first, without pictures; the service's list replaces it.
        QTRY_VERIFY_WITH_TIMEOUT(!bloc->printerModels().isEmpty()
                                     && !bloc->printerModels().first().printerPreview.isEmpty(),
                                 10000);
    }

    const tessivane::print::PrinterManageState &state() const { return bloc->state(); }

    /// A device of the central that reports one of the shipped models.
    PrinterEmulator &addPrinter(const QString &remoteId,
                                const QString &name,
                                const QByteArray &model = "ZC-58",
                                PrinterEmulator::Config config = {})
    {
        config.modelName = model;
        return central->addDevice(remoteId, name, config);
    }

    /// A printer connected outside the dialogs and adopted by the dispatcher, as after a scan.
    tessivane::BlePrinter adopt(const QString &remoteId, const QString &name = QStringLiteral("adopted"))
    {
        const tessivane::BlePrinter found = tessivane::BlePrinter::fromRecord(
            print_fixture::record(remoteId, name), central, 3);
        const tessivane::BlePrinter connected = tessivane::test::await(found.connect(bloc->printerModels()));
        bloc->add(tessivane::print::manage::AddConnectedPrinter{connected});
        return connected;
    }

    /// The view of the top-most dialog.
    static QWidget *top() { return widget_test::topView(); }

private:
    QTemporaryDir m_data;

public:
    LocalStoreFixture settings;
    tessivane::test::FakeBackend backend;
    std::shared_ptr<tessivane::LocalStore> store;
    std::shared_ptr<tessivane::PrinterRepository> repository;
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    QList<tessivane::SystemPrinter> systemPrinters;
    std::shared_ptr<tessivane::PrinterManageBloc> bloc;
    std::unique_ptr<QWidget> host;
};

/// The text of the tip dialog on top, or nothing when no tip shows.
inline QString tipText()
{
    QWidget *top = widget_test::topView();
    if (top == nullptr || top->objectName() != QStringLiteral("tip_dialog")) {
        return {};
    }
    return top->findChild<tessivane::DialogMessage *>()->text();
}
