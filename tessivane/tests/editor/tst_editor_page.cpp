// The editor page in the application: the record it starts from, the canvas it owns, the prompt
// on leaving and the saves its action bar starts.

#include "../portal/portal_app_fixture.h"

#include <QJsonObject>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_action_widget.h>
#include <feature/editor/view/editor_element_add_widget.h>
#include <feature/editor/view/editor_page.h>
#include <feature/editor/view/editor_scale_widget.h>
#include <generated/l10n.h>
#include <model/entity/template_data.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>

using namespace tessivane;
using tessivane::editor::EditorActionWidget;
using tessivane::editor::EditorElementAddWidget;
using tessivane::editor::EditorElementModel;
using tessivane::editor::EditorPage;
using tessivane::editor::EditorScaleWidget;

namespace {

constexpr int kPageWaitMs = 60000;

TemplateData pageRecord(const QString &width, const QString &height)
{
    TemplateData record;
    record.name = QStringLiteral("Shelf tag");
    record.width = width;
    record.height = height;
    return record;
}

} // namespace

class EditorPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;

    PortalAppFixture &f() { return *m_fixture; }
    QString routeName() const { return m_fixture->app->navigator()->currentRoute()->name(); }
    EditorPage *page() const
    {
        return qobject_cast<EditorPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    EditorBloc &bloc() const { return read<EditorBloc>(page()); }
    zuno::editor::LabelEditorConfigController &controller() const { return *page()->controller(); }

    void openEditor(const TemplateData &record)
    {
        f().service().addSampleRoutes();
        f().start();
        f().app->navigator()->pushRoute(QStringLiteral("/editor"), record);
        QVERIFY(page() != nullptr);
        QTRY_VERIFY(bloc().state().editorConfigController == page()->controller());
    }

    /// Presses exit; true when the save question came up (it is then answered with `answer`:
    /// "cancel" or "action").
    bool exitAsks(const char *answer = "cancel")
    {
        page()->actionBar()->exit();
        QApplication::processEvents();
        QWidget *top = widget_test::topView();
        if (top == nullptr || top->objectName() != QLatin1String("hint_confirm_dialog")) {
            return false;
        }
        widget_test::click(top->findChild<QWidget *>(QString::fromLatin1(answer)));
        QApplication::processEvents();
        return true;
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // A width below 10 is read as inches (sizes and gaps become millimetres, the unit inch);
    // 10 or more, or no number at all, leaves the record as it is.
    void inchRule_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("wantWidth");
        QTest::addColumn<QString>("wantHeight");
        QTest::addColumn<double>("wantGap");
        QTest::addColumn<bool>("inch");
        QTest::newRow("millimetres") << "50" << "30" << 2.0 << "50" << "30" << 2.0 << false;
        QTest::newRow("inches") << "2" << "1" << 0.5 << "50.800" << "25.400" << 12.7 << true;
        QTest::newRow("exactly 10") << "10" << "5" << 1.0 << "10" << "5" << 1.0 << false;
        QTest::newRow("not a number") << "wide" << "5" << 1.0 << "wide" << "5" << 1.0 << false;
    }
    void inchRule()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(double, gap);
        TemplateData given = pageRecord(width, height);
        given.rowSpace = gap;
        given.columnSpace = gap;
        const TemplateData record = EditorPage::startRecord(given);
        QTEST(record.width, "wantWidth");
        QTEST(record.height, "wantHeight");
        QTEST(record.rowSpace, "wantGap");
        QTEST(record.columnSpace, "wantGap");
        QTEST(record.templateUnit == TemplateUnit::Inch, "inch");
    }

    // A new design takes its rows, columns and gaps from the record; a stored one starts with
    // one of each and no gaps until its file is read.
    void startingLayout()
    {
        TemplateData record = pageRecord(QStringLiteral("50"), QStringLiteral("30"));
        record.row = 2;
        record.column = 3;
        record.rowSpace = 1.5;
        record.columnSpace = 2.5;
        const auto fresh = EditorPage::initialDocument(record);
        QCOMPARE(fresh->width, 50.0);
        QCOMPARE(fresh->height, 30.0);
        QCOMPARE(fresh->scale, 0.7);
        QCOMPARE(std::tuple(fresh->row, fresh->column, fresh->rowSpace, fresh->columnSpace),
                 std::tuple(2, 3, 1.5, 2.5));
        TemplateData cloud = record;
        cloud.templateId = 7;
        TemplateData local = record;
        local.localTemplatePath = QStringLiteral("/tmp/shelf.tpl");
        for (const TemplateData &stored : {cloud, local}) {
            QVERIFY(EditorPage::opensStoredDesign(stored));
            const auto document = EditorPage::initialDocument(stored);
            QCOMPARE(std::tuple(document->row, document->column, document->rowSpace, document->columnSpace),
                     std::tuple(1, 1, 0.0, 0.0));
        }
        QVERIFY(!EditorPage::opensStoredDesign(pageRecord(QStringLiteral("50"), QStringLiteral("30"))));
    }

    // The route opens the page on its record: the state machine holds the page's canvas
    // controller and the (converted) record, the canvas shows the label.
    void routeOpensThePage()
    {
        openEditor(pageRecord(QStringLiteral("2"), QStringLiteral("1")));
        QCOMPARE(routeName(), QStringLiteral("/editor"));
        QVERIFY(page()->canvas()->isVisible());
        QCOMPARE(controller().value()->width, 50.8);
        QVERIFY(bloc().state().templateData->templateUnit == TemplateUnit::Inch);
        QCOMPARE(page()->actionBar()->findChild<QLabel *>("name")->text(), QStringLiteral("Shelf tag"));
        QCOMPARE(page()->actionBar()->findChild<QLabel *>("size")->text(),
                 bloc().state().templateData->getTemplateSize());
    }

    // Leaving asks only while the design differs from the one it started as.
    void exitPrompt()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        controller().addTextElement();
        QVERIFY(page()->actionBar()->needsSavePrompt());
        QVERIFY(exitAsks());
        QCOMPARE(routeName(), QStringLiteral("/portal"));

        // The first change cannot be undone (the start record stays): leaving still asks.
        openEditorAgain();
        controller().addTextElement();
        controller().undo();
        QVERIFY(page()->actionBar()->needsSavePrompt());
    }

    // A local save that succeeds makes the design the saved one: a change undone again leaves
    // quietly; edits after it (more than the undo history keeps) ask again.
    void savedDesignLeavesQuietly()
    {
        TemplateData record = pageRecord(QStringLiteral("50"), QStringLiteral("30"));
        record.localTemplateId = 1234;
        openEditor(record);
        controller().addTextElement();
        page()->actionBar()->save();
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().isSaveSuccess, kPageWaitMs);
        QVERIFY(!page()->actionBar()->needsSavePrompt());
        // A change undone again is back at the saved design.
        controller().addLineElement(zuno::editor::LineDirection::Horizontal);
        QVERIFY(page()->actionBar()->needsSavePrompt());
        controller().undo();
        QVERIFY(!page()->actionBar()->needsSavePrompt());
        for (int i = 0; i < 120; ++i) {
            controller().addLineElement(zuno::editor::LineDirection::Vertical);
        }
        QVERIFY(page()->actionBar()->needsSavePrompt());
        for (int i = 0; i < 120; ++i) {
            controller().undo();
        }
        // The history is shorter than the edits: the saved design cannot be reached again.
        QVERIFY(page()->actionBar()->needsSavePrompt());
    }

    // A save that fails leaves the design unsaved: leaving still asks.
    void failedSaveStillAsks()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        f().signIn(f().sampleUser());
        controller().addTextElement();
        f().service().queueReply(QStringLiteral("storage/upload"),
                                 fake::FakeReply::json(QJsonObject{{"error", "full"}}, 500));
        page()->actionBar()->save();
        QTest::qWait(2000);
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().loadMsg.has_value(), kPageWaitMs);
        QVERIFY(!bloc().state().isSaveSuccess);
        QVERIFY(page()->actionBar()->needsSavePrompt());
    }

    // The zoom bar's value moves by one between 0 and 100; the document's zoom is the value in
    // hundredths, never below 0.1.
    void zoomBar_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("scale");
        QTest::newRow("out at 0") << 0 << "zoomOut" << 0 << 0.1;
        QTest::newRow("in at 5") << 5 << "zoomIn" << 6 << 0.1;
        QTest::newRow("in at 100") << 100 << "zoomIn" << 100 << 1.0;
        QTest::newRow("out at 50") << 50 << "zoomOut" << 49 << 0.49;
        QTest::newRow("standard after 93") << 93 << "standardZoom" << 70 << 0.7;
    }
    void zoomBar()
    {
        QFETCH(int, start);
        QFETCH(QString, press);
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        EditorScaleWidget *bar = page()->scaleBar();
        QCOMPARE(bar->value(), 70);
        bar->slider()->setValue(start);
        QCOMPARE(bar->value(), start);
        widget_test::click(bar->findChild<QWidget *>(press));
        QTEST(bar->value(), "value");
        QCOMPARE(bar->slider()->value(), bar->value());
        QTEST(controller().value()->scale, "scale");
        // The zoom takes no undo step.
        QCOMPARE(controller().recordList().size(), 1);
    }

    // Every tile adds its kind: at once, or through the shape and line pop-ups.
    void paletteAddsEveryKind()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        EditorElementAddWidget *palette = page()->palette();
        int count = 0;
        for (const EditorElementModel &model : EditorElementAddWidget::tiles()) {
            if (model.type == EditorElementType::IconType) {
                continue;
            }
            widget_test::click(palette->tile(model.type));
            QApplication::processEvents();
            if (model.type == EditorElementType::ShapeType || model.type == EditorElementType::LineType) {
                QWidget *popup = widget_test::topView();
                QVERIFY(popup != nullptr);
                const bool shapes = model.type == EditorElementType::ShapeType;
                QCOMPARE(popup->objectName(), shapes ? QStringLiteral("shapePopup") : QStringLiteral("linePopup"));
                widget_test::click(popup->findChild<QWidget *>(shapes ? "shape_fill_rect" : "edit_ver_line_nor"));
                QApplication::processEvents();
                QVERIFY(widget_test::topView() == nullptr);
            }
            ++count;
            QTRY_COMPARE_WITH_TIMEOUT(controller().getElementList().size(), count, kPageWaitMs);
        }
        QCOMPARE(count, 8);
    }

    // A pop-up closed without a choice adds nothing.
    void popupWithoutChoice()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        widget_test::click(page()->palette()->tile(EditorElementType::ShapeType));
        QApplication::processEvents();
        QVERIFY(widget_test::topView() != nullptr);
        widget_test::clickMask(tessivane::OverlayDialog::openTags().last());
        QApplication::processEvents();
        QVERIFY(widget_test::topView() == nullptr);
        QVERIFY(controller().getElementList().isEmpty());
    }

private:
    void openEditorAgain()
    {
        f().app->navigator()->pushRoute(QStringLiteral("/editor"), pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        QVERIFY(page() != nullptr);
        QTRY_VERIFY(bloc().state().editorConfigController == page()->controller());
    }
};

QTEST_MAIN(EditorPageTest)
#include "tst_editor_page.moc"
