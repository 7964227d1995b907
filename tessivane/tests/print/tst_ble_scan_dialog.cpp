// The scan dialog against printer emulators behind a simulated Bluetooth central: what it lists,
// which picture each device gets, connecting, failures, and what happens to the scan and to a
// connection when the dialog closes.

#include "print_screen_fixture.h"

#include <QTest>

#include <printing/ble_scan/ble_dialog_frame.h>
#include <printing/ble_scan/ble_scan_bloc.h>
#include <printing/ble_scan/ble_search_dialog.h>
#include <generated/l10n.h>
#include <widget/dialog_message.h>
#include <widget/elided_text.h>

#include <zuno_protocol_communicator_ble/central/qt_ble_central.h>

#include <QLabel>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;
using zuno::ble::BleAdapterState;

namespace {

struct OpenedScan
{
    BleSearchDialog *dialog;
    QFuture<std::optional<BlePrinter>> result;
};

QStringList listedNames(const print::BleScanState &state)
{
    QStringList names;
    for (const print::BleScanResult &result : state.bleScanResults) {
        names.append(result.scanResult.name);
    }
    return names;
}

QStringList rowNames(const BleSearchDialog *dialog)
{
    QStringList names;
    for (QWidget *row : dialog->frame()->rows()) {
        names.append(row->findChild<ElidedText *>(QStringLiteral("name"))->text());
    }
    return names;
}

QWidget *rowOf(const BleSearchDialog *dialog, const QString &remoteId)
{
    // Rows are matched by "device_" followed by the remote id, e.g. "device_CC"; nullptr until
    // that row appears.
    for (QWidget *row : dialog->frame()->rows()) {
        if (row->objectName() == QStringLiteral("device_") + remoteId) {
            return row;
        }
    }
    return nullptr;
}

/// The tip dialog's message on top, or "" when no tip shows.
PrinterModelData pictureModel(const QString &modelName, const QString &bluetoothName, const QString &picture)
{
    // A fixture model with its Bluetooth name prefix and picture set; an empty Bluetooth name
    // leaves the entry to be matched by its model name.
    PrinterModelData model = print_fixture::model(modelName, QStringLiteral("1"));
    model.bluetoothName = bluetoothName;
    model.printerPreview = picture;
    return model;
}

} // namespace

class BleScanDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintScreenFixture> m_fixture;
    PrintScreenFixture &f() { return *m_fixture; }

    OpenedScan open()
    {
        // Each dialog gets a fresh overlay tag; the future finishes when it closes, with a printer
        // or an empty optional.
        auto *dialog = new BleSearchDialog(OverlayDialog::newTag());
        QFuture<std::optional<BlePrinter>> result = dialog->show(f().host.get());
        return {dialog, result};
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture per test, dropped again by cleanup.
        m_fixture = std::make_unique<PrintScreenFixture>();
        f().start();
    }
    void cleanup() { m_fixture.reset(); }

    void picturesComeFromTheCatalogueByName_data()
    {
        // Each row pairs an advertised device name with the picture expected for it. "P2-1234"
        // starts with P2 Pro's Bluetooth name "p2", and "p2x" matches it regardless of case. "Q5
        // mini" matches Q5 by model name, since Q5 has no Bluetooth name. "P2Q5" matches both P2
        // Pro and P2Q, and the first in catalogue order wins, giving "p2.png". "LX-9" matches
        // nothing, and "NP-1" matches NP, which has no picture, so both give "".
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("picture");
        QTest::newRow("Bluetooth name prefix") << "P2-1234" << "p2.png";
        QTest::newRow("prefix in another case") << "p2x" << "p2.png";
        QTest::newRow("model name when no Bluetooth name") << "Q5 mini" << "q5.png";
        QTest::newRow("first entry in catalogue order") << "P2Q5" << "p2.png";
        QTest::newRow("no entry") << "LX-9" << "";
        QTest::newRow("entry without a picture") << "NP-1" << "";
    }
    void picturesComeFromTheCatalogueByName()
    {
        QFETCH(QString, device);
        QFETCH(QString, picture);
        const QList<PrinterModelData> catalogue = {
            pictureModel(QStringLiteral("P2 Pro"), QStringLiteral("p2"), QStringLiteral("p2.png")),
            pictureModel(QStringLiteral("Q5"), QString(), QStringLiteral("q5.png")),
            pictureModel(QStringLiteral("P2Q"), QString(), QStringLiteral("other.png")),
            pictureModel(QStringLiteral("NP"), QStringLiteral("NP"), QString()),
        };
        // The device is registered with the simulated central, then a Discover event is fed to the
        // bloc directly instead of through a scan.
        f().central->addDevice(QStringLiteral("id-1"), device);
        // A bloc on its own, with the test catalogue and the fixture's central, and no dialog.
        auto bloc = makeBloc<BleScanBloc>(catalogue, f().central);
        bloc->add(print::scan::Discover{{{QStringLiteral("id-1"), device}}});
        QCOMPARE(bloc->state().bleScanResults.size(), 1);
        QCOMPARE(bloc->state().bleScanResults.first().previewImageUrl, picture);
        // Asked again (a later delivery), the name finds the same picture.
        f().central->addDevice(QStringLiteral("id-2"), device);
        bloc->add(print::scan::Discover{{{QStringLiteral("id-2"), device}}});
        QCOMPARE(bloc->state().bleScanResults.last().previewImageUrl, picture);
        // The bloc is closed because the test created it.
        bloc->close();
    }

    void listsNamedDevicesOnceInTheOrderFound()
    {
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        // BB advertises no name and is not listed.
        f().addPrinter(QStringLiteral("BB"), QString());
        f().addPrinter(QStringLiteral("CC"), QStringLiteral("ZE80-7"));
        const OpenedScan scan = open();
        QTRY_COMPARE(listedNames(scan.dialog->bloc().state()), (QStringList{"ZC58-0001", "ZE80-7"}));
        QCOMPARE(rowNames(scan.dialog), (QStringList{"ZC58-0001", "ZE80-7"}));
        // While a scan runs, the scanning indicator shows and refresh is hidden.
        QVERIFY(scan.dialog->findChild<QWidget *>(QStringLiteral("scanning"))->isVisible());
        QVERIFY(!scan.dialog->findChild<QWidget *>(QStringLiteral("refresh"))->isVisible());

        // A later scan finds the same devices and one more: each is listed once, the new one last.
        f().addPrinter(QStringLiteral("DD"), QStringLiteral("ZT410-2"));
        // A second scan finds AA and CC again without listing them twice, and appends the new DD.
        scan.dialog->bloc().add(print::scan::StartScan{});
        QTRY_COMPARE(listedNames(scan.dialog->bloc().state()), (QStringList{"ZC58-0001", "ZE80-7", "ZT410-2"}));
        QCOMPARE(rowNames(scan.dialog), (QStringList{"ZC58-0001", "ZE80-7", "ZT410-2"}));
        // Rows show the model's picture from the web service.
        QTRY_VERIFY(rowOf(scan.dialog, QStringLiteral("AA"))->findChild<BleDevicePicture *>()->showsPicture());
    }

    void connectingAFoundPrinterClosesWithIt()
    {
        PrinterEmulator &device = f().addPrinter(QStringLiteral("CC"), QStringLiteral("ZE80-7"), "ZE-80");
        const OpenedScan scan = open();
        QTRY_VERIFY(rowOf(scan.dialog, QStringLiteral("CC")) != nullptr);
        widget_test::click(rowOf(scan.dialog, QStringLiteral("CC"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(scan.result.isFinished());
        const std::optional<BlePrinter> printer = scan.result.result();
        QVERIFY(printer.has_value());
        QCOMPARE(toString(printer->status()), toString(PrinterConnectStatus::Connected));
        // The model is the one the emulator was added with, "ZE-80".
        QCOMPARE(printer->model(), QStringLiteral("ZE-80"));
        QCOMPARE(printer->record().identity, QStringLiteral("CC"));
        // For a Bluetooth record, identity and remote id are both the device's id; the name is its
        // advertised name.
        QCOMPARE(printer->record().remoteId, QStringLiteral("CC"));
        QCOMPARE(printer->record().name, QStringLiteral("ZE80-7"));
        QCOMPARE(toString(printer->record().connectType), toString(ConnectType::Ble));
        QVERIFY(device.transport()->isConnected());
        // Scanning stopped for the connection and stays stopped.
        QVERIFY(!f().central->isScanning());
        // The dialog has closed; no overlay tag is left open.
        QVERIFY(OverlayDialog::openTags().isEmpty());
        // The printer is disconnected and awaited before cleanup.
        test::await(printer->disconnect());
    }

    void connectOnTheCurrentPrintersRowReturnsIt()
    {
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        const BlePrinter adopted = f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(f().state().blePrinter && f().state().blePrinter->status() == PrinterConnectStatus::Connected);
        // The number of links made to AA so far, compared after the click.
        const int links = f().central->transportsMade(QStringLiteral("AA"));

        const OpenedScan scan = open();
        QTRY_VERIFY(rowOf(scan.dialog, QStringLiteral("AA")) != nullptr);
        widget_test::click(rowOf(scan.dialog, QStringLiteral("AA"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(scan.result.isFinished());
        QVERIFY(scan.result.result().has_value());
        // Connecting the current printer's row returns a printer on the adopted link, and no new
        // transport is made.
        QVERIFY(scan.result.result()->sharesLinkWith(adopted));
        QCOMPARE(f().central->transportsMade(QStringLiteral("AA")), links);
    }

    void closingWhileScanningStopsTheScan()
    {
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        const OpenedScan scan = open();
        QTRY_VERIFY(f().central->isScanning());
        // The frame's close button stops the scan before the click returns, which is why the next
        // check does not poll.
        widget_test::click(scan.dialog->frame()->findChild<QWidget *>(QStringLiteral("close")));
        QVERIFY(!f().central->isScanning());
        QTRY_VERIFY(scan.result.isFinished());
        // Closing without connecting finishes the future with an empty optional.
        QVERIFY(!scan.result.result().has_value());
    }

    void aFailedConnectionShowsItsTextAndKeepsTheDialog()
    {
        // The printer reports a model the catalogue does not hold.
        f().addPrinter(QStringLiteral("XX"), QStringLiteral("ZC58-X"), "NO-SUCH-MODEL");
        const OpenedScan scan = open();
        QTRY_VERIFY(rowOf(scan.dialog, QStringLiteral("XX")) != nullptr);
        widget_test::click(rowOf(scan.dialog, QStringLiteral("XX"))->findChild<QWidget *>(QStringLiteral("connect")));
        // The tip shows the text for a model missing from the catalogue.
        QTRY_COMPARE(tipText(), QStringLiteral("没有找到机型"));
        // No trace under the text, the dialog stays, the scan stays stopped, the link is down.
        QVERIFY(OverlayDialog::isShowing(scan.dialog->tag()));
        QVERIFY(!scan.result.isFinished());
        QVERIFY(!f().central->isScanning());
        // The scan has stopped, so the refresh button shows again.
        QVERIFY(scan.dialog->findChild<QWidget *>(QStringLiteral("refresh"))->isVisible());
        // The failed link is gone, or at least down.
        const auto *link = f().central->device(QStringLiteral("XX"))->transport();
        QVERIFY(link == nullptr || !link->isConnected());
        // The dispatcher is not given the failed printer.
        QCOMPARE(f().state().blePrinter, std::nullopt);

        // The tip goes with its button; connecting again makes a new link and fails again.
        widget_test::click(widget_test::topView()->findChild<QWidget *>(QStringLiteral("operation")));
        QCOMPARE(widget_test::topView(), scan.dialog);
        widget_test::click(rowOf(scan.dialog, QStringLiteral("XX"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_COMPARE(tipText(), QStringLiteral("没有找到机型"));
        // Each attempt opens its own link, so two attempts make two transports.
        QCOMPARE(f().central->transportsMade(QStringLiteral("XX")), 2);
    }

    void aConnectionThatEndsAfterTheDialogClosedIsDisconnected()
    {
        // The printer keeps its credits back until the test gives them.
        PrinterEmulator::Config slow;
        // With announceCredits off, the emulator holds back its credits, so the connection stays
        // pending until grantCredits.
        slow.announceCredits = false;
        PrinterEmulator &device = f().addPrinter(QStringLiteral("EE"), QStringLiteral("ZC58-E"), "ZC-58", slow);
        const OpenedScan scan = open();
        QTRY_VERIFY(rowOf(scan.dialog, QStringLiteral("EE")) != nullptr);
        widget_test::click(rowOf(scan.dialog, QStringLiteral("EE"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(device.transport() != nullptr && device.transport()->isConnected());

        scan.dialog->dismiss();
        // Dismissing finishes the future with no printer, even before the pending connection ends.
        QTRY_VERIFY(scan.result.isFinished());
        QVERIFY(!scan.result.result().has_value());
        device.grantCredits(8);
        // Once credits are granted, the connection still makes one model query, and is then taken
        // down and never handed to the dispatcher.
        QTRY_COMPARE(device.modelQueries(), 1);
        QTRY_VERIFY(device.transport() == nullptr || !device.transport()->isConnected());
        QCOMPARE(f().state().blePrinter, std::nullopt);
    }

    // With the adapter off the dialog says why it finds nothing, and so does every refresh; once
    // the adapter is on it scans and the notice goes.
    void withTheAdapterOffTheDialogSaysSoUntilItIsOn()
    {
        // The adapter is off before the dialog opens; the printer is added anyway so it can be
        // found once the adapter comes on.
        f().central->setAdapterState(BleAdapterState::Off);
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        const OpenedScan scan = open();
        QLabel *notice = scan.dialog->frame()->notice();
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), S::current().printer_no_adapter());
        QVERIFY(!f().central->isScanning());
        QVERIFY(scan.dialog->bloc().state().bleScanResults.isEmpty());
        // Two refreshes in a row each bring up the tip; closing it returns to the dialog, and no
        // scan starts.
        for (int refresh = 0; refresh < 2; ++refresh) {
            widget_test::click(scan.dialog->findChild<QWidget *>(QStringLiteral("refresh")));
            QTRY_COMPARE(tipText(), S::current().printer_no_adapter());
            widget_test::click(widget_test::topView()->findChild<QWidget *>(QStringLiteral("operation")));
            QTRY_COMPARE(widget_test::topView(), scan.dialog);
        }
        QVERIFY(!f().central->isScanning());

        // Turning the adapter on starts a scan with no refresh click, and the notice is hidden.
        f().central->setAdapterState(BleAdapterState::On);
        QTRY_COMPARE(listedNames(scan.dialog->bloc().state()), QStringList{"ZC58-0001"});
        QVERIFY(!notice->isVisible());
    }

    void withoutBluetoothTheDialogSaysSo()
    {
        // A computer without Bluetooth: the dispatcher has no central.
        m_fixture.reset();
        m_fixture = std::make_unique<PrintScreenFixture>();
        // The central must be dropped before start(), so the dispatcher is built without one.
        f().central.reset();
        f().start();
        const OpenedScan scan = open();
        QTRY_VERIFY(scan.dialog->frame()->notice()->isVisible());
        QCOMPARE(scan.dialog->frame()->notice()->text(), S::current().printer_no_adapter());
        widget_test::click(scan.dialog->findChild<QWidget *>(QStringLiteral("refresh")));
        QTRY_COMPARE(tipText(), S::current().printer_no_adapter());
        QVERIFY(scan.dialog->bloc().state().bleScanResults.isEmpty());
        // Closing every overlay removes the tip and the dialog, which finishes the dialog's
        // future.
        widget_test::closeAllOverlays();
        QTRY_VERIFY(scan.result.isFinished());
    }

    // The computer's own Bluetooth, where it has no adapter (as on the machines the tests run on).
    void thisComputersCentralWithoutAnAdapterSaysSo()
    {
        // A real Bluetooth central, not the simulated one.
        const auto central = std::make_shared<zuno::ble::QtBleCentral>();
        // The test needs a computer with no adapter, or one that is off, so it is skipped when the
        // adapter is on.
        if (central->adapterState() == BleAdapterState::On) {
            QSKIP("this computer has a Bluetooth adapter that is on");
        }
        auto bloc = makeBloc<BleScanBloc>(QList<PrinterModelData>{}, central);
        // Init alone is enough to set noAdapter.
        bloc->add(print::scan::Init{});
        QTRY_VERIFY(bloc->state().noAdapter);
        bloc->add(print::scan::StartScan{});
        // StartScan without an adapter sets the no-adapter message as the error and leaves
        // scanning false.
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>(S::current().printer_no_adapter()));
        QVERIFY(!bloc->state().scanning);
        bloc->close();
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(BleScanDialogTest)
#include "tst_ble_scan_dialog.moc"
