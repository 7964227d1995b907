// The editor page in the application: the record it starts from, the canvas it owns, the prompt
// on leaving and the saves its action bar starts.

#include "../portal/portal_app_fixture.h"

#include <QJsonObject>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/common/editor_mouse_right_dialog.h>
#include <feature/editor/view/common/editor_operate_hint_dialog.h>
#include <feature/editor/view/editor_action_widget.h>
#include <feature/editor/view/editor_canvas_image_widget.h>
#include <feature/editor/view/editor_element_operate_widget.h>
#include <feature/editor/view/editor_element_add_widget.h>
#include <feature/editor/view/editor_page.h>
#include <feature/editor/view/editor_scale_widget.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/element/editor_icon_element_widget.h>
#include <generated/l10n.h>
#include <model/entity/template_data.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/editor_canvas_geometry.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/file/data_model_app_utils.h>

#include <QLineEdit>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>

#include <typeinfo>
#include <QSignalSpy>

#include <await_task.h>
#include <model/repository/local_template_repository.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using tessivane::editor::EditorActionWidget;
using tessivane::editor::EditorElementAddWidget;
using tessivane::editor::EditorElementModel;
using tessivane::editor::EditorPage;
using tessivane::editor::EditorScaleWidget;
using tessivane::editor::ChangeCanvasImageIndexEvent;
using tessivane::editor::EditorTemplateDataChangeEvent;
using tessivane::editor::GetTemplateCanvasImageEvent;
using tessivane::editor::EditorCanvasImageWidget;
using tessivane::editor::EditorElementOperateWidget;
using tessivane::editor::EditorMouseRightDialog;
using zuno::editor::ElementWidgetPtr;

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

/// The texts of the notices on screen.
QStringList noticeTexts()
{
    QStringList texts;
    for (QWidget *window : tessivane::OverlayDialog::floatingWindows()) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            texts << label->text();
        }
    }
    return texts;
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

    // A record in millimetres is taken as it says. An inch record, or a record without a unit
    // (a web service item), whose width is below 10 holds inches (sizes and gaps become
    // millimetres, the unit inch); 10 or more, or no number at all, leaves it as it is.
    void inchRule_data()
    {
        QTest::addColumn<int>("unit"); // -1: none, else the TemplateUnit
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("wantWidth");
        QTest::addColumn<QString>("wantHeight");
        QTest::addColumn<double>("wantGap");
        QTest::addColumn<bool>("inch");
        const int mm = int(TemplateUnit::Mm);
        const int in = int(TemplateUnit::Inch);
        QTest::newRow("millimetres") << mm << "50" << "30" << 2.0 << "50" << "30" << 2.0 << false;
        QTest::newRow("8 x 20 mm") << mm << "8" << "20" << 1.0 << "8" << "20" << 1.0 << false;
        QTest::newRow("new inch label") << in << "2" << "1" << 0.5 << "50.800" << "25.400" << 12.7 << true;
        QTest::newRow("inch label stored here") << in << "50.8" << "25.4" << 0.0 << "50.8" << "25.4" << 0.0 << true;
        QTest::newRow("no unit, inches") << -1 << "2" << "1" << 0.5 << "50.800" << "25.400" << 12.7 << true;
        QTest::newRow("no unit, 8 wide") << -1 << "8" << "20" << 1.0 << "203.200" << "508.000" << 25.4 << true;
        QTest::newRow("no unit, exactly 10") << -1 << "10" << "5" << 1.0 << "10" << "5" << 1.0 << false;
        QTest::newRow("no unit, not a number") << -1 << "wide" << "5" << 1.0 << "wide" << "5" << 1.0 << false;
    }
    void inchRule()
    {
        QFETCH(int, unit);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(double, gap);
        TemplateData given = pageRecord(width, height);
        given.rowSpace = gap;
        given.columnSpace = gap;
        given.hasUnit = unit >= 0;
        given.templateUnit = unit == int(TemplateUnit::Inch) ? TemplateUnit::Inch : TemplateUnit::Mm;
        const TemplateData record = EditorPage::startRecord(given);
        QTEST(record.width, "wantWidth");
        QTEST(record.height, "wantHeight");
        QTEST(record.rowSpace, "wantGap");
        QTEST(record.columnSpace, "wantGap");
        QTEST(record.templateUnit == TemplateUnit::Inch, "inch");
    }

    // Records from the web service carry no unit; those of this computer's store say theirs.
    void recordsSayWhetherTheyHaveAUnit()
    {
        QVERIFY(!TemplateData::fromJson(QJsonObject{{"id", 7}, {"width", "8"}, {"height", "20"}}).hasUnit);
        QVERIFY(pageRecord(QStringLiteral("8"), QStringLiteral("20")).hasUnit);
    }

    // A new 8 x 20 mm label opens at that size, and that size is what a save stores.
    void narrowMillimetreLabelOpensAsItIs()
    {
        TemplateData record = pageRecord(QStringLiteral("8"), QStringLiteral("20"));
        record.localTemplateId = 5678;
        openEditor(record);
        QCOMPARE(controller().value()->width, 8.0);
        QCOMPARE(controller().value()->height, 20.0);
        QVERIFY(bloc().state().templateData->templateUnit == TemplateUnit::Mm);
        QCOMPARE(bloc().state().templateData->width, QStringLiteral("8"));
        controller().addTextElement();
        page()->actionBar()->save();
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().isSaveSuccess, kPageWaitMs);
        const QList<TemplateData> stored = test::await(read<LocalTemplateRepository>(f().app.get()).allLocalTemplate());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().width, QStringLiteral("8"));
        QCOMPARE(stored.first().height, QStringLiteral("20"));
        QVERIFY(stored.first().hasUnit && stored.first().templateUnit == TemplateUnit::Mm);
        QCOMPARE(zuno::editor::DataModelAppUtils::getSize(stored.first().localTemplatePath), QSizeF(8, 20));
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
        TemplateData inches = pageRecord(QStringLiteral("2"), QStringLiteral("1"));
        inches.templateUnit = TemplateUnit::Inch;
        openEditor(inches);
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

    // "Save to cloud" under a new name, typed into its dialog: the header shows the new name
    // once the save is done, and the next plain save goes to that new template.
    void saveToCloudUnderANewName()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        f().signIn(f().sampleUser());
        controller().addTextElement();
        auto *name = page()->actionBar()->findChild<QLabel *>(QStringLiteral("name"));
        QVERIFY(name != nullptr);
        QCOMPARE(name->text(), QStringLiteral("Shelf tag"));

        widget_test::click(page()->actionBar()->findChild<QWidget *>(QStringLiteral("saveCloud")));
        QTRY_VERIFY(widget_test::topView() != nullptr
                    && widget_test::topView()->objectName() == QLatin1String("input_text_dialog"));
        QWidget *dialog = widget_test::topView();
        QLineEdit *field = widget_test::editorIn(dialog, "field");
        QVERIFY(field != nullptr);
        QCOMPARE(field->text(), QStringLiteral("Shelf tag"));
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("Shelf tag copy"));
        widget_test::click(dialog->findChild<QWidget *>(QStringLiteral("save")));
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("Shelf tag copy"), kPageWaitMs);
        const QString createPath = QStringLiteral("api/tem.app_public/addUserTemplateNwe");
        const QString editPath = QStringLiteral("api/tem.app_public/editUserTemplate");
        QCOMPARE(f().service().requestsTo(createPath).size(), 1);
        QCOMPARE(f().service().requestsTo(createPath).last().json.value("name").toString(),
                 QStringLiteral("Shelf tag copy"));
        const qint64 copy = bloc().state().templateData->templateId;
        QVERIFY(copy != 0);

        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().loadMsg.has_value(), kPageWaitMs);
        widget_test::click(page()->actionBar()->findChild<QWidget *>(QStringLiteral("save")));
        QTRY_COMPARE_WITH_TIMEOUT(f().service().requestsTo(editPath).size(), 1, kPageWaitMs);
        const QJsonObject edit = f().service().requestsTo(editPath).last().json;
        QCOMPARE(edit.value("id").toString(), QString::number(copy));
        QCOMPARE(edit.value("name").toString(), QStringLiteral("Shelf tag copy"));
        QCOMPARE(name->text(), QStringLiteral("Shelf tag copy"));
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

    // A repaint of the canvas (every step of a drag) paints the canvas alone, not the page
    // beneath it.
    void canvasRepaintLeavesThePageBeneath()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        QVERIFY(QTest::qWaitForWindowExposed(page()->window()));
        // Whatever the opening left to paint is painted first.
        QTest::qWait(200);
        struct Paints : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                count += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } pagePaints, canvasPaints;
        page()->installEventFilter(&pagePaints);
        page()->canvas()->installEventFilter(&canvasPaints);
        page()->canvas()->repaint();
        page()->removeEventFilter(&pagePaints);
        page()->canvas()->removeEventFilter(&canvasPaints);
        QCOMPARE(canvasPaints.count, 1);
        QCOMPARE(pagePaints.count, 0);
    }

    // Every tile adds its kind: at once, or through the shape and line pop-ups.
    void paletteAddsEveryKind()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        addThroughPalette();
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

    // Undo and redo follow the history, the aligns need a selection, the distributions three
    // elements; a click on a grey item does nothing.
    void operateBarEnabling_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("aligns");
        QTest::addColumn<bool>("distributions");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("one") << 1 << true << false;
        QTest::newRow("two") << 2 << true << false;
        QTest::newRow("three") << 3 << true << true;
    }
    void operateBarEnabling()
    {
        QFETCH(int, selected);
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        EditorElementOperateWidget *bar = page()->operateBar();
        const int undo = indexOf(EditorOperateType::Undo);
        const int redo = indexOf(EditorOperateType::Redo);
        // Two records (start and the first change): nothing to undo yet.
        controller().addTextElement();
        QVERIFY(!bar->isItemEnabled(undo));
        bar->clickItem(undo);
        QCOMPARE(controller().getElementList().size(), 1);
        controller().addLineElement(zuno::editor::LineDirection::Horizontal);
        controller().addLineElement(zuno::editor::LineDirection::Vertical);
        QVERIFY(bar->isItemEnabled(undo));
        QVERIFY(!bar->isItemEnabled(redo));
        select(selected);
        for (EditorOperateType type : {EditorOperateType::LeftAlign, EditorOperateType::VerticalCenterAlign,
                                       EditorOperateType::RightAlign, EditorOperateType::TopAlign,
                                       EditorOperateType::HorizontalCenterAlign, EditorOperateType::BottomAlign}) {
            QTEST(bar->isItemEnabled(indexOf(type)), "aligns");
        }
        for (EditorOperateType type : {EditorOperateType::HorizontalDistribution, EditorOperateType::VerticalDistribution}) {
            QTEST(bar->isItemEnabled(indexOf(type)), "distributions");
            QTRY_COMPARE(bar->itemTint(indexOf(type)) == QColor(0xFFBBC4D4u), !bar->isItemEnabled(indexOf(type)));
        }
        bar->clickItem(undo);
        QCOMPARE(controller().getElementList().size(), 2);
        QVERIFY(bar->isItemEnabled(redo));
    }

    // The fifth item ("horizontal centre") centres the selection along the width, the eighth
    // ("vertical centre") along the height.
    void centringItems_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("alongWidth");
        QTest::newRow("item 5") << 4 << true;
        QTest::newRow("item 8") << 7 << false;
    }
    void centringItems()
    {
        QFETCH(int, item);
        QFETCH(bool, alongWidth);
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        controller().addBarCodeElement();
        select(1);
        const auto before = controller().getElementList().first()->controller().value();
        page()->operateBar()->clickItem(item);
        const auto after = controller().getElementList().first()->controller().value();
        const QSizeF label = *controller().canvasSize();
        if (alongWidth) {
            QVERIFY(qAbs(after->x + after->width / 2 - label.width() / 2) < 1);
            QCOMPARE(after->y, before->y);
        } else {
            QVERIFY(qAbs(after->y + after->height / 2 - label.height() / 2) < 1);
            QCOMPARE(after->x, before->x);
        }
    }

    // Lock toggles one selected element; with two selected it warns and locks nothing. Its hint
    // reads "Unlock" over a locked element.
    void lockItem()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        controller().addTextElement();
        controller().addLineElement(zuno::editor::LineDirection::Horizontal);
        EditorElementOperateWidget *bar = page()->operateBar();
        const int lock = indexOf(EditorOperateType::Lock);
        select(2);
        bar->clickItem(lock);
        QTRY_VERIFY(noticeTexts().contains(S::current().editor_select_one_layer()));
        for (const ElementWidgetPtr &element : controller().getElementList()) {
            QVERIFY(!element->controller().value()->isLock);
        }
        select(1);
        bar->clickItem(lock);
        QTRY_VERIFY(controller().selectElementList().first()->controller().value()->isLock);
        widget_test::hover(bar->itemView(lock));
        QVERIFY(bar->itemHint(lock).isShowing());
        QCOMPARE(bar->itemHint(lock).text().value(), S::current().editor_unlock());
        QTRY_COMPARE(bloc().state().mouseOperationIndex, lock);
        QCOMPARE(bar->itemTint(lock), QColor(0xFF023087u));
        // The bubble lets the pointer through to the bar beneath.
        QVERIFY(bar->itemHint(lock).view()->testAttribute(Qt::WA_TransparentForMouseEvents));
        bar->clickItem(lock);
        QTRY_VERIFY(!controller().selectElementList().first()->controller().value()->isLock);
    }

    // The right-click menu: empty canvas enables only select all and label setting; a locked
    // element offers unlock and no align or layer order; copy acts on the selection, not on the
    // element under the pointer. It opens 75 right of and 10 below the pointer.
    void rightMenuEntries()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        controller().addTextElement();
        controller().addLineElement(zuno::editor::LineDirection::Horizontal);
        const ElementWidgetPtr text = controller().getElementList().at(0);
        const ElementWidgetPtr line = controller().getElementList().at(1);

        const QPointF at(300, 250);
        QWidget *menu = rightClick(at, nullptr);
        QWidget *mainList = menu->findChild<QWidget *>(QStringLiteral("mainList"));
        const QPoint corner = mainList->mapToGlobal(QPoint(6, 6));
        QCOMPARE(corner, page()->canvas()->window()->mapToGlobal(at.toPoint()) + EditorMouseRightDialog::kOffset);
        QStringList enabled;
        for (EditorOperateType type : {EditorOperateType::SelectAll, EditorOperateType::CopyElement,
                                       EditorOperateType::Lock, EditorOperateType::Align, EditorOperateType::LayerOrder,
                                       EditorOperateType::LabelSetting, EditorOperateType::Delete}) {
            if (entry(menu, type)->property("enabledEntry").toBool()) {
                enabled << QString::number(int(type));
            }
        }
        QCOMPARE(enabled, (QStringList{QString::number(int(EditorOperateType::SelectAll)),
                                       QString::number(int(EditorOperateType::LabelSetting))}));
        // A grey entry only closes the menu.
        widget_test::click(entry(menu, EditorOperateType::CopyElement));
        QApplication::processEvents();
        QVERIFY(tessivane::OverlayDialog::openTags().isEmpty());
        QCOMPARE(controller().getElementList().size(), 2);

        // Copy with the text selected and the pointer over the line copies the text.
        controller().cancelSelectAllElement();
        controller().hotKeySelectElement(text);
        menu = rightClick(at, line);
        widget_test::click(entry(menu, EditorOperateType::CopyElement));
        QApplication::processEvents();
        QCOMPARE(controller().getElementList().size(), 3);
        const auto &copy = *controller().getElementList().last();
        QVERIFY(typeid(copy) == typeid(*text));

        // A locked element: unlock, and neither align nor layer order; the submenu of an
        // enabled align entry opens beside the list.
        controller().cancelSelectAllElement();
        controller().hotKeySelectElement(line);
        controller().lockForSelected(true);
        menu = rightClick(at, line);
        QCOMPARE(entry(menu, EditorOperateType::Lock)->findChild<QLabel *>("text")->text(), S::current().editor_unlock());
        QVERIFY(!entry(menu, EditorOperateType::Align)->property("enabledEntry").toBool());
        QVERIFY(!entry(menu, EditorOperateType::LayerOrder)->property("enabledEntry").toBool());
        widget_test::hover(entry(menu, EditorOperateType::Align));
        QVERIFY(!menu->findChild<QWidget *>(QStringLiteral("alignList"))->isVisible());
        widget_test::click(entry(menu, EditorOperateType::Lock));
        QTRY_VERIFY(!line->controller().value()->isLock);

        menu = rightClick(at, line);
        widget_test::hover(entry(menu, EditorOperateType::Align));
        QVERIFY(menu->findChild<QWidget *>(QStringLiteral("alignList"))->isVisible());
        widget_test::hover(entry(menu, EditorOperateType::LayerOrder));
        QVERIFY(!menu->findChild<QWidget *>(QStringLiteral("alignList"))->isVisible());
        QVERIFY(menu->findChild<QWidget *>(QStringLiteral("layerList"))->isVisible());
        widget_test::clickMask(tessivane::OverlayDialog::openTags().last());
    }

    // A right press on the canvas opens the menu; while Control is held it opens none.
    void controlHeldOpensNoMenu()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        zuno::editor::LabelEditorWidget *canvas = page()->canvas();
        const QPoint middle = canvas->rect().center();
        QTest::keyPress(page(), Qt::Key_Control);
        QVERIFY(controller().isPressCtrl());
        QTest::mousePress(canvas, Qt::RightButton, {}, middle);
        QTest::mouseRelease(canvas, Qt::RightButton, {}, middle);
        QApplication::processEvents();
        QVERIFY(tessivane::OverlayDialog::openTags().isEmpty());
        QTest::keyRelease(page(), Qt::Key_Control);
        QVERIFY(!controller().isPressCtrl());
        QTest::mousePress(canvas, Qt::RightButton, {}, middle);
        QTest::mouseRelease(canvas, Qt::RightButton, {}, middle);
        QApplication::processEvents();
        QCOMPARE(tessivane::OverlayDialog::openTags().size(), 1);
    }

    // The shortcuts: Control + L only locks, Backspace is not delete, Control + Z with two
    // records does nothing, Control + A and C act on the design, and a text field keeps its keys.
    void shortcuts()
    {
        openEditor(pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        controller().addTextElement();
        QTest::keyClick(page(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(controller().getElementList().size(), 1);
        QTest::keyClick(page(), Qt::Key_Backspace);
        QApplication::processEvents();
        QCOMPARE(controller().getElementList().size(), 1);
        select(1);
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(page(), Qt::Key_L, Qt::ControlModifier);
            QTRY_VERIFY(controller().getElementList().first()->controller().value()->isLock);
        }
        controller().lockForSelected(false);
        QTest::keyClick(page(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(controller().getElementList().size(), 2);
        controller().cancelSelectAllElement();
        QTest::keyClick(page(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(controller().selectElementList().size(), 2);
        // Shift makes it another combination.
        QTest::keyClick(page(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(controller().getElementList().size(), 2);
        QTest::keyClick(page(), Qt::Key_Delete);
        QTRY_COMPARE(controller().getElementList().size(), 0);

        // A field of a side panel keeps Control + A for its text.
        controller().addTextElement();
        auto *field = new QLineEdit(QStringLiteral("typed"), page());
        field->show();
        field->setFocus();
        QApplication::setActiveWindow(page()->window());
        QTRY_VERIFY(field->hasFocus());
        controller().cancelSelectAllElement();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(controller().selectElementList().isEmpty());
        QCOMPARE(field->selectedText(), QStringLiteral("typed"));
        // The selection becoming empty takes the focus back to the page.
        select(1);
        controller().cancelSelectAllElement();
        QTRY_VERIFY(!field->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(controller().selectElementList().size(), 1);
    }

    // The background switcher: hidden for one picture; with three and the second in use it
    // reads "2/3"; a picture that cannot be fetched is drawn as a grey box.
    void canvasImages()
    {
        TemplateData record = pageRecord(QStringLiteral("50"), QStringLiteral("30"));
        openEditor(record);
        QStringList pictures;
        for (int kind = 1; kind <= 3; ++kind) {
            pictures << f().service().url(QStringLiteral("files/backgrounds/%1.png").arg(kind)).toString();
        }
        EditorCanvasImageWidget *switcher = page()->canvasImages();
        QVERIFY(!switcher->isVisible());
        record.canvasImg = pictures.mid(0, 1);
        bloc().add(EditorTemplateDataChangeEvent{record});
        bloc().add(GetTemplateCanvasImageEvent{});
        QTRY_COMPARE(bloc().state().canvasImageList.size(), 1);
        QVERIFY(!switcher->isVisible());

        record.canvasImg = pictures;
        record.canvasImg << QStringLiteral("file:///etc/passwd");
        bloc().add(EditorTemplateDataChangeEvent{record});
        bloc().add(GetTemplateCanvasImageEvent{});
        QTRY_VERIFY(switcher->isVisible());
        bloc().add(ChangeCanvasImageIndexEvent{1});
        QTRY_COMPARE(switcher->placeText(), QStringLiteral("2/4"));
        QTRY_VERIFY_WITH_TIMEOUT(switcher->isLoaded(pictures.at(1)), kPageWaitMs);
        QVERIFY(!switcher->picture(pictures.at(1)).isNull());
        QTRY_VERIFY(switcher->isLoaded(record.canvasImg.last()));
        QVERIFY(switcher->picture(record.canvasImg.last()).isNull());
        // The switcher stays in the canvas's lower left corner as it opens.
        QTest::mouseClick(switcher, Qt::LeftButton, {}, switcher->arrowRect().center());
        QTRY_VERIFY(bloc().state().isOpenCanvasImage);
        QTRY_COMPARE(switcher->height(), 4 * 90 + 20);
        QCOMPARE(switcher->geometry().bottom(), switcher->parentWidget()->height() - 20 - 1);
        // Picking the picture in use closes the list on it.
        QTest::mouseClick(switcher, Qt::LeftButton, {}, switcher->itemRect(1).center());
        QTRY_VERIFY(!bloc().state().isOpenCanvasImage);
        QCOMPARE(bloc().state().canvasImageIndex, 1);
        QTest::mouseClick(switcher, Qt::LeftButton, {}, switcher->arrowRect().center());
        QTRY_VERIFY(bloc().state().isOpenCanvasImage);
        QTest::mouseClick(switcher, Qt::LeftButton, {}, switcher->itemRect(2).center());
        QTRY_COMPARE(switcher->placeText(), QStringLiteral("3/4"));
        QVERIFY(!bloc().state().isOpenCanvasImage);
    }

    // A person's session: every kind added, one element dragged and resized with the pointer,
    // two aligned, the align undone, zoomed, saved locally, closed; the stored design opens
    // equal. The drag's ten pointer steps tell the state machine once.
    void throughThePage()
    {
        TemplateData record = pageRecord(QStringLiteral("60"), QStringLiteral("40"));
        record.localTemplateId = 4321;
        openEditor(record);
        addThroughPalette();
        controller().addImageElement(true, {}, f().service().url(QStringLiteral("files/icons/11/Star.png")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(controller().getElementList().size(), 9, kPageWaitMs);
        controller().addShapeElement(zuno::editor::ShapeType::RoundRect);
        controller().updateShapeElementRadius(17);
        QCOMPARE(controller().getElementList().size(), 10);
        page()->window()->resize(1400, 900);
        QApplication::processEvents();

        // Drag the top element (every kind is added at the same spot) by ten pointer steps.
        const ElementWidgetPtr first = controller().getElementList().last();
        select(0);
        controller().hotKeySelectElement(first);
        zuno::editor::LabelEditorWidget *canvas = page()->canvas();
        auto model = [](const ElementWidgetPtr &element) { return element->controller().value(); };
        auto toCanvas = [canvas](const QPointF &point) { return canvas->placement().toArea(point).toPoint(); };
        const QPointF startXY(model(first)->x, model(first)->y);
        const QPoint grab = toCanvas(QPointF(model(first)->x + model(first)->width / 2, model(first)->y + model(first)->height / 2));
        QSignalSpy selections(&controller(), &zuno::editor::LabelEditorConfigController::selectionChanged);
        QSignalSpy documents(&controller(), &zuno::editor::LabelEditorConfigController::documentChanged);
        QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(canvas, grab + QPoint(4 * step, 2 * step));
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, grab + QPoint(40, 20));
        QApplication::processEvents();
        QVERIFY(model(first)->x > startXY.x());
        QCOMPARE(selections.size() + documents.size(), 1);

        // Resize it from its lower right corner (a plain click first: handles belong to a single
        // selection).
        controller().cancelSelectAllElement();
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          toCanvas(QPointF(model(first)->x + model(first)->width / 2, model(first)->y + model(first)->height / 2)));
        QTRY_COMPARE(controller().choiceMode(), zuno::editor::ChoiceMode::Single);
        const double width = model(first)->width;
        const QRectF box(model(first)->x, model(first)->y, model(first)->width, model(first)->height);
        const QPointF handle = zuno::editor::EditorCanvasGeometry::handleCentre(box, zuno::editor::EditorHandle::BR);
        // Just inside the box from the handle's centre: on the element and on its handle.
        const QPoint corner = toCanvas(handle + (box.center() - handle) * 0.02);
        QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(canvas, corner + QPoint(6 * step, 6 * step));
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(30, 30));
        QVERIFY2(model(first)->width > width, qPrintable(QString::number(model(first)->width)));

        // Align two to the left, then undo the align.
        const ElementWidgetPtr second = controller().getElementList().first();
        controller().hotKeySelectElement(second);
        const double secondX = model(second)->x;
        page()->operateBar()->clickItem(indexOf(EditorOperateType::LeftAlign));
        QCOMPARE(model(second)->x, model(first)->x);
        page()->operateBar()->clickItem(indexOf(EditorOperateType::Undo));
        QCOMPARE(controller().getElementList().first()->controller().value()->x, secondX);
        widget_test::click(page()->scaleBar()->findChild<QWidget *>("zoomIn"));
        QCOMPARE(controller().value()->scale, 0.71);

        // The corner radius in millimetres, as the file keeps it.
        const double radiusMm = 17 / controller().getCanvasRatio();
        page()->actionBar()->save();
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().isSaveSuccess, kPageWaitMs);
        // Element boxes in millimetres: the canvas pixels depend on the window the page has.
        auto boxes = [this] {
            QList<QPair<QByteArray, QRectF>> list;
            const double mm = controller().getCanvasRatio();
            for (const ElementWidgetPtr &element : controller().getElementList()) {
                const zuno::editor::ElementConfigPtr m = element->controller().value();
                list.append({QByteArray(typeid(*m).name()), QRectF(m->x / mm, m->y / mm, m->width / mm, m->height / mm)});
            }
            return list;
        };
        // The file keeps millimetres to two decimals; nothing else moves or changes size, lines
        // included.
        auto sameBoxes = [](const QList<QPair<QByteArray, QRectF>> &a, const QList<QPair<QByteArray, QRectF>> &b) {
            auto near = [](double x, double y) { return qAbs(x - y) < 0.02; };
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](const auto &p, const auto &q) {
                       return p.first == q.first && near(p.second.x(), q.second.x()) && near(p.second.y(), q.second.y())
                              && near(p.second.width(), q.second.width())
                              && near(p.second.height(), q.second.height());
                   });
        };
        const auto saved = boxes();
        QVERIFY(!exitAsks());
        QCOMPARE(routeName(), QStringLiteral("/portal"));

        const QList<TemplateData> stored = test::await(read<LocalTemplateRepository>(f().app.get()).allLocalTemplate());
        QCOMPARE(stored.size(), 1);
        f().app->navigator()->pushRoute(QStringLiteral("/editor"), stored.first());
        QTRY_COMPARE_WITH_TIMEOUT(controller().getElementList().size(), 10, kPageWaitMs);
        // The canvas fits the opened label once it is laid out in the window.
        auto describe = [](const QList<QPair<QByteArray, QRectF>> &list) {
            QStringList lines;
            for (const auto &[type, box] : list) {
                lines << QStringLiteral("%1 %2,%3 %4x%5").arg(QString::fromLatin1(type)).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
            }
            return lines.join(QLatin1String("; "));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(sameBoxes(boxes(), saved),
                                  qPrintable(describe(boxes()) + QLatin1String(" | saved ") + describe(saved)), 5000);
        QCOMPARE(controller().value()->width, 60.0);
        // The icon is still an icon, with its own panel, and the rounded corners are still round.
        ElementWidgetPtr icon;
        for (const ElementWidgetPtr &element : controller().getElementList()) {
            const auto model = element->controller().value();
            if (const auto image = std::dynamic_pointer_cast<const zuno::editor::ImageElementConfig>(model); image && image->isIcon) {
                icon = element;
            }
            if (const auto shape = std::dynamic_pointer_cast<const zuno::editor::ShapeElementConfig>(model);
                shape && shape->shapeType == zuno::editor::ShapeType::RoundRect) {
                QVERIFY2(qAbs(shape->radius / controller().getCanvasRatio() - radiusMm) < 0.01 + 1e-9,
                         qPrintable(QString::number(shape->radius)));
            }
        }
        QVERIFY(icon);
        controller().cancelSelectAllElement();
        controller().hotKeySelectElement(icon);
        QTRY_VERIFY(qobject_cast<EditorIconElementWidget *>(page()->propertyColumn()->panel()) != nullptr);
    }

private:
    /// Presses every tile but the icon's (whose picker has its own tests), choosing in the
    /// shape and line pop-ups; each adds one element.
    void addThroughPalette()
    {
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

    int indexOf(EditorOperateType type) const
    {
        const auto &items = page()->operateBar()->items();
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).type == type) {
                return i;
            }
        }
        return -1;
    }

    /// Selects the first `count` elements.
    void select(int count)
    {
        controller().cancelSelectAllElement();
        for (int i = 0; i < count; ++i) {
            controller().hotKeySelectElement(controller().getElementList().at(i));
        }
        QCOMPARE(controller().selectElementList().size(), count);
    }

    /// Right-clicks the canvas at `at` (the canvas window's coordinates) over `element`; the
    /// menu's view.
    QWidget *rightClick(const QPointF &at, const ElementWidgetPtr &element)
    {
        controller().mouseRightClick(at, element);
        QApplication::processEvents();
        if (!page()->rightMenu()) {
            return nullptr;
        }
        return tessivane::OverlayDialog::view(page()->rightMenu()->tag());
    }

    static QWidget *entry(QWidget *menu, EditorOperateType type)
    {
        return menu->findChild<QWidget *>(QStringLiteral("entry_%1").arg(int(type)));
    }

    void openEditorAgain()
    {
        f().app->navigator()->pushRoute(QStringLiteral("/editor"), pageRecord(QStringLiteral("50"), QStringLiteral("30")));
        QVERIFY(page() != nullptr);
        QTRY_VERIFY(bloc().state().editorConfigController == page()->controller());
    }
};

QTEST_MAIN(EditorPageTest)
#include "tst_editor_page.moc"
