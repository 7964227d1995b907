// The records dialog over a real local store and printer emulators: its rows follow the stored
// records and the print dispatcher's current printer; connecting, failing, disconnecting,
// removing, adding through the scan dialog, and a connection that ends after it closed.

#include "print_screen_fixture.h"

#include <QTest>

#include <printing/ble_record/ble_record_bloc.h>
#include <printing/ble_record/ble_record_dialog.h>
#include <printing/ble_scan/ble_dialog_frame.h>
#include <printing/ble_scan/ble_search_dialog.h>
#include <printing/printer_manage/printer_ble_manage_widget.h>
#include <generated/l10n.h>
#include <widget/button_base.h>
#include <widget/dialog_message.h>
#include <widget/elided_text.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;

namespace {

struct OpenedRecords
{
    BleRecordDialog *dialog;
    QFuture<std::optional<BlePrinter>> result;
};

QWidget *recordRow(const BleRecordDialog *dialog, const QString &identity)
{
    // Rows are matched by object name, "record_" followed by the record's identity (identity "AA"
    // gives "record_AA"). The result is nullptr when no row matches yet, which the tests poll with
    // QTRY_VERIFY until the list has loaded.
    for (QWidget *row : dialog->frame()->rows()) {
        if (row->objectName() == QStringLiteral("record_") + identity) {
            return row;
        }
    }
    return nullptr;
}

/// The buttons of a row, by name, with their captions: "connect=connect", "delete=Remove device".
QStringList buttonsOf(const BleRecordDialog *dialog, const QString &identity)
{
    QStringList out;
    QWidget *row = recordRow(dialog, identity);
    // A missing row gives the single entry "<no row>" rather than an empty list, so a comparison
    // fails with a readable value instead of matching a row that has no buttons.
    if (row == nullptr) {
        return {QStringLiteral("<no row>")};
    }
    // findChildren searches the whole row, and the expected lists in the tests follow the order it
    // returns, e.g. connect before delete.
    for (ButtonBase *button : row->findChildren<ButtonBase *>()) {
        out.append(button->objectName() + QLatin1Char('=') + button->text());
    }
    return out;
}

} // namespace

class BleRecordDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintScreenFixture> m_fixture;
    // Only valid between init and cleanup, since cleanup resets m_fixture.
    PrintScreenFixture &f() { return *m_fixture; }

    OpenedRecords open()
    {
        // Each dialog gets a fresh overlay tag, which the tests later use to ask whether it is
        // still showing; the future finishes once the dialog closes, with a printer or an empty
        // optional.
        auto *dialog = new BleRecordDialog(OverlayDialog::newTag());
        QFuture<std::optional<BlePrinter>> result = dialog->show(f().host.get());
        return {dialog, result};
    }

    void store(const QString &remoteId, const QString &name)
    {
        // Awaited, so the record is in the store before a dialog is opened and reads it.
        test::await(f().repository->saveRecordIfNotExist(print_fixture::record(remoteId, name)));
    }

    static QStringList rowIds(const BleRecordDialog *dialog)
    {
        QStringList ids;
        // Object names in frame order, so comparisons check both which records are listed and in
        // what order.
        for (QWidget *row : dialog->frame()->rows()) {
            ids.append(row->objectName());
        }
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture per test, so stored records, emulators and dispatcher state never carry
        // over; cleanup drops it again.
        m_fixture = std::make_unique<PrintScreenFixture>();
        f().start();
    }
    void cleanup() { m_fixture.reset(); }

    void listsTheRecordsWithTheirPictures()
    {
        store(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        store(QStringLiteral("BB"), QStringLiteral("Somebody's printer"));
        const OpenedRecords records = open();
        // Rows appear only after the dialog has loaded the store, hence QTRY.
        QTRY_COMPARE(rowIds(records.dialog), (QStringList{"record_AA", "record_BB"}));
        const QList<PrinterRecordEntity> listed = records.dialog->bloc().state().records;
        // Only AA's name gets a preview URL ending in ".png"; BB's name finds no picture and its
        // URL stays empty.
        QVERIFY(listed.at(0).modelPreviewUrl.endsWith(QStringLiteral(".png")));
        QCOMPARE(listed.at(1).modelPreviewUrl, QString());
        QCOMPARE(recordRow(records.dialog, QStringLiteral("BB"))->findChild<ElidedText *>(QStringLiteral("name"))->text(),
                 QStringLiteral("Somebody's printer"));
        // The picture arrives after the row, so AA's is polled while BB's absence is checked once.
        QTRY_VERIFY(recordRow(records.dialog, QStringLiteral("AA"))->findChild<BleDevicePicture *>()->showsPicture());
        QVERIFY(!recordRow(records.dialog, QStringLiteral("BB"))->findChild<BleDevicePicture *>()->showsPicture());
        // The picture is for showing only: the stored record keeps none.
        QCOMPARE(test::await(f().repository->allRecords()).at(0).modelPreviewUrl, QString());
    }

    void theCurrentPrintersRowDisconnectsAndIsNeverRemoved()
    {
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        store(QStringLiteral("BB"), QStringLiteral("ZE80-2"));
        f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(f().state().blePrinter && f().state().blePrinter->status() == PrinterConnectStatus::Connected);
        // Two records means adopting AA also saved its record, next to the stored BB.
        QTRY_COMPARE(test::await(f().repository->allRecords()).size(), 2);
        const OpenedRecords records = open();
        // The expected order puts the current printer's row AA after BB, which was only stored.
        QTRY_COMPARE(rowIds(records.dialog), (QStringList{"record_BB", "record_AA"}));
        const S &s = S::current();
        // The current printer's row offers only disconnect; any other row offers connect and
        // delete. Captions come from the localized strings.
        QCOMPARE(buttonsOf(records.dialog, QStringLiteral("AA")), QStringList{"disconnect=" + s.printer_disconnect()});
        QCOMPARE(buttonsOf(records.dialog, QStringLiteral("BB")),
                 (QStringList{"connect=" + s.printer_connect(), "delete=" + s.printer_delete()}));

        // Disconnected, its row offers to connect, still without removal.
        f().bloc->add(print::manage::Disconnect{});
        // The dispatcher keeps AA as its printer, now disconnected, so the row switches to connect
        // but still has no delete button.
        QTRY_COMPARE(buttonsOf(records.dialog, QStringLiteral("AA")), QStringList{"connect=" + s.printer_connect()});
    }

    void disconnectClosesTheDialogAndThePanelRowTurnsRed()
    {
        PrinterEmulator &device = f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(f().state().blePrinter && f().state().blePrinter->status() == PrinterConnectStatus::Connected);
        QTRY_COMPARE(test::await(f().repository->allRecords()).size(), 1);
        // A manage panel on the same host shows that a disconnect made in the dialog reaches other
        // views through the shared dispatcher state; the test owns it and deletes it at the end.
        auto *panel = new PrinterBleManageWidget(f().host.get());
        panel->show();
        QTRY_VERIFY(panel->findChild<PrinterStatusDot *>() && panel->findChild<PrinterStatusDot *>()->isConnected());

        const OpenedRecords records = open();
        QTRY_VERIFY(recordRow(records.dialog, QStringLiteral("AA")) != nullptr);
        widget_test::click(recordRow(records.dialog, QStringLiteral("AA"))->findChild<QWidget *>(QStringLiteral("disconnect")));
        QTRY_VERIFY(records.result.isFinished());
        // Disconnecting closes the dialog with an empty result, not with the printer.
        QVERIFY(!records.result.result().has_value());
        // The emulator's link may be gone or merely down; both count.
        QTRY_VERIFY(device.transport() == nullptr || !device.transport()->isConnected());
        // The dispatcher keeps the printer with status Disconnected; toString makes a failing
        // comparison readable.
        QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Disconnected));
        QTRY_VERIFY(panel->findChild<PrinterStatusDot *>() && !panel->findChild<PrinterStatusDot *>()->isConnected());
        QCOMPARE(panel->findChild<ButtonBase *>(QStringLiteral("status"))->text(), S::current().printer_connect());
        delete panel;
    }

    void connectingARecordClosesWithThePrinter()
    {
        PrinterEmulator &device = f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        // The row comes from the stored record, the connection from the emulator, so both are
        // needed.
        store(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        const OpenedRecords records = open();
        QTRY_VERIFY(recordRow(records.dialog, QStringLiteral("AA")) != nullptr);
        widget_test::click(recordRow(records.dialog, QStringLiteral("AA"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(records.result.isFinished());
        QVERIFY(records.result.result().has_value());
        // The dialog's result is the connected printer whose record identity matches the clicked
        // row.
        QCOMPARE(toString(records.result.result()->status()), toString(PrinterConnectStatus::Connected));
        QCOMPARE(records.result.result()->record().identity, QStringLiteral("AA"));
        QVERIFY(device.transport()->isConnected());
        // The returned printer is disconnected and awaited, leaving no open link when cleanup
        // drops the fixture.
        test::await(records.result.result()->disconnect());
    }

    void aFailedConnectionShowsTheFixedText()
    {
        // Stored, but the device is nowhere to be found.
        store(QStringLiteral("GONE"), QStringLiteral("ZC58-9"));
        const OpenedRecords records = open();
        QTRY_VERIFY(recordRow(records.dialog, QStringLiteral("GONE")) != nullptr);
        widget_test::click(recordRow(records.dialog, QStringLiteral("GONE"))->findChild<QWidget *>(QStringLiteral("connect")));
        // A failed connection shows the fixed connect-fail text, not the error behind it.
        QTRY_COMPARE(tipText(), S::current().printer_connect_fail());
        // The dialog stays open and its future unfinished, so the user can try again or pick
        // another record.
        QVERIFY(!records.result.isFinished());
        QVERIFY(OverlayDialog::isShowing(records.dialog->tag()));
    }

    void removingTheLastRecordEmptiesTheList()
    {
        store(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        store(QStringLiteral("BB"), QStringLiteral("ZE80-2"));
        const OpenedRecords records = open();
        QTRY_COMPARE(rowIds(records.dialog).size(), 2);
        widget_test::click(recordRow(records.dialog, QStringLiteral("AA"))->findChild<QWidget *>(QStringLiteral("delete")));
        // Removing a record takes its row out at once, leaving the other in place.
        QTRY_COMPARE(rowIds(records.dialog), QStringList{"record_BB"});
        widget_test::click(recordRow(records.dialog, QStringLiteral("BB"))->findChild<QWidget *>(QStringLiteral("delete")));
        QTRY_VERIFY(rowIds(records.dialog).isEmpty());
        // After the last removal the rows, the dialog's state and the store are all empty.
        QVERIFY(records.dialog->bloc().state().records.isEmpty());
        QVERIFY(test::await(f().repository->allRecords()).isEmpty());
    }

    void addingADeviceClosesWithThePrinterFound()
    {
        // "ZE-80" is the third argument the emulator is added with.
        f().addPrinter(QStringLiteral("NEW"), QStringLiteral("ZE80-NEW"), "ZE-80");
        const OpenedRecords records = open();
        // The "add" button opens the scan dialog on top of the records dialog.
        widget_test::click(records.dialog->findChild<QWidget *>(QStringLiteral("add")));
        QTRY_VERIFY(qobject_cast<BleSearchDialog *>(widget_test::topView()) != nullptr);
        auto *scan = qobject_cast<BleSearchDialog *>(widget_test::topView());
        QTRY_COMPARE(scan->frame()->rows().size(), 1);
        widget_test::click(scan->frame()->rows().first()->findChild<QWidget *>(QStringLiteral("connect")));
        // Connecting in the scan dialog finishes the records dialog's future with the printer
        // found there.
        QTRY_VERIFY(records.result.isFinished());
        QVERIFY(records.result.result().has_value());
        QCOMPARE(records.result.result()->record().identity, QStringLiteral("NEW"));
        // Both dialogs have closed; no overlay tag is left open.
        QVERIFY(OverlayDialog::openTags().isEmpty());
        test::await(records.result.result()->disconnect());
    }

    void aConnectionThatEndsAfterTheDialogClosedIsDisconnected()
    {
        PrinterEmulator::Config slow;
        // With announceCredits off, the emulator holds back its credits, so the connection stays
        // pending until grantCredits.
        slow.announceCredits = false;
        PrinterEmulator &device = f().addPrinter(QStringLiteral("EE"), QStringLiteral("ZC58-E"), "ZC-58", slow);
        store(QStringLiteral("EE"), QStringLiteral("ZC58-E"));
        const OpenedRecords records = open();
        QTRY_VERIFY(recordRow(records.dialog, QStringLiteral("EE")) != nullptr);
        widget_test::click(recordRow(records.dialog, QStringLiteral("EE"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(device.transport() != nullptr && device.transport()->isConnected());
        // The dialog is closed while the connection is still pending.
        records.dialog->dismiss();
        device.grantCredits(8);
        // Once credits are granted, the connection goes on to one model query after the dialog has
        // gone.
        QTRY_COMPARE(device.modelQueries(), 1);
        QTRY_VERIFY(device.transport() == nullptr || !device.transport()->isConnected());
        // The late connection is then dropped: the link is down, the dispatcher has no printer and
        // the result is empty.
        QCOMPARE(f().state().blePrinter, std::nullopt);
        QVERIFY(!records.result.result().has_value());
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(BleRecordDialogTest)
#include "tst_ble_record_dialog.moc"
