/*
 * Exercises the label document controller with no widget on screen: small helpers build labels,
 * shapes, texts and links, and FakeCanvas supplies a fixed canvas size through CanvasKey. Tests
 * drive the controller's public operations and then read its record list, redo list, view map and
 * selection to check what each operation left behind. Most checks rest on how records work: the
 * first record is the empty start, loading adds one, and undo needs at least three records. The
 * date clock in TimerUtils is one shared instance, so every test leaves it stopped for the next.
 */
#include <zuno_editor/editor/canvas_key.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/public/image_utils.h>
#include <zuno_editor/utils/text_content_utils.h>
#include <zuno_editor/utils/timer_utils.h>
#include <zuno_editor/utils/zuno_data_utils.h>

#include <coroutine_wait.h>
#include <loopback_server.h>
#include <picture_fixture.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace zuno::editor;

namespace {

// Builds an empty label of w by h, 50 by 30 by default; the alignment cases depend on that 50
// width giving a 500 px label box at 10 px per unit when no canvas is attached.
std::shared_ptr<LabelEditorConfig> label(double w = 50, double h = 30)
{
    auto c = std::make_shared<LabelEditorConfig>();
    c->width = w;
    c->height = h;
    return c;
}

// Each call makes a new document, so controllers in one test share nothing but the clock; both
// callbacks are null and only the options vary.
std::unique_ptr<LabelEditorConfigController> makeController(LabelEditorConfigController::Options o = {})
{
    return std::make_unique<LabelEditorConfigController>(label(), nullptr, nullptr, o);
}

// Each shape gets a new elementId, so lookups by id never hit two shapes by accident; the geometry
// is in the same units the controller compares x and width in.
std::shared_ptr<ShapeElementConfig> shape(double x, double y, double w, double h, bool lock = false)
{
    auto s = std::make_shared<ShapeElementConfig>();
    s->elementId = ZunoDataUtils::getElementId();
    s->x = x;
    s->y = y;
    s->width = w;
    s->height = h;
    s->isLock = lock;
    return s;
}

// The content "own" is what the text shows with no sources; with minWidth and minHeight at zero,
// the box size the tests compare depends on nothing but the measured text.
std::shared_ptr<TextElementConfig> text(const QString &id, QList<DataSource> sources = {})
{
    auto t = std::make_shared<TextElementConfig>();
    t->elementId = id;
    t->content = QStringLiteral("own");
    t->dataSourceList = std::move(sources);
    t->minWidth = t->minHeight = 0;
    return t;
}

// A source of type ElementValue that shows the value of the element with this id; the link tests
// count and resolve these.
DataSource linkTo(const QString &id)
{
    DataSource s = DataSource::initializeDataSource(TextDataSourceType::ElementValue, {});
    s.elementId = id;
    return s;
}

// Keys in list order, so comparing two results checks both which elements are present and how they
// are stacked.
QList<ElementKey> keysOf(const QList<ElementConfigPtr> &list)
{
    QList<ElementKey> keys;
    for (const ElementConfigPtr &m : list) {
        keys << m->key;
    }
    return keys;
}

// Keys of the selected views in selection order, not document order; the copy test depends on that
// order.
QList<ElementKey> selectedKeys(const LabelEditorConfigController &c)
{
    QList<ElementKey> keys;
    for (const ElementWidgetPtr &v : c.selectElementList()) {
        keys << v->controller().value()->key;
    }
    return keys;
}

// Selects exactly `views`, in that order, in multiple mode: a press on each in turn.
void select(LabelEditorConfigController &c, const QList<ElementWidgetPtr> &views)
{
    // Multiple mode comes first so each tap adds to the selection instead of replacing it, and the
    // cancel clears any earlier selection; the result is exactly `views`, in the order they were
    // tapped.
    c.updateChoiceMode(ChoiceMode::Multiple);
    c.cancelSelectAllElement();
    for (const ElementWidgetPtr &v : views) {
        c.gestureTapDown(v);
    }
}

// addConfigList replaces the document's whole element list and takes one record, so after the
// first load recordList holds two records; the returned views follow document order.
QList<ElementWidgetPtr> load(LabelEditorConfigController &c, const QList<ElementConfigPtr> &models)
{
    c.addConfigList(models);
    return c.getElementList();
}

// Reports a fixed canvas box, maps canvas points to the window unchanged and has a zoom of 1, so
// ratios come straight from the box size.
class FakeCanvas : public CanvasKey
{
public:
    explicit FakeCanvas(QSizeF size)
        : m_size(size)
    {}
    // As the editor canvas does, it leaves the controllers it showed when it goes.
    ~FakeCanvas() override
    {
        // Detaches each controller it was shown on, so none keeps a pointer to a freed canvas;
        // canvasRatioOfControllerWithoutCanvas checks that the editor falls back to its own ratio
        // afterwards.
        for (LabelEditorConfigController *controller : std::as_const(m_shown)) {
            controller->attachCanvas(nullptr);
        }
    }
    // Attaches this canvas to the controller and remembers it, so the destructor can detach it
    // later.
    void show(LabelEditorConfigController &controller)
    {
        controller.attachCanvas(this);
        m_shown.append(&controller);
    }
    QSizeF canvasBoxSize() const override { return m_size; }
    QPointF canvasToWindow(const QPointF &p) const override { return p; }
    double canvasZoom() const override { return 1; }

private:
    QSizeF m_size;
    // Raw pointers: every controller shown here has to outlive the canvas, because the destructor
    // calls into each one.
    QList<LabelEditorConfigController *> m_shown;
};

} // namespace

class LabelEditorConfigControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // TimerUtils is a single instance shared by every test; stopping it here keeps one test's
    // clock from ticking into the next test's callback counts.
    void cleanup() { TimerUtils::instance().cancelTimer(); }

    void construction()
    {
        auto doc = label();
        doc->elementConfigList = {shape(0, 0, 10, 10)};
        int choiceCalls = 0;
        LabelEditorConfigController c(doc, [&](ChoiceMode) { ++choiceCalls; }, nullptr);
        // The document arrived with one shape, yet the first record holds an empty list: records
        // start from an empty document, not from what was passed in.
        QCOMPARE(c.recordList().size(), 1);
        QVERIFY(c.recordList().first()->elementConfigList.isEmpty());
        QCOMPARE(c.choiceMode(), ChoiceMode::Single);
        QCOMPARE(choiceCalls, 0);
        // Scale is held to [0.1, 1]: 0.05 becomes 0.1 and 2 becomes 1.0, and neither change takes
        // a record.
        c.updateEditorScale(0.05);
        QCOMPARE(c.value()->scale, 0.1);
        c.updateEditorScale(2);
        QCOMPARE(c.value()->scale, 1.0);
        QCOMPARE(c.recordList().size(), 1);
        // Selecting everything switches to Multiple mode, calls the choice callback once
        // (construction did not) and takes a record.
        c.selectAllElement();
        QCOMPARE(c.choiceMode(), ChoiceMode::Multiple);
        QCOMPARE(choiceCalls, 1);
        QCOMPARE(c.recordList().size(), 2);
    }

    // After any sequence of recorded operations the last record holds the document's models,
    // undo then redo gives back the same document, and a view lives exactly as long as some
    // record (or the redo stack) holds its element.
    void undoInvariant_data()
    {
        // Fixed seeds make each row replay the same 120 operations, so a failure can be
        // reproduced.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 1234u, 99999u}) {
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
        }
    }
    void undoInvariant()
    {
        QFETCH(quint32, seed);
        // The lambdas that draw a random lock state or choice mode use this same generator, so
        // they stay part of the seeded sequence.
        QRandomGenerator random(seed);
        auto c = makeController();
        // Indices 0 to 10 are recorded operations; 11 and 12 are undo and redo, which move records
        // instead of adding them.
        const std::function<void()> operations[] = {
            [&] { c->addShapeElement(ShapeType::Oval); },
            [&] { c->addLineElement(LineDirection::Vertical); },
            [&] { c->addTextElement(); },
            [&] { c->rotateSelected(); },
            [&] { c->updateCopyElement(); },
            [&] { c->layerBottom(); },
            [&] { c->removeSelected(); },
            [&] { c->lockForSelected(random.bounded(2) == 1); },
            [&] { c->leftAlign(); },
            [&] { c->selectAllElement(); },
            [&] { c->updateChoiceMode(random.bounded(2) ? ChoiceMode::Single : ChoiceMode::Multiple); },
            [&] { c->undo(); },
            [&] { c->redo(); },
        };
        for (int step = 0; step < 120; ++step) {
            const int pick = random.bounded(int(std::size(operations)));
            const int recordsBefore = int(c->recordList().size());
            operations[pick]();
            // Only a recorded operation that grew the record list is checked: its new last record
            // must list the same models, by pointer, as the document.
            if (int(c->recordList().size()) > recordsBefore && pick < 11) {
                QCOMPARE(c->recordList().last()->elementConfigList, c->value()->elementConfigList);
            }
            // Collects the key of every element held by a record or by the redo list; each of them
            // must still have a view.
            QSet<ElementKey> held;
            for (const auto &list : {c->recordList(), c->redoList()}) {
                for (const LabelEditorConfigPtr &record : list) {
                    for (const ElementConfigPtr &m : record->elementConfigList) {
                        held.insert(m->key);
                        QVERIFY2(c->elementWidgetMap().contains(m->key), "a record's element has no view");
                    }
                }
            }
            // In the other direction, each current model has a view, and that view's controller
            // holds this exact model object.
            for (const ElementConfigPtr &m : c->value()->elementConfigList) {
                QVERIFY(c->elementWidgetMap().contains(m->key));
                // The element's controller holds the document's model.
                QCOMPARE(c->elementWidgetMap().value(m->key)->controller().value(), m);
            }
            // No view may outlive all of the records and redos that held its element.
            for (auto it = c->elementWidgetMap().cbegin(); it != c->elementWidgetMap().cend(); ++it) {
                QVERIFY2(held.contains(it.key()), "a view outlived every record");
            }
            // Three records is where undo becomes possible; ids, order and a text snapshot of x,
            // y, width, height, rotation and lock must survive an undo followed by a redo.
            if (c->recordList().size() >= 3) {
                const QList<ElementKey> keys = keysOf(c->value()->elementConfigList);
                QStringList geometry;
                for (const ElementConfigPtr &m : c->value()->elementConfigList) {
                    geometry << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(m->x).arg(m->y).arg(m->width).arg(m->height).arg(m->rotate).arg(m->isLock);
                }
                // The round trip is only tried when the redo list is empty.
                if (c->redoList().isEmpty()) {
                    c->undo();
                    c->redo();
                    QCOMPARE(keysOf(c->value()->elementConfigList), keys);
                    QStringList after;
                    for (const ElementConfigPtr &m : c->value()->elementConfigList) {
                        after << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(m->x).arg(m->y).arg(m->width).arg(m->height).arg(m->rotate).arg(m->isLock);
                    }
                    QCOMPARE(after, geometry);
                }
            }
        }
    }

    void undoStopsAtLoadedDesign()
    {
        auto c = makeController();
        const auto views = load(*c, {shape(0, 0, 60, 60), shape(100, 0, 60, 60)});
        // One record for the empty start and one for the load.
        QCOMPARE(c->recordList().size(), 2);
        // Undo has nothing to do: the loaded design is the floor, so nothing goes onto the redo
        // list.
        c->undo();
        QCOMPARE(c->redoList().size(), 0);
        select(*c, {views.at(1)});
        // One selected element aligned left goes to x 0, the label's left edge.
        c->leftAlign();
        QCOMPARE(c->value()->elementConfigList.at(1)->x, 0.0);
        // Undo brings x back to 100 in both the document and the view's controller, since they
        // share the model.
        c->undo();
        QCOMPARE(c->value()->elementConfigList.at(1)->x, 100.0);
        QCOMPARE(views.at(1)->controller().value()->x, 100.0);
        // Loaded views were made unselected: undo selects none of them.
        QVERIFY(c->selectElementList().isEmpty());
        c->redo();
        QCOMPARE(c->value()->elementConfigList.at(1)->x, 0.0);
    }

    // What an operation bar reads and listens to: the lengths of the two lists, the availability
    // they give and one coalesced signal whenever that availability moves.
    void historyAsScreensSeeIt()
    {
        auto c = makeController();
        const auto views = load(*c, {shape(0, 0, 60, 60), shape(100, 0, 60, 60)});
        select(*c, {views.at(1)});
        c->leftAlign();
        QCoreApplication::processEvents();
        QSignalSpy history(c.get(), &LabelEditorConfigController::undoRedoChanged);
        // Events are processed before counting because undoRedoChanged is coalesced and reaches
        // the spy only after the event loop runs; canUndo is true only from three records on,
        // since two are the empty start and the load.
        auto expect = [&](qsizetype records, qsizetype redos, int told) {
            QCoreApplication::processEvents();
            QCOMPARE(c->recordList().size(), records);
            QCOMPARE(c->redoList().size(), redos);
            QCOMPARE(c->canUndo(), records >= 3);
            QCOMPARE(c->canRedo(), redos > 0);
            QCOMPARE(history.count(), told);
        };
        // The spy was created after the leftAlign signal was delivered, so it starts at zero.
        expect(3, 0, 0);
        c->undo();
        expect(2, 1, 1);
        c->redo();
        expect(3, 0, 2);
        // The undo empties nothing and the new change clears the redo list, so within one turn the
        // counts go 3/0 to 2/1 and back to 3/0.
        c->undo();
        c->updateCanvasImageIndex(1);
        // Undo then a new change in one turn: availability ends where it began, nothing is told.
        expect(3, 0, 2);
        c->undo();
        expect(2, 1, 3);
    }

    // The first change on an empty document cannot be undone: it leaves two records, below the
    // three that undo needs.
    void firstChangeOfEmptyDocumentIsNotUndone()
    {
        auto c = makeController();
        c->addTextElement();
        QCOMPARE(c->recordList().size(), 2);
        c->undo();
        QCOMPARE(c->value()->elementConfigList.size(), 1);
        c->addShapeElement(ShapeType::Rect);
        c->undo();
        // The shape's undo removes only the shape; the text from the first change remains.
        QCOMPARE(c->value()->elementConfigList.size(), 1);
        QVERIFY(dynamic_cast<const TextElementConfig *>(c->value()->elementConfigList.first().get()));
    }

    void undoSelection_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::newRow("single") << false;
        QTest::newRow("multiple") << true;
    }
    void undoSelection()
    {
        QFETCH(bool, multiple);
        auto c = makeController();
        load(*c, {shape(0, 0, 60, 60)});
        c->updateChoiceMode(multiple ? ChoiceMode::Multiple : ChoiceMode::Single);
        // In Multiple mode the rectangle and line both stay selected as they are added; in Single
        // mode each addition replaces the selection.
        c->addShapeElement(ShapeType::Rect);
        c->addLineElement(LineDirection::Horizontal);
        c->cancelSelectAllElement();
        c->addTextElement();
        // Undoing the text add brings back the selection of the record before it: views 1 and 2 in
        // Multiple mode, only the line in Single mode.
        c->undo();
        const QList<ElementWidgetPtr> views = c->getElementList();
        QCOMPARE(views.size(), 3);
        if (multiple) {
            QCOMPARE(c->selectElementList(), (QList<ElementWidgetPtr>{views.at(1), views.at(2)}));
        } else {
            QCOMPARE(c->selectElementList(), QList<ElementWidgetPtr>{views.at(2)});
        }
        // Each model's isSelected flag agrees with the controller's selection list, and its
        // choiceMode matches the controller's mode.
        for (const ElementConfigPtr &m : c->value()->elementConfigList) {
            QCOMPARE(m->isSelected, c->selectElementList().contains(c->elementWidgetMap().value(m->key)));
            QCOMPARE(m->choiceMode, c->choiceMode());
        }
    }

    void newRecordReleasesRedoOnlyViews()
    {
        auto c = makeController();
        c->addShapeElement(ShapeType::Rect);
        c->addShapeElement(ShapeType::Rect);
        // The date registers one clock callback, which shows whether its view is still alive.
        c->addDateElement();
        const ElementKey date = c->value()->elementConfigList.last()->key;
        QCOMPARE(TimerUtils::instance().callbackCount(), 1);
        // A weak pointer watches the view's lifetime without keeping it alive.
        std::weak_ptr<BaseElementWidget> dateView = c->elementWidgetMap().value(date);
        // After undo the view stays in the map because the redo list still holds the date.
        c->undo();
        QVERIFY(c->elementWidgetMap().contains(date));
        // A new record clears the redo list, which releases the view and drops its clock callback.
        c->addLineElement(LineDirection::Vertical);
        QVERIFY(c->redoList().isEmpty());
        QVERIFY(!c->elementWidgetMap().contains(date));
        QVERIFY(dateView.expired());
        QCOMPARE(TimerUtils::instance().callbackCount(), 0);
    }

    void undoingDeleteReusesTheView()
    {
        auto c = makeController();
        c->addShapeElement(ShapeType::Rect);
        c->addShapeElement(ShapeType::Oval);
        // The oval, added last, is the one selected; the same view object and controller are
        // expected back after undo, not new ones.
        const ElementWidgetPtr view = c->selectElementList().first();
        BaseElementController *controller = &view->controller();
        c->removeSelected();
        QCOMPARE(c->value()->elementConfigList.size(), 1);
        c->undo();
        QCOMPARE(c->getElementList().last(), view);
        QCOMPARE(&c->getElementList().last()->controller(), controller);
    }

    void elementChangeWithoutFlagTakesNoRecord()
    {
        auto c = makeController();
        c->addShapeElement(ShapeType::Rect);
        const int records = int(c->recordList().size());
        BaseElementController &s = c->selectElementList().first()->controller();
        // updateXY changes the document model directly but takes no record.
        s.updateXY(5, 6);
        QCOMPARE(c->value()->elementConfigList.first()->x, 5.0);
        QCOMPARE(int(c->recordList().size()), records);
        // A copy of the model with shouldAddRecords set, passed through setValue, takes exactly
        // one record.
        s.setValue(s.value()->copyWithBase({.x = 7, .shouldAddRecords = true}));
        QCOMPARE(int(c->recordList().size()), records + 1);
    }

    void addedElements_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("position");
        // Each character is one handle flag in the order of the loop below, 1 for shown; for
        // example a horizontal line shows only its left and right handles, "01100000".
        QTest::addColumn<QString>("handles"); // T L R B TL TR BL BR
        QTest::newRow("barcode") << 0 << QSizeF(140, 80) << QPointF(100, 100) << "11111111";
        QTest::newRow("qrcode") << 1 << QSizeF(100, 100) << QPointF(100, 100) << "00001111";
        QTest::newRow("horizontal line") << 2 << QSizeF(100, 1) << QPointF(100, 100) << "01100000";
        QTest::newRow("vertical line") << 3 << QSizeF(1, 100) << QPointF(100, 100) << "10010000";
        QTest::newRow("slanted line") << 4 << QSizeF(100, 50) << QPointF(100, 100) << "11110000";
        QTest::newRow("shape") << 5 << QSizeF(100, 50) << QPointF(200, 200) << "11111111";
        QTest::newRow("table") << 6 << QSizeF(400, 400) << QPointF(200.5, 200.5) << "11111111";
    }
    void addedElements()
    {
        QFETCH(int, kind);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, position);
        QFETCH(QString, handles);
        auto c = makeController();
        switch (kind) {
        case 0: c->addBarCodeElement(); break;
        case 1: c->addQRCodeElement(); break;
        case 2: c->addLineElement(LineDirection::Horizontal); break;
        case 3: c->addLineElement(LineDirection::Vertical); break;
        case 4: c->addLineElement(LineDirection::LeanInLeft); break;
        case 5: c->addShapeElement(ShapeType::RoundRect); break;
        default: c->addTableElement(); break;
        }
        // One record for the add on top of the empty start.
        QCOMPARE(c->recordList().size(), 2);
        const ElementConfigPtr m = c->value()->elementConfigList.last();
        QCOMPARE(QSizeF(m->width, m->height), size);
        QCOMPARE(QPointF(m->x, m->y), position);
        QString flags;
        for (bool f : {m->showTOpe, m->showLOpe, m->showROpe, m->showBOpe, m->showTLOpe, m->showTROpe, m->showBLOpe, m->showBROpe}) {
            flags += f ? u'1' : u'0';
        }
        QCOMPARE(flags, handles);
        // The new element is selected in its model, and its view's cached selection state says the
        // same.
        QVERIFY(m->isSelected);
        QVERIFY(c->getElementList().last()->isSelectedCache());
        QVERIFY(!m->elementId.isEmpty());
    }

    void newTable()
    {
        auto c = makeController();
        c->addTableElement();
        const auto table = std::dynamic_pointer_cast<const TableElementConfig>(c->value()->elementConfigList.last());
        QCOMPARE(table->textList.size(), 4);
        QSet<QString> ids{table->elementId};
        // A 2 by 2 grid inside the 400 px table: cells start at 1 and 200.5 and are 198.5 wide, so
        // the first column covers 1 to 199.5 and the second 200.5 to 399.
        const QList<QPointF> places{{1, 1}, {200.5, 1}, {1, 200.5}, {200.5, 200.5}};
        for (int i = 0; i < 4; ++i) {
            const TextElementConfigPtr cell = table->textList.at(i);
            QCOMPARE(QPointF(cell->x, cell->y), places.at(i));
            QCOMPARE(cell->width, 198.5);
            // Only the first cell starts out selected; cell i is in row i / 2 and column i % 2.
            QCOMPARE(cell->isSelected, i == 0);
            QCOMPARE(cell->startRow(), i / 2);
            QCOMPARE(cell->startColumn(), i % 2);
            QCOMPARE(cell->borderWidth, 0.0);
            ids.insert(cell->elementId);
        }
        // Five distinct ids: the table's own and one for each of the four cells.
        QCOMPARE(ids.size(), 5);
        // Adding anything deselects every table cell first.
        c->addShapeElement(ShapeType::Rect);
        // The table is still first in the list; the shape was added after it.
        const auto after = std::dynamic_pointer_cast<const TableElementConfig>(c->value()->elementConfigList.first());
        QVERIFY(after->getSelectTextElement().isEmpty());
    }

    void addingSelects_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::newRow("single") << false;
        QTest::newRow("multiple") << true;
    }
    void addingSelects()
    {
        QFETCH(bool, multiple);
        auto c = makeController();
        c->updateChoiceMode(multiple ? ChoiceMode::Multiple : ChoiceMode::Single);
        c->addShapeElement(ShapeType::Rect);
        c->addBarCodeElement();
        const QList<ElementWidgetPtr> views = c->getElementList();
        // In Single mode adding the barcode deselects the shape; in Multiple mode both stay
        // selected, with the newest last.
        QCOMPARE(c->selectElementList().size(), multiple ? 2 : 1);
        QCOMPARE(views.first()->controller().value()->isSelected, multiple);
        QCOMPARE(c->selectElementList().last(), views.last());
    }

    void addConfigListReplacesAndRecords()
    {
        auto c = makeController();
        c->addShapeElement(ShapeType::Rect);
        const int before = int(c->recordList().size());
        const LabelEditorConfigPtr doc = c->value();
        // An empty list keeps the same document object yet still takes a record.
        c->addConfigList({});
        QCOMPARE(c->value(), doc);
        QCOMPARE(int(c->recordList().size()), before + 1);
        const auto s = shape(1, 2, 30, 30);
        c->addConfigList({s});
        QCOMPARE(keysOf(c->value()->elementConfigList), QList<ElementKey>{s->key});
        // Loaded elements come in unselected.
        QVERIFY(!c->getElementList().first()->isSelectedCache());
    }

    // Angles from files and repeated turns are kept in [0, 360): the painters and hit tests
    // know only the four quarter turns.
    void rotationIsNormalised()
    {
        auto c = makeController();
        auto a = shape(0, 0, 60, 60);
        a->rotate = -90;
        auto b = shape(0, 0, 60, 60);
        b->rotate = 450;
        auto t = text(QStringLiteral("1"));
        t->rotate = 720;
        // Angles are normalised on load: -90 becomes 270, 450 becomes 90 and 720 becomes 0.
        c->addConfigList({a, b, t});
        QCOMPARE(c->value()->elementConfigList.at(0)->rotate, 270.0);
        QCOMPARE(c->value()->elementConfigList.at(1)->rotate, 90.0);
        QCOMPARE(c->value()->elementConfigList.at(2)->rotate, 0.0);
        select(*c, {c->getElementList().at(0)});
        // Starting from 270, each turn adds 90 and wraps at 360: 0, 90, 180, 270, 0.
        for (double expected : {0.0, 90.0, 180.0, 270.0, 0.0}) {
            c->rotateSelected();
            QCOMPARE(c->value()->elementConfigList.at(0)->rotate, expected);
        }
    }

    void choiceModeSingleKeepsLast()
    {
        auto c = makeController();
        const auto views = load(*c, {shape(0, 0, 60, 60), shape(0, 0, 60, 60), shape(0, 0, 60, 60)});
        // Tap order is 2, 0, 1, so view 1 is the most recently selected.
        select(*c, {views.at(2), views.at(0), views.at(1)});
        // Switching to Single keeps only the last view selected, and clears the flag on the
        // others' models.
        c->updateChoiceMode(ChoiceMode::Single);
        QCOMPARE(c->selectElementList(), QList<ElementWidgetPtr>{views.at(1)});
        QVERIFY(!views.at(2)->controller().value()->isSelected);
        QVERIFY(views.at(1)->controller().value()->isSelected);
        // A change of mode is pushed down into every model's choiceMode.
        c->updateChoiceMode(ChoiceMode::Multiple);
        for (const ElementConfigPtr &m : c->value()->elementConfigList) {
            QCOMPARE(m->choiceMode, ChoiceMode::Multiple);
        }
    }

    void lockedRotationStillRecords()
    {
        auto c = makeController();
        const auto views = load(*c, {shape(0, 0, 60, 60, true)});
        select(*c, views);
        const int records = int(c->recordList().size());
        // A locked element does not turn, but the operation still takes a record.
        c->rotateSelected();
        QCOMPARE(c->value()->elementConfigList.first()->rotate, 0.0);
        QCOMPARE(int(c->recordList().size()), records + 1);
    }

    void copyKeepsIdAndLiesOnTop()
    {
        auto c = makeController();
        const auto views = load(*c, {shape(10, 20, 60, 60), shape(30, 40, 60, 60), shape(0, 0, 60, 60)});
        // Selected as 1 then 0, so copies are appended in that order: list[3] copies element 1 and
        // list[4] copies element 0.
        select(*c, {views.at(1), views.at(0)});
        c->updateCopyElement();
        const QList<ElementConfigPtr> list = c->value()->elementConfigList;
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.at(3)->elementId, list.at(1)->elementId);
        QCOMPARE(list.at(4)->elementId, list.at(0)->elementId);
        // Copies are offset by 10 in x and y: (30, 40) becomes (40, 50).
        QCOMPARE(QPointF(list.at(3)->x, list.at(3)->y), QPointF(40, 50));
        QVERIFY(list.at(3)->isSelected && list.at(4)->isSelected);
        QVERIFY(!list.at(0)->isSelected && !list.at(1)->isSelected);
        // A copy keeps the elementId but gets a new key, and the selection moves from the
        // originals to the copies.
        QVERIFY(list.at(3)->key != list.at(1)->key);
        QCOMPARE(selectedKeys(*c), (QList<ElementKey>{list.at(3)->key, list.at(4)->key}));
    }

    void layerOrder_data()
    {
        QTest::addColumn<bool>("up");
        // The x of each shape is its original index, so reading x back from bottom to top gives
        // the new stacking order.
        QTest::addColumn<QList<int>>("expected"); // original positions, bottom first
        QTest::newRow("up") << true << QList<int>{1, 3, 0, 2};
        QTest::newRow("bottom") << false << QList<int>{2, 0, 1, 3};
    }
    void layerOrder()
    {
        QFETCH(bool, up);
        QFETCH(QList<int>, expected);
        auto c = makeController();
        QList<ElementConfigPtr> models;
        for (int i = 0; i < 4; ++i) {
            models << shape(i, 0, 60, 60);
        }
        const auto views = load(*c, models);
        select(*c, {views.at(0), views.at(2)}); // A then B
        // With 0 and 2 selected, layerUp leaves 1, 3, 0, 2 from the bottom and layerBottom leaves
        // 2, 0, 1, 3.
        up ? c->layerUp() : c->layerBottom();
        QList<int> order;
        for (const ElementConfigPtr &m : c->value()->elementConfigList) {
            order << int(m->x);
        }
        QCOMPARE(order, expected);
    }

    void alignment_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<bool>>("locked");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("left, one") << 0 << QList<double>{50} << QList<double>{60} << QList<bool>{false} << QList<double>{0};
        // The locked element is the reference: it stays at 10 and the other aligns to it.
        QTest::newRow("left, locked reference") << 0 << QList<double>{10, 50} << QList<double>{60, 60} << QList<bool>{true, false} << QList<double>{10, 10};
        // Right edges are 120 and 200, so both end at 200: the first moves to 200 - 60 = 140.
        QTest::newRow("right edges 120 and 200") << 1 << QList<double>{60, 100} << QList<double>{60, 100} << QList<bool>{false, false} << QList<double>{140, 100};
        QTest::newRow("right, one, label box 500") << 1 << QList<double>{0} << QList<double>{60} << QList<bool>{false} << QList<double>{440};
        // The pair spans 0 to 160, whose middle is 80; 30 + 100 / 2 and 50 + 60 / 2 both give 80.
        QTest::newRow("centre") << 2 << QList<double>{0, 100} << QList<double>{100, 60} << QList<bool>{false, false} << QList<double>{30, 50};
        // The ends stay, the span is 0 to 110 and the widths add up to 40, so each gap is (110 -
        // 40) / 2 = 35 and the middle element lands at 10 + 35 = 45.
        QTest::newRow("distribute 0/15/100") << 3 << QList<double>{0, 15, 100} << QList<double>{10, 20, 10} << QList<bool>{false, false, false} << QList<double>{0, 45, 100};
        // Gaps are (110 - 50) / 3 = 20, giving slots at 0, 30, 70 and 100; the locked element
        // keeps 15, but the next still goes to its slot at 70.
        QTest::newRow("distribute, locked inner keeps place") << 3 << QList<double>{0, 15, 30, 100} << QList<double>{10, 20, 10, 10} << QList<bool>{false, true, false, false} << QList<double>{0, 15, 70, 100};
        QTest::newRow("distribute, two") << 3 << QList<double>{0, 50} << QList<double>{10, 10} << QList<bool>{false, false} << QList<double>{0, 50};
    }
    void alignment()
    {
        QFETCH(int, op);
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, widths);
        QFETCH(QList<bool>, locked);
        QFETCH(QList<double>, expected);
        auto c = makeController(); // no canvas: the label box is 50 mm at 10 px/mm
        QList<ElementConfigPtr> models;
        for (int i = 0; i < xs.size(); ++i) {
            models << shape(xs.at(i), 0, widths.at(i), 60, locked.at(i));
        }
        const auto views = load(*c, models);
        select(*c, views);
        const int records = int(c->recordList().size());
        switch (op) {
        case 0: c->leftAlign(); break;
        case 1: c->rightAlign(); break;
        case 2: c->horizontalCenterAlign(); break;
        default: c->horizontalDistribution(); break;
        }
        for (int i = 0; i < xs.size(); ++i) {
            QCOMPARE(c->value()->elementConfigList.at(i)->x, expected.at(i));
        }
        // Distributing two elements moves nothing and takes no record; every other case takes one.
        QCOMPARE(int(c->recordList().size()), records + (xs.size() == 2 && op == 3 ? 0 : 1));
    }

    void lockTwoTakesOneRecord()
    {
        auto c = makeController();
        const auto views = load(*c, {shape(0, 0, 60, 60), shape(0, 0, 60, 60)});
        select(*c, views);
        const int records = int(c->recordList().size());
        // Locking two elements takes one record, not one per element.
        c->lockForSelected(true);
        QVERIFY(c->value()->elementConfigList.at(0)->isLock && c->value()->elementConfigList.at(1)->isLock);
        QCOMPARE(int(c->recordList().size()), records + 1);
    }

    void links()
    {
        auto c = makeController();
        auto target = text(QStringLiteral("7"), {DataSource::initializeDataSource(TextDataSourceType::Normal, QStringLiteral("v"))});
        auto copyOfTarget = text(QStringLiteral("7"));
        // Two links to the same target, with a prefix and a suffix, so the value shows twice
        // between A and B once the links become fixed text.
        auto linked = text(QStringLiteral("8"), {linkTo(QStringLiteral("7")), linkTo(QStringLiteral("7"))});
        linked->prefixContent = QStringLiteral("A");
        linked->suffixContent = QStringLiteral("B");
        auto table = std::make_shared<TableElementConfig>();
        auto cell = text(QStringLiteral("9"), {linkTo(QStringLiteral("7"))});
        // A cell linking to "7" and a cell with an empty source, inside a table that does not link
        // itself.
        table->textList = {cell, text(QStringLiteral("10"), {DataSource{}})};
        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->dataSourceList = {DataSource{}, linkTo(QStringLiteral("7"))};
        barcode->elementId = QStringLiteral("11");
        // These elements resolve links through the document controller, so it is set on them
        // before loading.
        for (auto t : {target, copyOfTarget, linked}) {
            t->editorConfigController = c.get();
        }
        barcode->editorConfigController = c.get();
        const auto views = load(*c, {target, copyOfTarget, linked, table, barcode});

        // Two elements share id "7"; getElement returns the first, the target.
        QCOMPARE(c->getElement(QStringLiteral("7"))->key, views.at(0)->controller().value()->key);
        QVERIFY(!c->getElement(QStringLiteral("404")));
        const QList<ElementConfigPtr> targets = c->getElementValueList();
        QCOMPARE(targets.size(), 2);
        // Only elements that link directly count as associated: the linked text and the barcode,
        // not the table whose cell links.
        QCOMPARE(c->getAssociatedElementList(QStringLiteral("7")), (QList<ElementWidgetPtr>{views.at(2), views.at(4)}));
        // Sources counted are one for the target, two for the linked text, two for the table's
        // cells and two for the barcode.
        QCOMPARE(c->getEditorAllDataSource().size(), 1 + 2 + 2 + 2);

        // Deleting the target turns links into fixed text showing the value they showed.
        select(*c, {views.at(0)});
        c->removeSelected();
        const auto after = views.at(2)->controller().valueAs<TextElementConfig>();
        QCOMPARE(after->dataSourceList.size(), 1);
        QCOMPARE(after->dataSourceList.first().type, TextDataSourceType::Normal);
        // The two links turn into one Normal source; the shown text is prefix, the value twice,
        // then suffix: "AvvB".
        QCOMPARE(TextContentUtils::getElementContent(*after), QStringLiteral("AvvB"));
        const auto code = views.at(4)->controller().valueAs<BarCodeElementConfig>();
        // The barcode's content and its first source both take the value "v".
        QCOMPARE(code->content, QStringLiteral("v"));
        QCOMPARE(code->dataSourceList.first().textValue, QStringLiteral("v"));
        // A cell's link is not the document's business.
        const auto cells = views.at(3)->controller().valueAs<TableElementConfig>()->textList;
        QCOMPARE(cells.first()->dataSourceList.first().type, TextDataSourceType::ElementValue);
    }

    // A link reset keeps the value alone in the content: prefix and suffix are added when shown,
    // once, and stay once over repeated resets.
    void linkResetDoesNotDoublePrefixAndSuffix()
    {
        auto c = makeController();
        auto target = text(QStringLiteral("1"));
        target->content = QStringLiteral("x");
        auto linked = text(QStringLiteral("2"), {linkTo(QStringLiteral("1"))});
        linked->prefixContent = QStringLiteral("A");
        linked->suffixContent = QStringLiteral("B");
        linked->editorConfigController = c.get();
        const auto views = load(*c, {target, linked});
        auto &controller = dynamic_cast<TextElementController &>(views.at(1)->controller());
        // A reset stores only the target's value "x", in both the content and the link's
        // textValue, without prefix or suffix.
        controller.resetController();
        QCOMPARE(controller.config()->content, QStringLiteral("x"));
        QCOMPARE(controller.config()->dataSourceList.first().textValue, QStringLiteral("x"));
        controller.resetController();
        // The shown text adds prefix and suffix once, however many resets came before.
        QCOMPARE(TextContentUtils::getElementContent(*controller.config()), QStringLiteral("AxB"));
        // Deleting the link keeps the same shown text.
        controller.deleteDataSource(0);
        QCOMPARE(TextContentUtils::getElementContent(*controller.config()), QStringLiteral("AxB"));
    }

    // A print preview or a thumbnail renders at its own resolution whatever editor canvas is
    // on screen; only the controller that owns the shown canvas takes its ratio from it.
    void canvasRatioOfControllerWithoutCanvas()
    {
        auto editor = makeController();
        // The preview is never attached, so its ratio comes from printPxPoint 15 alone.
        auto preview = makeController({.printPxPoint = 15});
        // The thumbnail is attached below, but as an upload template it keeps its printPxPoint of
        // 10.
        auto thumbnail = makeController({.isUploadTemplate = true, .printPxPoint = 10});
        QCOMPARE(preview->getCanvasRatio(), 15.0);
        {
            FakeCanvas canvas(QSizeF(400, 240));
            canvas.show(*editor);
            canvas.show(*thumbnail);
            // A 400 by 240 box for the 50 by 30 label gives 400 / 50 = 8 px per unit.
            QCOMPARE(editor->getCanvasRatio(), 8.0);
            QCOMPARE(preview->getCanvasRatio(), 15.0);
            QCOMPARE(thumbnail->getCanvasRatio(), 10.0);
            // A controller with no canvas reports no canvas size.
            QVERIFY(!preview->canvasSize());
        }
        // Once the canvas has gone and detached itself, the editor goes back to its own ratio of
        // 10.
        QCOMPARE(editor->getCanvasRatio(), 10.0);
    }

    // A current-time date read from a file follows the clock, and an off-screen render can
    // bring it to the time it is made at.
    void loadedSystemDateTicks()
    {
        auto c = makeController();
        // A date with the default time type follows the clock; its stored content is overwritten
        // by the first refresh.
        auto date = std::make_shared<DateElementConfig>();
        date->content = QStringLiteral("2020/01/01 00:00:00");
        auto fixed = std::make_shared<DateElementConfig>();
        // An appointed time does not follow the clock, so "kept" should survive every refresh.
        fixed->timeType = DateTimeType::appointed(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
        fixed->content = QStringLiteral("kept");
        TimerUtils::instance().startTimer();
        c->addConfigList({date, fixed});
        // One clock callback after loading both dates.
        QCOMPARE(TimerUtils::instance().callbackCount(), 1);
        const qint64 at = QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)).toMSecsSinceEpoch();
        // An explicit time in milliseconds renders the clock-following date as 2030/05/06
        // 07:08:09.
        c->refreshSystemDateElements(at);
        QCOMPARE(std::dynamic_pointer_cast<const DateElementConfig>(c->value()->elementConfigList.at(0))->content,
                 QStringLiteral("2030/05/06 07:08:09"));
        QCOMPARE(std::dynamic_pointer_cast<const DateElementConfig>(c->value()->elementConfigList.at(1))->content,
                 QStringLiteral("kept"));
        // The started clock ticks on its own within three seconds and brings the content to the
        // current year.
        QTRY_VERIFY_WITH_TIMEOUT(std::dynamic_pointer_cast<const DateElementConfig>(c->value()->elementConfigList.at(0))
                                         ->content.startsWith(QString::number(QDate::currentDate().year())),
                                 3000);
    }

    void imageWithoutSourceAddsNothing()
    {
        auto c = makeController();
        // No source is an ArgumentError raised from the task; the document and record list stay as
        // they were.
        QVERIFY(testsupport::failureOf<ArgumentError>(c->addImageElement(false)));
        QVERIFY(c->value()->elementConfigList.isEmpty());
        QCOMPARE(c->recordList().size(), 1);
    }

    // A picture from an address becomes a selected 100 x 100 element holding it as PNG text,
    // drawn from what that text decodes to; one record.
    void imageFromAnAddress()
    {
        // A 30 by 60 source, so the square 100 by 100 result shows the element box does not copy
        // the picture's shape.
        const QImage source = PictureFixture::solid(QSize(30, 60), Qt::magenta);
        testsupport::LoopbackServer server([&](const QByteArray &) {
            return testsupport::httpOk(QByteArray::fromBase64(PictureFixture::pngBase64(source).toLatin1()));
        });
        auto c = makeController();
        testsupport::await(c->addImageElement(true, {}, server.url(QStringLiteral("/p.png")).toString()));
        QCOMPARE(c->recordList().size(), 2);
        const auto image = c->getElementList().first()->controller().valueAs<ImageElementConfig>();
        QVERIFY(image->isIcon && image->isRatioScale && image->isSelected);
        QCOMPARE(QSizeF(image->width, image->height), QSizeF(100, 100));
        QCOMPARE(image->uiImage.size(), QSize(100, 100));
        // The decoded picture keeps the same base64 text as the element's imageData.
        QCOMPARE(image->uiImage.data(), image->imageData);
        QCOMPARE(image->uiImage.image(), ImageUtils::decodeBase64WithSize(image->imageData, QSize(100, 100)));
        // The centre pixel shows the source colour.
        QCOMPARE(image->uiImage.image().pixelColor(50, 50), QColor(Qt::magenta));
    }

    // Elements showing another element's value are measured again when it changes.
    void linkedElementsFollow()
    {
        auto c = makeController();
        auto target = text(QStringLiteral("1"));
        auto linked = text(QStringLiteral("2"), {linkTo(QStringLiteral("1"))});
        auto other = text(QStringLiteral("3"));
        for (auto t : {target, linked, other}) {
            t->editorConfigController = c.get();
        }
        const auto views = load(*c, {target, linked, other});
        const ElementConfigPtr before = views.at(1)->controller().value();
        const ElementConfigPtr untouched = views.at(2)->controller().value();
        const int records = int(c->recordList().size());
        auto &controller = dynamic_cast<TextElementController &>(views.at(0)->controller());
        // Changes the target's text through the document controller, which passes the change on to
        // elements linked to it.
        c->textElementUpdateContent(controller, QStringLiteral("a much longer text than before"));
        const auto after = views.at(1)->controller().valueAs<TextElementConfig>();
        // The linked element gets a new model, sized to what its controller measures for the new
        // text.
        QVERIFY(after != before);
        QCOMPARE(TextContentUtils::getContent(*after), QStringLiteral("a much longer text than before"));
        QCOMPARE(QSizeF(after->width, after->height),
                 dynamic_cast<TextElementController &>(views.at(1)->controller()).getTextSize(*after));
        // An element that does not link keeps its model object, and the change takes no record.
        QCOMPARE(views.at(2)->controller().value(), untouched);
        QCOMPARE(int(c->recordList().size()), records);
    }

    void selectionWideSetterWithoutTextsStillRecords()
    {
        auto c = makeController();
        c->addBarCodeElement();
        const int records = int(c->recordList().size());
        // No text is selected, yet the font size setter still takes a record, as does the day
        // offset setter after it.
        c->updateTextElementFontSize(40);
        QCOMPARE(int(c->recordList().size()), records + 1);
        c->updateDateElementDayOffset(2);
        QCOMPARE(int(c->recordList().size()), records + 2);
    }
};

// Creates the application the widgets and signals need; the moc include builds the meta-object for
// the Q_OBJECT class declared in this file.
QTEST_MAIN(LabelEditorConfigControllerTest)
#include "tst_label_editor_config_controller.moc"
