// The printer panel over a real print dispatcher: the connection tabs, the Bluetooth rows with
// their status button, the options shown for each connection type, the system-printer selector
// and its drop-down list, the copies field and the segmented pickers.

#include "print_screen_fixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <printing/ble_scan/ble_search_dialog.h>
#include <printing/printer_manage/print_pre_view_set_widget.h>
#include <printing/printer_manage/printer_ble_manage_widget.h>
#include <printing/printer_manage/printer_manage_widget.h>
#include <printing/printer_manage/printer_set_widget.h>
#include <printing/printer_manage/printer_usb_manage_widget.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>
#include <widget/button_line_widget.h>
#include <widget/button_primary_widget.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>
#include <widget/overlay_dialog.h>
#include <widget/popup_menu_panel.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;

// The two enums are used as data-table columns and read back with QFETCH, which needs them
// registered as metatypes.
Q_DECLARE_METATYPE(tessivane::PrinterConnectStatus)
Q_DECLARE_METATYPE(tessivane::ConnectType)

namespace {

QList<SystemPrinter> systemPrinters(int count)
{
    QList<SystemPrinter> printers;
    for (int i = 1; i <= count; ++i) {
        // Names the printers Office 1 to Office count. The fourth brace member is true only for
        // Office 1, and the two middle ones stay empty.
        printers.append({QStringLiteral("Office %1").arg(i), {}, {}, i == 1});
    }
    return printers;
}

/// The texts of the short notices on screen.
QStringList panelNoticeTexts()
{
    QStringList texts;
    // Collects the QLabel texts of every floating overlay window, so a notice is found whichever
    // window holds it.
    for (QWidget *window : OverlayDialog::floatingWindows()) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            texts << label->text();
        }
    }
    return texts;
}

/// Taps a segment of a picker.
void tapSegment(PrintPreViewSetWidget *picker, int position)
{
    // Presses and releases at the centre of the segment, in picker coordinates, as a real tap
    // would.
    const QPoint at = picker->segmentRect(position).center();
    QTest::mousePress(picker, Qt::LeftButton, {}, at);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, at);
}

QStringList shownOptions(const PrinterSetWidget *set)
{
    QStringList shown;
    // Options are looked up by object name in this fixed order, so the result compares directly
    // with the tables' lists. Each name must exist as a child, because findChild's result is used
    // without a check.
    for (const char *name : {"copies", "paper_type", "direction", "position", "system_print"}) {
        // isVisibleTo(set) asks whether the option would show inside the settings widget, whatever
        // the state of the window above it.
        if (set->findChild<QWidget *>(QLatin1String(name))->isVisibleTo(set)) {
            shown.append(QLatin1String(name));
        }
    }
    return shown;
}

} // namespace

class PrinterPanelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintScreenFixture> m_fixture;
    PrintScreenFixture &f() { return *m_fixture; }

    PrinterManageWidget *panel(bool isLabelPreview = true)
    {
        // Parented to the fixture's host, so deleting the fixture in cleanup also removes every
        // panel a test built.
        auto *widget = new PrinterManageWidget(isLabelPreview, 320, true, f().host.get());
        widget->move(20, 20);
        widget->show();
        // Waits until the dispatcher has listed the system printers, because several tests read
        // the selector right after this. qFail records the failure but does not return, so the
        // widget is still handed back.
        if (!QTest::qWaitFor([this] { return f().state().usbPrinterList.has_value(); })) {
            QTest::qFail("the system printers were never listed", __FILE__, __LINE__);
        }
        return widget;
    }

    /// The dispatcher's current printer connected, then put in `status`.
    void currentPrinterIn(PrinterConnectStatus status)
    {
        // Every status starts from an adopted printer that is connected. Disconnected is reached
        // by disconnecting it, and Connecting by connecting again after that.
        PrinterEmulator &device = f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(f().state().blePrinter && f().state().blePrinter->status() == PrinterConnectStatus::Connected);
        if (status == PrinterConnectStatus::Connected) {
            return;
        }
        f().bloc->add(Disconnect{});
        // Statuses are compared through toString, so a failure prints names instead of numbers.
        QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Disconnected));
        if (status == PrinterConnectStatus::Connecting) {
            // The printer holds its credits back: the connection stays on its way.
            device.config().announceCredits = false;
            f().bloc->add(Connect{});
            QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Connecting));
        }
    }

private Q_SLOTS:
    // The data tables read their captions before each test's fixture loads its language.
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }
    void init()
    {
        // A fresh fixture for each test. The three system printers are set before start so that
        // the dispatcher lists them when it starts.
        m_fixture = std::make_unique<PrintScreenFixture>();
        f().systemPrinters = systemPrinters(3);
        f().start();
    }
    void cleanup() { m_fixture.reset(); }

    void statusButtonFollowsThePrinter_data()
    {
        QTest::addColumn<PrinterConnectStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("look");
        QTest::addColumn<PrinterConnectStatus>("afterPress");
        const S &s = S::current();
        // Each row gives the button caption, its look, and the status reached after a press. The
        // connecting button is disabled, so pressing it leaves the status where it was.
        QTest::newRow("connecting: inert grey outline")
            << PrinterConnectStatus::Connecting << s.printer_connecting() << "outline, inert" << PrinterConnectStatus::Connecting;
        QTest::newRow("connected: red, disconnects")
            << PrinterConnectStatus::Connected << s.printer_disconnect() << "filled red" << PrinterConnectStatus::Disconnected;
        QTest::newRow("disconnected: outline, connects")
            << PrinterConnectStatus::Disconnected << s.printer_connect() << "outline" << PrinterConnectStatus::Connected;
    }
    void statusButtonFollowsThePrinter()
    {
        QFETCH(PrinterConnectStatus, status);
        QFETCH(QString, text);
        QFETCH(QString, look);
        QFETCH(PrinterConnectStatus, afterPress);
        // The dispatcher and the cache are both set to Bluetooth, so the panel built next shows
        // the Bluetooth rows from the start.
        f().bloc->add(ChangeConnectType{ConnectType::Ble});
        CacheUtil::setPrintConnectType(ConnectType::Ble);
        PrinterManageWidget *widget = panel();
        currentPrinterIn(status);
        QTRY_VERIFY(widget->bleManage()->findChild<BlePrinterCurrentWidget *>() != nullptr);
        // The row is made again for every new printer state: look it up each time.
        const auto currentRow = [widget] { return qobject_cast<BlePrinterCurrentWidget *>(widget->bleManage()->row()); };
        QTRY_VERIFY(currentRow() != nullptr);
        QTRY_COMPARE(currentRow()->statusButton()->text(), text);
        auto *row = currentRow();
        ButtonBase *button = row->statusButton();
        QString shown;
        // The look is read from the button's class and state: a ButtonPrimaryWidget counts as
        // filled red, any other button as an outline, inert when disabled.
        if (qobject_cast<ButtonPrimaryWidget *>(button) != nullptr) {
            shown = QStringLiteral("filled red");
        } else {
            shown = button->isEnabled() ? QStringLiteral("outline") : QStringLiteral("outline, inert");
        }
        QCOMPARE(shown, look);
        // The status dot shows connected only in the Connected row.
        QCOMPARE(row->findChild<PrinterStatusDot *>()->isConnected(), status == PrinterConnectStatus::Connected);

        widget_test::click(button);
        QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(afterPress));
        // For Connecting, the QTRY above passes at once. The 100 ms wait gives a press on the
        // disabled button time to act, and the status must still be Connecting afterwards.
        if (status == PrinterConnectStatus::Connecting) {
            QTest::qWait(100);
            QCOMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Connecting));
        }
    }

    void theNoPrinterRowShowsOnlyUntilTheFirstAdoption()
    {
        f().bloc->add(ChangeConnectType{ConnectType::Ble});
        CacheUtil::setPrintConnectType(ConnectType::Ble);
        PrinterManageWidget *widget = panel();
        // Before any printer has been adopted, the row is the no-record row.
        QTRY_VERIFY(qobject_cast<BlePrinterNoRecordWidget *>(widget->bleManage()->row()) != nullptr);
        QVERIFY(widget->bleManage()->isVisible());
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(qobject_cast<BlePrinterCurrentWidget *>(widget->bleManage()->row()) != nullptr);
        f().bloc->add(Disconnect{});
        QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Disconnected));
        // After the disconnect the current-printer row stays; the no-record row does not come
        // back.
        QVERIFY(qobject_cast<BlePrinterCurrentWidget *>(widget->bleManage()->row()) != nullptr);
    }

    // The refresh beside "Device not connected" looks again: without an adapter it says at once
    // that there is none (no dialog opens), with one it opens the search.
    void theRefreshSaysWhenThereIsNoAdapter()
    {
        // The adapter is turned off before the panel exists, so the first refresh finds no
        // adapter.
        f().central->setAdapterState(zuno::ble::BleAdapterState::Off);
        f().bloc->add(ChangeConnectType{ConnectType::Ble});
        CacheUtil::setPrintConnectType(ConnectType::Ble);
        PrinterManageWidget *widget = panel();
        QTRY_VERIFY(qobject_cast<BlePrinterNoRecordWidget *>(widget->bleManage()->row()) != nullptr);
        QWidget *refresh = widget->bleManage()->row()->findChild<QWidget *>(QStringLiteral("refresh"));
        QVERIFY(refresh != nullptr);
        widget_test::click(refresh);
        QTRY_VERIFY(panelNoticeTexts().contains(S::current().printer_no_adapter()));
        // The notice is a floating window, not a tagged dialog, so no overlay tag is open.
        QVERIFY(OverlayDialog::openTags().isEmpty());

        // With the adapter on, the same refresh now opens the search dialog.
        f().central->setAdapterState(zuno::ble::BleAdapterState::On);
        widget_test::click(refresh);
        QTRY_VERIFY(qobject_cast<BleSearchDialog *>(widget_test::topView()) != nullptr);
        // Closes the dialog so that no overlay remains when the fixture is torn down.
        widget_test::closeAllOverlays();
    }

    void optionsFollowTheConnectionType_data()
    {
        QTest::addColumn<ConnectType>("type");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("selector");
        QTest::addColumn<bool>("bluetoothRows");
        // USB shows the system-print switch and the printer selector. Bluetooth shows paper type,
        // position and the Bluetooth rows instead.
        QTest::newRow("usb") << ConnectType::Usb << QStringList{"copies", "direction", "system_print"} << true << false;
        QTest::newRow("ble") << ConnectType::Ble << QStringList{"copies", "paper_type", "direction", "position"} << false << true;
    }
    void optionsFollowTheConnectionType()
    {
        QFETCH(ConnectType, type);
        QFETCH(QStringList, options);
        QFETCH(bool, selector);
        QFETCH(bool, bluetoothRows);
        PrinterManageWidget *widget = panel();
        // The tab chooses the type, pressed once or twice.
        for (int press = 0; press < 2; ++press) {
            // Only a press is sent, with no release, so the tab must act on the press. A second
            // press on the chosen tab must leave the type unchanged.
            QTest::mousePress(widget->tab(type), Qt::LeftButton, {}, widget->tab(type)->rect().center());
            QTRY_COMPARE(toString(f().state().connectType), toString(type));
        }
        // The choice is stored in the cache as well as in the dispatcher.
        QVERIFY(CacheUtil::getPrintConnectType() == type);
        QVERIFY(widget->tab(type)->isChosen());
        // Exactly one tab is marked as chosen.
        QVERIFY(!widget->tab(type == ConnectType::Usb ? ConnectType::Ble : ConnectType::Usb)->isChosen());
        QCOMPARE(shownOptions(widget->printSet()), options);
        QCOMPARE(widget->usbManage()->isVisibleTo(widget), selector);
        QCOMPARE(widget->bleManage()->isVisibleTo(widget), bluetoothRows);
    }

    void theSelectorHidesOnlyWithSystemPrintAndAChosenPrinter_data()
    {
        QTest::addColumn<bool>("systemPrint");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("system print, printer chosen") << true << true << false;
        // Without a chosen printer the selector stays, even with system print on, so that a
        // printer can still be picked.
        QTest::newRow("system print, no printer") << true << false << true;
        QTest::newRow("direct, printer chosen") << false << true << true;
        QTest::newRow("direct, no printer") << false << false << true;
    }
    void theSelectorHidesOnlyWithSystemPrintAndAChosenPrinter()
    {
        QFETCH(bool, systemPrint);
        QFETCH(bool, chosen);
        QFETCH(bool, shown);
        if (chosen) {
            // Stored before the panel is built, so the dispatcher can take Office 2 from the cache
            // when it lists the printers.
            CacheUtil::setUsbPrint(QStringLiteral("Office 2"));
        }
        PrinterManageWidget *widget = panel();
        QTRY_COMPARE(f().state().usbPrinter.has_value(), chosen);
        // With no printer chosen, the selector shows the prompt caption instead of a name.
        QCOMPARE(widget->usbManage()->shownText(),
                 chosen ? QStringLiteral("Office 2") : S::current().print_select_printer());
        if (systemPrint) {
            // The click turns system print on and stores it. Rows without the click expect the
            // cache to read false, which relies on each test starting from a fresh cache.
            widget_test::click(widget->printSet()->systemPrintBox());
            QTRY_VERIFY(f().state().useSystemPrint);
        }
        QCOMPARE(widget->usbManage()->isVisibleTo(widget), shown);
        QCOMPARE(CacheUtil::getUsbPrintUseSystem(), systemPrint);
    }

    void copiesStayWithin1To1000_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("whileTyping");
        QTest::addColumn<QString>("committed");
        // While the field is in use, the dispatcher holds the typed value clamped to 1..1000, with
        // empty or non-digit text counted as 1. For example, 5000 is held as 1000 at once and
        // shown as 1000 once focus leaves.
        QTest::newRow("5000") << "5000" << 1000 << "1000";
        QTest::newRow("0") << "0" << 1 << "1";
        QTest::newRow("emptied") << "" << 1 << "1";
        QTest::newRow("7") << "7" << 7 << "7";
        QTest::newRow("letters") << "ab" << 1 << "1";
    }
    void copiesStayWithin1To1000()
    {
        QFETCH(QString, typed);
        QFETCH(int, whileTyping);
        QFETCH(QString, committed);
        PrinterManageWidget *widget = panel();
        FormattedLineEdit *field = widget->printSet()->copiesField()->editor();
        QCOMPARE(field->text(), QStringLiteral("1"));
        field->setFocus();
        // Select-all followed by Backspace empties the field, so the typed text replaces the
        // initial 1 instead of adding to it.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        // A print pressed now, with the field still in use, takes what it shows.
        QTRY_COMPARE(f().state().copies, whileTyping);
        // Losing focus writes the clamped value into the field, and the dispatcher keeps the same
        // number.
        field->clearFocus();
        QCOMPARE(field->text(), committed);
        QCOMPARE(f().state().copies, committed.toInt());
    }

    void eightPrintersShowFiveRowsAndScroll()
    {
        // This test needs eight printers, so the fixture from init is replaced before it starts.
        // Three printers would not overflow the five visible rows.
        m_fixture.reset();
        m_fixture = std::make_unique<PrintScreenFixture>();
        f().systemPrinters = systemPrinters(8);
        f().start();
        CacheUtil::setUsbPrint(QStringLiteral("Office 7"));
        PrinterManageWidget *widget = panel();
        // Office 7 stored in the cache becomes the dispatcher's printer, so the list opens with a
        // row near its end chosen.
        QTRY_COMPARE(f().state().usbPrinter->name, QStringLiteral("Office 7"));
        widget_test::click(widget->usbManage());
        auto *list = qobject_cast<PopupMenuPanel *>(widget_test::topView());
        QVERIFY(list != nullptr);
        QCOMPARE(list->rowCount(), 8);
        QVERIFY(list->scrollArea() != nullptr);
        // A height of five rows with a scroll range above zero shows that the other three rows are
        // reached by scrolling.
        QCOMPARE(list->scrollArea()->height(), 5 * PopupMenuPanel::kRowHeight);
        QVERIFY(list->scrollArea()->verticalScrollBar()->maximum() > 0);
        // The chosen row is in view; the list opens below the selector.
        QVERIFY(list->scrollArea()->verticalScrollBar()->value() > 0);
        // The list's top, below its shadow margin, must be at or below the selector's bottom edge,
        // allowing one pixel for rounding.
        QVERIFY(list->mapToGlobal(QPoint(0, PopupMenuPanel::kShadow)).y()
                >= widget->usbManage()->mapToGlobal(QPoint(0, widget->usbManage()->height())).y() - 1);

        // row(7) is the eighth row, Office 8. Choosing it closes the list and updates the
        // dispatcher, the cache and the selector caption.
        widget_test::click(list->row(7));
        QTRY_COMPARE(f().state().usbPrinter->name, QStringLiteral("Office 8"));
        QVERIFY(widget_test::topView() == nullptr);
        QCOMPARE(CacheUtil::getUsbPrint(), QStringLiteral("Office 8"));
        QTRY_COMPARE(widget->usbManage()->shownText(), QStringLiteral("Office 8"));
    }

    void theChosenPositionOfTheSelector_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("position");
        // chosenPosition gives 0 when nothing is chosen, the zero-based index of a listed name
        // (Office 3 is at 2), and -1 for a name not in the list.
        QTest::newRow("none chosen") << "" << 0;
        QTest::newRow("third") << "Office 3" << 2;
        QTest::newRow("not listed") << "Gone" << -1;
    }
    void theChosenPositionOfTheSelector()
    {
        QFETCH(QString, chosen);
        QFETCH(int, position);
        // Only the name is given; the other SystemPrinter members keep their defaults.
        const std::optional<SystemPrinter> printer = chosen.isEmpty() ? std::nullopt
                                                                      : std::optional(SystemPrinter{chosen});
        QCOMPARE(PrinterUsbManageWidget::chosenPosition(systemPrinters(3), printer), position);
    }

    void pickersSendTheirChoiceAndFollowTheDispatcher()
    {
        f().bloc->add(ChangeConnectType{ConnectType::Ble});
        CacheUtil::setPrintConnectType(ConnectType::Ble);
        QList<PrintDirectionType> previewed;
        PrinterManageWidget *widget = panel(true);
        // The callback records every direction the panel passes on for preview, so the test can
        // count them later.
        widget->printSet()->setOnPreviewDirection([&previewed](const PrintDirectionTypeModel &option) {
            previewed.append(option.direction);
        });
        // Segment 1 of the direction picker is Rotate90. In a label preview, the tap reaches the
        // dispatcher, the preview callback and the cache.
        tapSegment(widget->printSet()->directionPicker(), 1);
        QTRY_COMPARE(toString(f().state().direction), toString(PrintDirectionType::Rotate90));
        QVERIFY(previewed == QList<PrintDirectionType>{PrintDirectionType::Rotate90});
        QVERIFY(CacheUtil::getPrintSettingDirection() == PrintDirectionType::Rotate90);

        // Segment 2 of the paper picker is BlackType, and segment 0 of the position picker is
        // Left.
        tapSegment(widget->printSet()->paperTypePicker(), 2);
        QTRY_COMPARE(toString(f().state().paperType), toString(PaperType::BlackType));
        tapSegment(widget->printSet()->positionPicker(), 0);
        QTRY_COMPARE(int(f().state().position), int(zuno::protocol::PrintAlign::Left));

        // A change from elsewhere moves the marks.
        f().bloc->add(PrinterManageEvent::printDirectionTypeChanged({{QStringLiteral("270°")}, PrintDirectionType::Rotate270}));
        // Rotate270 lands on segment 3, so the direction segments run Rotate90 at 1, Rotate180 at
        // 2 and Rotate270 at 3.
        QTRY_COMPARE(widget->printSet()->directionPicker()->chosen(), 3);

        // Outside a label preview the direction is only stored.
        delete widget;
        widget = panel(false);
        widget->printSet()->setOnPreviewDirection([&previewed](const PrintDirectionTypeModel &option) {
            previewed.append(option.direction);
        });
        // The dispatcher must follow the new panel out of label preview before the tap, or the tap
        // would still be previewed.
        QTRY_VERIFY(!f().state().isLabelPreview);
        tapSegment(widget->printSet()->directionPicker(), 2);
        QTRY_COMPARE(toString(f().state().direction), toString(PrintDirectionType::Rotate180));
        // previewed still holds only the Rotate90 from the first panel, so the callback never ran
        // for Rotate180.
        QCOMPARE(previewed.size(), 1);
    }
};

// These tests show widgets, so they need the full application main rather than the GUI-less one.
QTEST_MAIN(PrinterPanelTest)
#include "tst_printer_panel.moc"
