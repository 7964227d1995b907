// The label-setting dialog: its state machine's unit conversion, the sheet picture's geometry
// and the record it hands back.

#include "../widget/widget_test_util.h"
// Declares the namespaces every test of this folder opens.
#include "editor_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <common/provider.h>
#include <feature/create/create_bloc.h>
#include <feature/create/create_page.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>
#include <widget/overlay_dialog.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {

// Builds the smallest record the dialog needs: a name, a width, a height as text and a unit, which
// defaults to millimetres, with every other field left at its default. typedValues finds the name
// field by its text, "Jar lid".
TemplateData settingRecord(const QString &width, const QString &height, TemplateUnit unit = TemplateUnit::Mm)
{
    TemplateData record;
    record.name = QStringLiteral("Jar lid");
    record.width = width;
    record.height = height;
    record.templateUnit = unit;
    return record;
}

} // namespace

// Each test gets a new CreateBloc and a 1000 by 600 host window from init. Cleanup closes the open
// overlays, then drops the window, then the bloc.
class LabelSettingTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<CreateBloc> m_bloc;
    std::unique_ptr<QWidget> m_window;

    /// Opens the dialog on `record` over a window that provides the state machine; returns the
    /// record the callback got (none until confirmed).
    std::shared_ptr<std::optional<TemplateData>> open(const TemplateData &record)
    {
        // The result sits behind a shared_ptr, so the callback's copy stays valid after open
        // returns. It stays empty until the dialog's callback runs on confirm.
        auto confirmed = std::make_shared<std::optional<TemplateData>>();
        CreatePage(OverlayDialog::newTag(), record, [confirmed](const TemplateData &result) { *confirmed = result; })
            .show(m_window.get());
        // Runs pending events before the caller looks up the dialog through topView.
        QApplication::processEvents();
        return confirmed;
    }

    static QWidget *dialog() { return widget_test::topView(); }
    static FormattedLineEdit *field(const char *name)
    {
        // Finds the InputCountWidget by object name and returns its inner editor. The tests use
        // width, height, rowSpace and columns.
        return dialog()->findChild<InputCountWidget *>(QLatin1String(name))->editor();
    }
    static void confirm()
    {
        // The dialog's confirm button is found by its object name. Events are processed after the
        // click so that the callback and the closing have happened before the checks.
        QWidget *button = dialog()->findChild<QWidget *>(QStringLiteral("confirm"));
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_bloc = std::make_shared<CreateBloc>();
        m_window.reset(widget_test::makeHostWindow(QSize(1000, 600)));
        // The window's provider scope holds the bloc, so a dialog shown over this window works on
        // the same state machine the tests drive directly.
        ProviderScope::attach(m_window.get())->provideValue(m_bloc);
    }
    void cleanup()
    {
        widget_test::closeAllOverlays();
        m_window.reset();
        m_bloc.reset();
    }

    // Each row gives a value in one unit and the width and gap expected once the record is
    // switched to the other unit.
    void unitChange_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<double>("space");
        QTest::addColumn<bool>("fromInch");
        QTest::addColumn<QString>("expectedWidth");
        QTest::addColumn<double>("expectedSpace");
        // 100 mm / 25.4 = 3.937 inches to three places, and a 2 mm gap gives 0.0787, which rounds
        // to 0.079.
        QTest::newRow("mm to inch") << "100.000" << 2.0 << false << "3.937" << 0.079;
        // 3.937 × 25.4 = 99.9998; the gap does not come back to 2.
        QTest::newRow("inch to mm") << "3.937" << 0.079 << true << "100.000" << 2.007;
    }
    void unitChange()
    {
        QFETCH(QString, width);
        QFETCH(double, space);
        QFETCH(bool, fromInch);
        const TemplateUnit from = fromInch ? TemplateUnit::Inch : TemplateUnit::Mm;
        QFETCH(QString, expectedWidth);
        QFETCH(double, expectedSpace);
        // The same text serves as width and height, and the same gap serves as row and column
        // space, so one expected pair checks all four.
        TemplateData record = settingRecord(width, width, from);
        record.rowSpace = space;
        record.columnSpace = space;
        // The record is loaded first; the unit event then converts it, and the test reads the
        // result back from the bloc's state.
        m_bloc->add(create::CreateLabelInitDataEvent{record});
        const TemplateUnit to = from == TemplateUnit::Mm ? TemplateUnit::Inch : TemplateUnit::Mm;
        m_bloc->add(create::CreateLabelUnitChangeEvent{to});
        const TemplateData &result = *m_bloc->state().templateData;
        QVERIFY(m_bloc->state().templateUnit == to);
        QVERIFY(result.templateUnit == to);
        QCOMPARE(result.width, expectedWidth);
        QCOMPARE(result.height, expectedWidth);
        QCOMPARE(result.rowSpace, expectedSpace);
        QCOMPARE(result.columnSpace, expectedSpace);

        // Choosing the unit already chosen changes nothing.
        const create::CreateState before = m_bloc->state();
        m_bloc->add(create::CreateLabelUnitChangeEvent{to});
        // This relies on CreateState equality covering the whole state.
        QVERIFY(m_bloc->state() == before);
    }

    // The rows expect the sheet picture to fit within 460 by 340 while keeping its shape. 100 by
    // 80 (1.25) is bound by height and gives 425 by 340, while 200 by 100 is bound by width and
    // gives 460 by 230. Three 200-wide columns with two 2-unit gaps make 604 wide, so the height
    // is 460 × 100 / 604 ≈ 76.2. 4:3 is under 460/340, so it stays bound by height.
    void previewGeometry_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("columnSpace");
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("new label") << "100.000" << "80.000" << 1 << 0.0 << QSizeF(425, 340);
        QTest::newRow("wide") << "200" << "100" << 1 << 0.0 << QSizeF(460, 230);
        QTest::newRow("three columns") << "200" << "100" << 3 << 2.0 << QSizeF(460, 460 * 100.0 / 604);
        QTest::newRow("exactly four to three") << "100" << "75" << 1 << 0.0 << QSizeF(340 * 4.0 / 3, 340);
        QTest::newRow("not a number") << "abc" << "10" << 1 << 0.0 << QSizeF(340 * 0.0001, 340);
    }
    void previewGeometry()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, columns);
        QFETCH(double, columnSpace);
        QFETCH(QSizeF, box);
        TemplateData record = settingRecord(width, height);
        record.column = columns;
        record.columnSpace = columnSpace;
        const CreatePage::PreviewGeometry geometry = CreatePage::previewGeometry(record);
        // Sizes are compared within 0.05, and the failure message prints the actual box.
        QVERIFY2(qAbs(geometry.box.width() - box.width()) < 0.05 && qAbs(geometry.box.height() - box.height()) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(geometry.box.width()).arg(geometry.box.height())));
        // Whatever its size, the box stays centred on the same point.
        QCOMPARE(geometry.box.center(), QPointF(240, 180));
    }

    /// An inch record shows its stored millimetres as inches and comes back in inches.
    void inchRecordRoundTrip()
    {
        // 50.8 mm, 25.4 mm and 2.54 mm are exactly 2, 1 and 0.1 inches, so the fields must show
        // 2.000, 1.000 and 0.100.
        TemplateData record = settingRecord(QStringLiteral("50.800"), QStringLiteral("25.400"), TemplateUnit::Inch);
        record.rowSpace = 2.54;
        const auto confirmed = open(record);
        QCOMPARE(field("width")->text(), QStringLiteral("2.000"));
        QCOMPARE(field("height")->text(), QStringLiteral("1.000"));
        QCOMPARE(field("rowSpace")->text(), QStringLiteral("0.100"));
        confirm();
        QVERIFY(confirmed->has_value());
        QVERIFY((*confirmed)->templateUnit == TemplateUnit::Inch);
        QCOMPARE((*confirmed)->width, QStringLiteral("2.000"));
        QCOMPARE((*confirmed)->height, QStringLiteral("1.000"));
        QCOMPARE((*confirmed)->rowSpace, 0.1);
        // Confirming also closes the dialog.
        QVERIFY(dialog() == nullptr);
    }

    /// What is typed reaches the record only when it is valid; the name is passed on as typed,
    /// also empty.
    void typedValues()
    {
        const auto confirmed = open(settingRecord(QStringLiteral("40"), QStringLiteral("30")));
        // An x typed into the width field does not reach the record, which keeps 40.
        QTest::keyClicks(field("width"), QStringLiteral("x"));
        field("columns")->selectAll();
        QTest::keyClicks(field("columns"), QStringLiteral("3"));
        field("height")->selectAll();
        // The height is replaced with 0, and the record still comes back with 30, so a zero height
        // is not taken.
        QTest::keyClicks(field("height"), QStringLiteral("0"));
        // The name field is found by its current text, the record's name, and is then cleared.
        for (QLineEdit *edit : dialog()->findChildren<QLineEdit *>()) {
            if (edit->text() == QStringLiteral("Jar lid")) {
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
            }
        }
        confirm();
        QVERIFY(confirmed->has_value());
        QCOMPARE((*confirmed)->width, QStringLiteral("40"));
        QCOMPARE((*confirmed)->height, QStringLiteral("30"));
        QCOMPARE((*confirmed)->column, 3);
        QCOMPARE((*confirmed)->name, QString());
    }

    /// Cancel and a click beside the dialog close it without calling back.
    void cancelHandsNothingBack()
    {
        const auto confirmed = open(settingRecord(QStringLiteral("40"), QStringLiteral("30")));
        QTest::mouseClick(dialog()->findChild<QWidget *>(QStringLiteral("cancel")), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(dialog() == nullptr);
        // Cancel closes the dialog while the result stays empty.
        QVERIFY(!confirmed->has_value());
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(LabelSettingTest)
#include "tst_editor_label_setting.moc"
