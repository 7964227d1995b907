// The new-label dialog over a window that provides its state machine: what an opening shows and
// sends, and the record Confirm hands back in the label-setting role.

#include "../widget/widget_test_util.h"
#include "templates_fixture.h"

#include <QApplication>
#include <QTest>

#include <common/provider.h>
#include <feature/create/create_bloc.h>
#include <feature/create/create_page.h>
#include <generated/l10n.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>
#include <widget/overlay_dialog.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

// Each test gets a fresh bloc, listener and 1000 × 600 host window, with the bloc provided on that
// window so the page shown over it can reach it; cleanup tears these down in reverse order.
class CreatePageTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<CreateBloc> m_bloc;
    std::unique_ptr<QWidget> m_window;
    // Passed to listen as the receiver of the state callback and lives as long as the test object.
    QObject m_listener;
    // Counts state changes the listener reports; init sets it back to zero for each test function.
    int m_states = 0;

    // The topmost view after a show is taken to be the create dialog.
    static QWidget *dialog() { return widget_test::topView(); }
    static FormattedLineEdit *field(const char *name)
    {
        // Fields are looked up by the InputCountWidget's object name, so renaming one in the page
        // breaks these lookups.
        return dialog()->findChild<InputCountWidget *>(QLatin1String(name))->editor();
    }

private Q_SLOTS:
    void init()
    {
        m_bloc = std::make_shared<CreateBloc>();
        m_bloc->listen(&m_listener,
                       [this](const CreateState &, const CreateState &) { ++m_states; });
        // Zeroed after listen so the count covers only what the test itself causes.
        m_states = 0;
        m_window.reset(widget_test::makeHostWindow(QSize(1000, 600)));
        // Provided on the host window so the CreatePage shown over it reads this bloc.
        ProviderScope::attach(m_window.get())->provideValue(m_bloc);
    }
    void cleanup()
    {
        // Overlays are closed while the host window still exists; only then are the window and
        // bloc freed.
        widget_test::closeAllOverlays();
        m_window.reset();
        m_bloc.reset();
    }

    // A new label starts at 100 × 80 mm, one row and column, no gaps; filling the fields sends
    // nothing but the opening's record.
    void newLabelOpening()
    {
        CreatePage(OverlayDialog::newTag()).show(m_window.get());
        // Lets the dialog build its fields and deliver its opening record to the bloc before the
        // checks.
        QApplication::processEvents();
        QCOMPARE(field("width")->text(), QStringLiteral("100.000"));
        QCOMPARE(field("height")->text(), QStringLiteral("80.000"));
        QCOMPARE(field("columns")->text(), QStringLiteral("1"));
        QCOMPARE(field("rows")->text(), QStringLiteral("1"));
        QCOMPARE(field("columnSpace")->text(), QStringLiteral("0.000"));
        QCOMPARE(field("rowSpace")->text(), QStringLiteral("0.000"));
        // Exactly one state change: the record the opening sends; filling the fields adds none.
        QCOMPARE(m_states, 1);
        const TemplateData record = *m_bloc->state().templateData;
        QCOMPARE(record.name, S::current().home_create_label());
        QCOMPARE(record.width, QStringLiteral("100.000"));
        QCOMPARE(record.height, QStringLiteral("80.000"));
        QVERIFY(m_bloc->state().templateUnit == TemplateUnit::Mm);
        // The new label carries TemplateData::autoIncrement as its id instead of a caller's id.
        QCOMPARE(record.id, TemplateData::autoIncrement);
    }

    // What the label setting hands back: in the dialog's unit, with the caller's identity, and a
    // width emptied by the user brought to its least value when the field is left.
    void labelSettingResult_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("inch");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("resultWidth");
        QTest::addColumn<bool>("resultInch");
        // The stored 50.800 mm shown in inches is 50.8 / 25.4 = 2.000.
        QTest::newRow("inch record") << "50.800" << true << ""
                                     << "2.000" << true;
        QTest::newRow("emptied width") << "40.000" << false << "empty width"
                                       << "1.000" << false;
        // Switching 100 mm to inches gives 100 / 25.4 = 3.937.
        QTest::newRow("to inches") << "100.000" << false << "inch"
                                   << "3.937" << true;
        // Going to inches and back returns 100.000 mm, not a rounded 3.937 × 25.4.
        QTest::newRow("to inches and back") << "100.000" << false << "inch mm"
                                            << "100.000" << false;
        QTest::newRow("same unit again") << "100.000" << false << "mm"
                                         << "100.000" << false;
    }
    void labelSettingResult()
    {
        QFETCH(QString, width);
        QFETCH(bool, inch);
        QFETCH(QString, action);
        QFETCH(QString, resultWidth);
        QFETCH(bool, resultInch);
        TemplateData record;
        record.id = 42;
        record.name = QStringLiteral("Jar lid");
        record.width = width;
        record.height = QStringLiteral("25.400");
        record.templateUnit = inch ? TemplateUnit::Inch : TemplateUnit::Mm;
        std::optional<TemplateData> confirmed;
        CreatePage(OverlayDialog::newTag(), record, [&confirmed](const TemplateData &result) {
            confirmed = result;
        }).show(m_window.get());
        QApplication::processEvents();
        // Selecting all and pressing Delete empties the width; moving focus to height makes the
        // width field bring it up to 1.000.
        if (action == u"empty width") {
            field("width")->setFocus();
            field("width")->selectAll();
            QTest::keyClick(field("width"), Qt::Key_Delete);
            field("height")->setFocus();
            QApplication::processEvents();
            QCOMPARE(field("width")->text(), QStringLiteral("1.000"));
        }
        // Words are handled left to right, and only "inch" and "mm" send unit-change events, so
        // "empty width" sends none.
        for (const QString &unit : action.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (unit == u"inch" || unit == u"mm") {
                m_bloc->add(CreateLabelUnitChangeEvent{unit == u"inch" ? TemplateUnit::Inch
                                                                       : TemplateUnit::Mm});
            }
        }
        QApplication::processEvents();
        // The confirm button is found by its object name; clicking it calls the callback with the
        // dialog's record.
        QTest::mouseClick(dialog()->findChild<QWidget *>(QStringLiteral("confirm")), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(confirmed.has_value());
        QCOMPARE(confirmed->width, resultWidth);
        QCOMPARE(confirmed->templateUnit == TemplateUnit::Inch, resultInch);
        // The caller's id 42 and name are kept whatever the unit or edits.
        QCOMPARE(confirmed->id, 42);
        QCOMPARE(confirmed->name, QStringLiteral("Jar lid"));
    }
};

// Runs every private slot, wrapping each one in init and cleanup.
QTEST_MAIN(CreatePageTest)
#include "tst_create_page.moc"
