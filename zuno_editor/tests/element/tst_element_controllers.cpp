/*
 * Tests the per-kind element controllers and some document controller wrappers. The areas covered
 * are resize limits, locking, rotation with its handle flags, text remeasuring, date content and
 * its ticker, data source list edits, line and shape clamps, image resizing, and image replacement
 * with undo records. A controller wraps a shared model pointer. An applied update swaps in a new
 * model and notifies listeners, while a refused one leaves the same pointer in place, and the
 * tests detect this by pointer comparison. Image work is asynchronous and is awaited through the
 * coroutine_wait helpers. The timer singleton is cancelled after every test.
 */
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/date/date_element_controller.h>
#include <zuno_editor/element/image/image_element_controller.h>
#include <zuno_editor/element/line/line_element_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/shape/shape_element_controller.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/public/image_utils.h>
#include <zuno_editor/utils/date_format_utils.h>
#include <zuno_editor/utils/text_content_utils.h>
#include <zuno_editor/utils/timer_utils.h>

#include <coroutine_wait.h>
#include <picture_fixture.h>

#include <QTemporaryDir>
#include <QTest>

using namespace zuno::editor;

namespace {

// Moves the model pointer into the constructor of controller type C.
template<typename C, typename M>
std::unique_ptr<C> controllerOf(std::shared_ptr<M> model)
{
    return std::make_unique<C>(std::move(model));
}

// Sets only the box, so rotate and the handle flags keep their constructed values.
std::shared_ptr<BarCodeElementConfig> barcode(double x, double y, double w, double h)
{
    auto b = std::make_shared<BarCodeElementConfig>();
    b->x = x;
    b->y = y;
    b->width = w;
    b->height = h;
    return b;
}

// A minimum of 30 by 20, so the resize tests can run into these limits.
std::shared_ptr<TextElementConfig> text(double w, double h, double fontSize)
{
    auto t = std::make_shared<TextElementConfig>();
    t->content = QStringLiteral("Hello");
    t->width = w;
    t->height = h;
    t->fontSize = fontSize;
    t->minWidth = 30;
    t->minHeight = 20;
    return t;
}

// Writes the eight handle flags as 0 or 1 in the order top, left, right, bottom, top-left,
// top-right, bottom-left, bottom-right, so "00001000" means only the top-left handle.
QString handles(const BaseElementConfig &m)
{
    QString flags;
    for (bool f : {m.showTOpe, m.showLOpe, m.showROpe, m.showBOpe, m.showTLOpe, m.showTROpe, m.showBLOpe, m.showBROpe}) {
        flags += f ? u'1' : u'0';
    }
    return flags;
}

QString pngBase64(int w, int h)
{
    return PictureFixture::pngBase64(PictureFixture::solid(QSize(w, h), Qt::red));
}

} // namespace

class ElementControllersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function, so a date ticker started in one test cannot fire during the
    // next.
    void cleanup() { TimerUtils::instance().cancelTimer(); }

    // The minimum tests are strict; edge and corner drags on the far side are not limited.
    void strictMinimum_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("applies");
        // The shape is 100 by 60 with a minimum of 50 by 40. A left drag to exactly 50 is refused,
        // while 50.5 applies. Drags on the right edge and plain size changes apply even below the
        // minimum.
        QTest::newRow("left at minimum") << "XW" << 50.0 << 0.0 << false;
        QTest::newRow("left above") << "XW" << 50.5 << 0.0 << true;
        QTest::newRow("top at minimum") << "YH" << 0.0 << 40.0 << false;
        // A corner drag is refused when either side reaches its minimum, here the height of 40,
        // even though the width of 80 is above its own.
        QTest::newRow("corner, height at minimum") << "XYWH" << 80.0 << 40.0 << false;
        QTest::newRow("corner above") << "XYWH" << 80.0 << 41.0 << true;
        QTest::newRow("right below") << "W" << 10.0 << 0.0 << true;
        QTest::newRow("size below") << "S" << 10.0 << 10.0 << true;
    }
    void strictMinimum()
    {
        QFETCH(QString, op);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, applies);
        auto shape = std::make_shared<ShapeElementConfig>();
        shape->x = 100;
        shape->y = 100;
        shape->width = 100;
        shape->height = 60;
        shape->minWidth = 50;
        shape->minHeight = 40;
        ShapeElementController c(shape);
        int notified = 0;
        c.addListener([&] { ++notified; });
        if (op == u"XW") {
            // Sets x and width together, as a left-edge drag does.
            c.updateXW(90, width);
        } else if (op == u"YH") {
            c.updateYH(90, height);
        } else if (op == u"XYWH") {
            c.updateXYWH(90, 95, width, height, OpePointType::TopLeft);
        } else if (op == u"W") {
            c.updateWidth(width);
        } else {
            c.updateSize(width, height);
        }
        // A refused update notifies no listener and keeps the very same model.
        QCOMPARE(notified, applies ? 1 : 0);
        QCOMPARE(c.value() == shape, !applies);
    }

    // A locked model refuses x, y, both together and rotation, so the pointer stays the same.
    // Resizing still applies, and so do selection, choice mode and the input flag, none of which
    // ask for an undo record.
    void lockRefusesMovingNotResizing()
    {
        auto shape = std::make_shared<ShapeElementConfig>();
        shape->isLock = true;
        shape->width = 10;
        ShapeElementController c(shape);
        c.updateX(5);
        c.updateY(5);
        c.updateXY(5, 5);
        c.updateRotate(90);
        QCOMPARE(c.value(), ElementConfigPtr(shape));
        c.updateSize(30, 30);
        QCOMPARE(c.value()->width, 30.0);
        c.updateSelected(true);
        c.updateChoiceMode(ChoiceMode::Multiple);
        c.updateIsInput(true);
        QVERIFY(c.value()->isSelected && c.value()->isInput && !c.value()->shouldAddRecords);
    }

    // The box 10,10 by 100,40 has its centre at 60,30. A quarter turn from 0 swaps it to 40 by 100
    // around that centre, giving x 60-20=40 and y 30-50=-20. Going from 90 to 270, or from 0 to
    // 180, keeps the box. The stored angle is normalised, so -90 is stored as 270 and 360 as 0.
    void rotateBarcodeAboutCentre_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("stored");
        QTest::newRow("0 to 90") << 0.0 << 90.0 << QRectF(40, -20, 40, 100) << 90.0;
        QTest::newRow("90 to 270") << 90.0 << 270.0 << QRectF(10, 10, 100, 40) << 270.0;
        QTest::newRow("0 to 180") << 0.0 << 180.0 << QRectF(10, 10, 100, 40) << 180.0;
        QTest::newRow("0 to -90") << 0.0 << -90.0 << QRectF(40, -20, 40, 100) << 270.0;
        QTest::newRow("270 to 360") << 270.0 << 360.0 << QRectF(40, -20, 40, 100) << 0.0;
    }
    void rotateBarcodeAboutCentre()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QRectF, box);
        QFETCH(double, stored);
        auto b = barcode(10, 10, 100, 40);
        b->rotate = from;
        BarCodeConfigController c(b);
        c.updateRotate(to);
        const ElementConfigPtr m = c.value();
        QCOMPARE(QRectF(m->x, m->y, m->width, m->height), box);
        QCOMPARE(m->rotate, stored);
        // After any of these turns, a barcode shows all eight handles.
        QCOMPARE(handles(*m), QStringLiteral("11111111"));
    }

    // Rotation rules per kind. A QR code keeps its width and shows only the top-left handle. A
    // ratio-scaled image swaps its sides and shows the corners. Vertical text swaps and shows the
    // right handle at 90 and the bottom one at 0. Arc text without wrapping swaps and shows none.
    void rotateHandlesByKind()
    {
        auto qr = std::make_shared<QRCodeElementConfig>();
        qr->width = 100;
        qr->height = 50;
        qr->showTLOpe = true;
        QRCodeElementController q(qr);
        q.updateRotate(90);
        QCOMPARE(q.value()->width, 100.0);
        QCOMPARE(handles(*q.value()), QStringLiteral("00001000"));

        auto image = std::make_shared<ImageElementConfig>();
        image->width = 100;
        image->height = 50;
        image->isRatioScale = true;
        ImageElementController i(image);
        i.updateRotate(90);
        QCOMPARE(i.value()->width, 50.0);
        QCOMPARE(handles(*i.value()), QStringLiteral("00001111"));

        auto vertical = text(40, 100, 20);
        vertical->textArrangeType = TextArrangeType::Vertical;
        TextElementController v(vertical);
        v.updateRotate(90);
        QCOMPARE(v.value()->width, 100.0);
        QCOMPARE(handles(*v.value()), QStringLiteral("00100000"));
        v.updateRotate(0);
        QCOMPARE(handles(*v.value()), QStringLiteral("00010000"));

        auto noWrap = text(100, 40, 20);
        noWrap->isWordWrap = false;
        noWrap->textArrangeType = TextArrangeType::Arc;
        TextElementController n(noWrap);
        n.updateRotate(90);
        QCOMPARE(n.value()->width, 40.0);
        QCOMPARE(handles(*n.value()), QStringLiteral("00000000"));
    }

    // A text box of 100 by 40 with font 20 scales its height and font with its width. At 60 the
    // scale is 0.6, giving height 24 and font 12, and at 150 it gives height 60 and font 30. At 50
    // the scale is 0.5, giving height 20 and font 10, and the resize is refused, so height 40 and
    // font 20 stay.
    void textCornerResize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("font would be 10") << 50.0 << false << 40.0 << 20.0;
        QTest::newRow("60 wide") << 60.0 << true << 24.0 << 12.0;
        QTest::newRow("150 wide") << 150.0 << true << 60.0 << 30.0;
    }
    void textCornerResize()
    {
        QFETCH(double, width);
        QFETCH(bool, applies);
        QFETCH(double, height);
        QFETCH(double, fontSize);
        // Both anchors must give the same size and font; the bottom-left case goes through
        // updateSize, and the height passed is 0 because it is derived from the width.
        for (OpePointType anchor : {OpePointType::TopLeft, OpePointType::BottomLeft}) {
            auto t = text(100, 40, 20);
            t->x = 10;
            t->y = 50;
            TextElementController c(t);
            if (anchor == OpePointType::BottomLeft) {
                c.updateSize(width, 0);
            } else {
                c.updateXYWH(5, 0, width, 0, anchor);
            }
            const auto m = c.config();
            QCOMPARE(m != t, applies);
            QCOMPARE(m->height, height);
            QCOMPARE(m->fontSize, fontSize);
            if (applies && anchor == OpePointType::TopLeft) {
                QCOMPARE(m->x, 5.0);
                // A top-left drag keeps the bottom edge in place, so y rises by the growth: at 150
                // wide the height is 60 and y is 50-20=30.
                QCOMPARE(m->y, 50 - (height - 40));
            }
        }
    }

    // Even with minWidth 0, the width has a floor of font size plus word space plus 2, which is
    // 20+3+2=25.
    void textWidthFloor()
    {
        auto t = text(200, 40, 20);
        t->minWidth = 0;
        t->wordSpace = 3;
        TextElementController c(t);
        c.updateWidth(5);
        QCOMPARE(c.config()->width, 25.0); // fontSize + wordSpace + 2
        const auto before = c.config();
        // A left drag to 20, below the floor, is refused outright rather than clamped, so the same
        // model remains.
        c.updateXW(0, 20);
        QCOMPARE(c.config(), before);
    }

    // Without wrapping and minimums, the box follows the measured text. Empty content is replaced
    // by a fixed text, and a bigger font widens the box.
    void textRemeasures()
    {
        auto t = text(100, 40, 20);
        t->minWidth = t->minHeight = 0;
        t->isWordWrap = false;
        TextElementController c(t);
        c.updateContent(QString());
        QCOMPARE(c.config()->content, QStringLiteral("Zavur Ivuraruz"));
        const QSizeF measured = c.getTextSize(*c.config());
        QCOMPARE(QSizeF(c.config()->width, c.config()->height), measured);
        c.updateFontSize(40);
        QVERIFY(c.config()->width > measured.width());

        // Turned: the measured height runs along the box's width.
        c.setValue(c.config()->copyWith({.rotate = 90}));
        // At 90 degrees the box is the measured size transposed.
        c.updateContent(QStringLiteral("Zavur"));
        const QSizeF turned = c.getTextSize(*c.config());
        QCOMPARE(QSizeF(c.config()->width, c.config()->height), turned.transposed());

        // Smaller spacing never makes the element narrower.
        const double width = c.config()->width;
        c.updateLineSpace(-5);
        QCOMPARE(c.config()->width, width);

        // Arc text ignores text alignment, so the same model remains.
        auto arc = text(100, 40, 20);
        arc->textArrangeType = TextArrangeType::Arc;
        TextElementController a(arc);
        a.updateTextAlign(TextAlignType::Right);
        QCOMPARE(a.config(), TextElementConfigPtr(arc));
    }

    // Turning wrapping off hides every handle, and turning it back on shows all eight.
    void wrapHandles()
    {
        auto t = text(100, 40, 20);
        TextElementController c(t);
        c.updateIsWordWrap(false);
        QCOMPARE(handles(*c.config()), QStringLiteral("00000000"));
        c.updateIsWordWrap(true);
        QCOMPARE(handles(*c.config()), QStringLiteral("11111111"));
    }

    // The worked example: base 2024-01-01 00:10 local, one day on, half an hour back.
    void dateOffsets()
    {
        const qint64 base = QDateTime(QDate(2024, 1, 1), QTime(0, 10)).toMSecsSinceEpoch();
        // 00:10 on January 1st plus one day is 00:10 on January 2nd, and thirty minutes back is
        // 23:40 on January 1st. A day offset of 200 million throws RangeError.
        QCOMPARE(DateElementController::createContent(1, -30, QStringLiteral("yyyy/MM/dd HH:mm:ss"), base),
                 QStringLiteral("2024/01/01 23:40:00"));
        QVERIFY_THROWS_EXCEPTION(RangeError, DateElementController::createContent(200'000'000, 0, QStringLiteral("yyyy"), 0));

        auto d = std::make_shared<DateElementConfig>();
        d->timeType = DateTimeType::appointed(QDateTime(QDate(2024, 1, 1), QTime(0, 10)));
        d->width = 300;
        d->height = 40;
        d->isWordWrap = false;
        DateElementController c(d);
        // With a fixed width of 300 and no wrapping, the offset updates keep that width. The
        // change of format then sets the width to the measured text width plus 5.
        c.updateDayOffset(1);
        c.updateMinuteOffset(-30);
        QCOMPARE(c.dateConfig()->content, QStringLiteral("2024/01/01 23:40:00"));
        QCOMPARE(c.dateConfig()->width, 300.0);
        c.updateTimeFormat(QStringLiteral("yyyy"));
        QCOMPARE(c.dateConfig()->content, QStringLiteral("2024"));
        QCOMPARE(c.dateConfig()->width, c.getTextSize(*c.dateConfig()).width() + 5);

        // An appointed element moves its time with a time stamp; the current-time one only
        // changes its text.
        const qint64 later = QDateTime(QDate(2025, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
        c.updateTimeStamp(later);
        QCOMPARE(c.dateConfig()->timeType.dateTime.toMSecsSinceEpoch(), later);
    }

    void dateTicker()
    {
        // The ticker must be started before a system-time date can register with it.
        TimerUtils::instance().startTimer();
        auto d = std::make_shared<DateElementConfig>();
        d->timeType = DateTimeType::appointed(QDateTime(QDate(2024, 1, 1), QTime(0, 10)));
        {
            DateElementController c(d);
            // Switching to system time registers one timer callback, and switching back to
            // appointed time removes it.
            c.updateTimeType(DateTimeType::system());
            QCOMPARE(TimerUtils::instance().callbackCount(), 1);
            // Spins the event loop until the content shows the current year or 3000 ms pass.
            QTRY_VERIFY_WITH_TIMEOUT(c.dateConfig()->content.startsWith(QString::number(QDate::currentDate().year())), 3000);
            c.updateTimeType(d->timeType);
            QCOMPARE(TimerUtils::instance().callbackCount(), 0);
            c.updateTimeType(DateTimeType::system());
        }
        // A controller that goes takes its registration with it.
        QCOMPARE(TimerUtils::instance().callbackCount(), 0);
    }

    // A date is never edited in place, whatever asks for it.
    void dateIsNeverInput()
    {
        DateElementController c(std::make_shared<DateElementConfig>());
        c.updateIsInput(true);
        QVERIFY(!c.value()->isInput);
    }

    // A move takes the source out and puts it in at the target index, so "abc" with 0 to 2 gives
    // "bca". An index outside 0 to 2 throws RangeError before any listener is notified.
    void dataSourceMoves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected"); // empty: out of range, nothing published
        QTest::newRow("0 to 1") << 0 << 1 << "bac";
        QTest::newRow("1 to 0") << 1 << 0 << "bac";
        QTest::newRow("0 to end") << 0 << 2 << "bca";
        QTest::newRow("same place") << 1 << 1 << "abc";
        QTest::newRow("to past end") << 0 << 3 << "";
        QTest::newRow("from past end") << 3 << 0 << "";
        QTest::newRow("negative") << -1 << 0 << "";
    }
    void dataSourceMoves()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        auto t = text(100, 40, 20);
        for (const char *v : {"a", "b", "c"}) {
            t->dataSourceList << DataSource::initializeDataSource(TextDataSourceType::Normal, QString::fromLatin1(v));
        }
        TextElementController c(t);
        int notified = 0;
        c.addListener([&] { ++notified; });
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(RangeError, c.moveDataSource(from, to));
            QCOMPARE(notified, 0);
            return;
        }
        c.moveDataSource(from, to);
        // getContent joins the values of the sources in list order.
        QCOMPARE(TextContentUtils::getContent(*c.config()), expected);
        QCOMPARE(notified, 1);
    }

    void dataSourceListRules()
    {
        auto t = text(100, 40, 20);
        t->content = QStringLiteral("own");
        t->prefixContent = QStringLiteral("P");
        TextElementController c(t);
        // A text that already has its own content gets that content as the first source, so one
        // add makes two. The shown text puts the prefix in front of all values.
        c.addDataSource(DataSource::initializeDataSource(TextDataSourceType::Normal, QStringLiteral("+")));
        QCOMPARE(c.config()->dataSourceList.size(), 2);
        QCOMPARE(TextContentUtils::getElementContent(*c.config()), QStringLiteral("Pown+"));

        // Value by type; content keeps the value alone (prefix added once when shown).
        c.updateDataSourceContent(QStringLiteral("x"), 1);
        QCOMPARE(c.config()->content, QStringLiteral("ownx"));
        QCOMPARE(TextContentUtils::getElementContent(*c.config()), QStringLiteral("Pownx"));
        c.deleteDataSource(0);
        c.deleteDataSource(0);
        QVERIFY(c.config()->dataSourceList.isEmpty());
        QCOMPARE(TextContentUtils::getElementContent(*c.config()), QStringLiteral("Px"));

        // Empty list rules.
        const auto before = c.config();
        // On an empty list, a serial step change and a switch to normal at index 0 do nothing and
        // keep the model. A serial count or database link change at index 0 throws RangeError
        // instead.
        c.updateSerialStepValue(QStringLiteral("2"), 0);
        c.updateDataSourceToNormal(0, QStringLiteral("n"));
        QCOMPARE(c.config(), before);
        QVERIFY_THROWS_EXCEPTION(RangeError, c.updateSerialCountValue(QStringLiteral("3"), 0));
        QVERIFY_THROWS_EXCEPTION(RangeError, c.updateDatabaseLinkValue(QStringLiteral("c"), {}, 0));
        // A type change at index 5 on an empty list creates a single serial number source whose
        // quantity starts at "1".
        c.updateDataSourceType(TextDataSourceType::SerialNumber, 5);
        QCOMPARE(c.config()->dataSourceList.size(), 1);
        QCOMPARE(c.config()->dataSourceList.first().quantity, QStringLiteral("1"));

        c.updateDatabaseLinkValue(QStringLiteral("conn"), QStringLiteral("/a.xlsx"), 0);
        // A link update with an empty path keeps the file path set before.
        c.updateDatabaseLinkValue(QStringLiteral("conn2"), QString(), 0);
        QCOMPARE(c.config()->dataSourceList.first().excelLocalPath, QStringLiteral("/a.xlsx"));
        // Switching to normal replaces the whole source with a new normal source, with no trace of
        // its link fields.
        c.updateDataSourceToNormal(0, QStringLiteral("n"));
        QCOMPARE(c.config()->dataSourceList.first(), DataSource::initializeDataSource(TextDataSourceType::Normal, QStringLiteral("n")));

        // A source of the ElementValue type ignores content updates, so the list stays exactly as
        // it was.
        DataSource link = DataSource::initializeDataSource(TextDataSourceType::ElementValue, {});
        c.addDataSource(link);
        const QList<DataSource> sources = c.config()->dataSourceList;
        c.updateDataSourceContent(QStringLiteral("ignored"), 1);
        QCOMPARE(c.config()->dataSourceList, sources);
    }

    void dataSourceWrappersRecord()
    {
        // Only the document controller wrappers add undo records. The bare controller calls above
        // add none.
        LabelEditorConfigController document(std::make_shared<LabelEditorConfig>(), nullptr, nullptr);
        document.addTextElement();
        auto &c = dynamic_cast<TextElementController &>(document.getElementList().first()->controller());
        const int records = int(document.recordList().size());
        document.textElementMoveDataSource(c, 0, 0); // empty list: publishes, still records
        QCOMPARE(int(document.recordList().size()), records + 1);
        // Updating content on the empty list adds no record, so the count stays at one over the
        // start.
        document.textElementUpdateDataSourceContent(c, QStringLiteral("a"), 0);
        QCOMPARE(int(document.recordList().size()), records + 1);
        document.textElementAddDataSource(c, DataSource{});
        // The add records once. The delete out of range throws and records nothing, so the total
        // is two over the start.
        QVERIFY_THROWS_EXCEPTION(RangeError, document.textElementDeleteDataSource(c, 3));
        QCOMPARE(int(document.recordList().size()), records + 2);
    }

    void lineAndShapeClamps()
    {
        auto line = std::make_shared<LineElementConfig>();
        line->width = 100;
        line->height = 3;
        LineElementController c(line);
        c.updateLineWidth(0.5);
        QCOMPARE(c.config()->lineWidth, 1.0);
        c.updateLineWidth(4);
        QCOMPARE(c.config()->height, 4.0);
        c.updateLineWidth(25);
        QCOMPARE(c.config()->lineWidth, 20.0);

        auto slanted = std::make_shared<LineElementConfig>();
        slanted->lineDirection = LineDirection::LeanInLeft;
        slanted->width = 100;
        slanted->height = 50;
        LineElementController s(slanted);
        s.updateLineWidth(4);
        QCOMPARE(s.config()->height, 50.0);

        LabelEditorConfigController document(std::make_shared<LabelEditorConfig>(), nullptr, nullptr);
        document.addShapeElement(ShapeType::RoundRect);
        // A negative radius is clamped to 0 and a line width of 30 to 20. A radius of 80 comes
        // back as 50 for this shape.
        document.updateShapeElementRadius(-3);
        document.updateShapeElementLineWidth(30);
        auto shape = document.getElementList().first()->controller().valueAs<ShapeElementConfig>();
        QCOMPARE(shape->radius, 0.0);
        QCOMPARE(shape->lineWidth, 20.0);
        document.updateShapeElementRadius(80);
        shape = document.getElementList().first()->controller().valueAs<ShapeElementConfig>();
        QCOMPARE(shape->radius, 50.0);
    }

    void imageRatioScale()
    {
        // A ratio-scaled image shows only its corner handles, and turning the ratio off shows all
        // eight.
        ImageElementController c(std::make_shared<ImageElementConfig>());
        c.updateRatioScale(true);
        QCOMPARE(handles(*c.value()), QStringLiteral("00001111"));
        c.updateRatioScale(false);
        QCOMPARE(handles(*c.value()), QStringLiteral("11111111"));
    }

    // Resize decodes finish in any order; the picture and box of the last request win.
    void imageLastResizeWins()
    {
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = pngBase64(100, 50);
        image->width = 100;
        image->height = 50;
        image->minWidth = image->minHeight = 10;
        ImageElementController c(image);
        // Each round starts three resizes. Only the last one's width and decoded picture width may
        // remain, whichever decode finishes first.
        for (int round = 0; round < 10; ++round) {
            c.updateSize(150, 0);
            c.updateSize(300, 0);
            c.updateSize(60 + round, 0);
            // Waiting for the last resize and then briefly for queued events lets any earlier
            // decode that finishes late try to overwrite the result.
            testsupport::await(c.lastResize());
            QTest::qWait(20);
            QCOMPARE(c.config()->width, 60.0 + round);
            QCOMPARE(c.config()->uiImage.width(), 60 + round);
        }
        // Corner drag keeps proportions.
        c.setValue(c.config()->copyWith({.width = 100, .height = 50}));
        // With ratio scaling, a width of 150 from 100 by 50 gives a height of 75, and the 999
        // passed is ignored.
        c.updateSize(150, 999);
        testsupport::await(c.lastResize());
        QTest::qWait(20);
        QCOMPARE(QSizeF(c.config()->width, c.config()->height), QSizeF(150, 75));
    }

    // The record of a selection-wide image change holds the new picture, not the old one.
    void imageRecordAfterPublish()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.png"));
        QImage(30, 30, QImage::Format_ARGB32).save(path);
        LabelEditorConfigController document(std::make_shared<LabelEditorConfig>(), nullptr, nullptr);
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = pngBase64(10, 10);
        image->width = 200;
        image->height = 100;
        // The element is rotated, yet the recorded picture is decoded at the box size of 200 by
        // 100, not at the file's 30 by 30.
        image->rotate = 90;
        document.addConfigList({image});
        document.selectAllElement();
        const int records = int(document.recordList().size());
        // Waits for the whole selection-wide change, including the publish that the record must
        // follow.
        testsupport::await(document.updateImageElementLocalImagePath(path));
        QCOMPARE(int(document.recordList().size()), records + 1);
        const auto recorded = std::dynamic_pointer_cast<const ImageElementConfig>(
            document.recordList().last()->elementConfigList.first());
        QVERIFY(recorded->imageData != image->imageData);
        QCOMPARE(recorded->uiImage.size(), QSize(200, 100));
    }

    // A picture that cannot be had is reported once the others are in and recorded; its element
    // keeps the picture it had.
    void imageSetterReportsAMissingPicture()
    {
        QTemporaryDir dir;
        LabelEditorConfigController document(std::make_shared<LabelEditorConfig>(), nullptr, nullptr);
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = pngBase64(10, 10);
        image->uiImage = DecodedPicture(image->imageData, QSize(10, 10));
        image->width = image->height = 10;
        document.addConfigList({image});
        document.selectAllElement();
        const int records = int(document.recordList().size());
        // The awaited change must fail with ImageLoadException. Even so, one record is added, and
        // the element keeps both its data string and its decoded picture.
        QVERIFY(testsupport::failureOf<ImageLoadException>(
            document.updateImageElementLocalImagePath(dir.filePath(QStringLiteral("none.png")))));
        QCOMPARE(int(document.recordList().size()), records + 1);
        const auto kept = document.getElementList().first()->controller().valueAs<ImageElementConfig>();
        QCOMPARE(kept->imageData, image->imageData);
        QCOMPARE(kept->uiImage, image->uiImage);
    }
};

QTEST_MAIN(ElementControllersTest)
#include "tst_element_controllers.moc"
