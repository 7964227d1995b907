/*
 * Paints single elements through the widget returned by toElementWidget() into small white images,
 * then checks the colour of chosen pixels where each feature should or should not draw. Most tests
 * paint content only through content(), which translates the painter and calls paintContent; the
 * frame, guide-line, arc and input tests call paint or paintFrame themselves so that decoration is
 * included. Pixels are judged with dark, white and near, so anti-aliased edges between the
 * thresholds match neither check. Each slot builds its own configs, and the logging rule set in
 * initTestCase is the only state the tests share. The repaint checks give a widget a new config
 * through controller().setValue and then ask whether content or frame has to be drawn again.
 */
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/barcode/barcode_element_widget.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_widget.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_painter_class.h>

#include <picture_fixture.h>

#include <QLoggingCategory>
#include <QPainter>
#include <QTest>

using namespace zuno::editor;

namespace {

// Opaque ARGB colour that selected frames and handles are compared with through near; tableCells
// also derives its 20 % cell tint from this colour.
const QRgb selected = 0xFF003591;
// A solid block glyph: tests place it and look for dark pixels where it should land and white ones
// where it should not.
const QString fullBlock = QStringLiteral(u"\u2588");

// Config of type T with the given size; its origin keeps the default value.
template<typename T>
std::shared_ptr<T> make(double w, double h)
{
    auto m = std::make_shared<T>();
    m->width = w;
    m->height = h;
    return m;
}

// Paints the content of an element with its box at `at` into a white image.
QImage content(const std::shared_ptr<const BaseElementConfig> &model, QSize size, QPointF at = {})
{
    // Only paintContent runs here, so frames and handles never appear in these images.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // at moves the box within the image; callers that leave it at (0, 0) get the box at the
    // image's top-left corner.
    painter.translate(at);
    model->toElementWidget()->paintContent(painter, QSizeF(model->width, model->height));
    return image;
}

bool dark(const QImage &image, int x, int y)
{
    // Gray below 100 counts as dark and gray above 230 as white; anything in between, such as an
    // anti-aliased edge, fails both checks.
    return qGray(image.pixel(x, y)) < 100;
}

bool white(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) > 230;
}

// Close to a colour (anti-aliasing allowed for a few steps).
bool near(QRgb a, QRgb b)
{
    // Each colour channel may differ by at most 39, and alpha is ignored: 0xFF9E9E9E is near (170,
    // 170, 170) but not near (200, 200, 200).
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40
           && qAbs(qBlue(a) - qBlue(b)) < 40;
}

std::shared_ptr<TextElementConfig> textOf(const QString &text, double w, double h)
{
    auto m = make<TextElementConfig>(w, h);
    m->content = text;
    // A fixed font family at size 20 keeps sizes measured with getTextPainterSize(fullBlock,
    // fontFamily, 20) in line with the drawn text.
    m->fontFamily = QStringLiteral("DejaVu Sans");
    m->fontSize = 20;
    return m;
}

// A grid of cols x rows cells of cw x ch, one line width apart, as the table places them.
std::shared_ptr<TableElementConfig> tableOf(int cols, int rows, double cw, double ch, double lw)
{
    // Worked example: tableOf(3, 1, 40, 30, 2) is 3 * 40 + 4 * 2 = 128 by 30 + 2 * 2 = 34, with
    // cells at x 2, 44 and 86.
    auto t = make<TableElementConfig>(cols * cw + (cols + 1) * lw, rows * ch + (rows + 1) * lw);
    t->lineWidth = lw;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            auto cell = textOf(QString(), cw, ch);
            cell->x = lw + c * (cw + lw);
            cell->y = lw + r * (ch + lw);
            cell->borderWidth = 0;
            cell->alignType = TextAlignType::Center;
            // Cells are appended row by row, so textList[r * cols + c] is cell (r, c); tests that
            // replace textList keep this order.
            cell->locationStart = cell->locationEnd = QStringLiteral("%1,%2").arg(r).arg(c);
            t->textList << cell;
        }
    }
    return t;
}

} // namespace

class ElementWidgetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("tessivane.*.debug=false")); }

    // Rows give the selection state, the expected frame colour (0 means no frame, so the pixel
    // must stay pure white) and whether handles show; in these rows only the single, unlocked
    // selection gets handles.
    void frameStates_data()
    {
        QTest::addColumn<bool>("isSelected");
        QTest::addColumn<bool>("isLock");
        QTest::addColumn<ChoiceMode>("mode");
        QTest::addColumn<QRgb>("frame");
        QTest::addColumn<bool>("handles");
        QTest::newRow("unselected: invisible") << false << false << ChoiceMode::Single << QRgb(0) << false;
        QTest::newRow("selected") << true << false << ChoiceMode::Single << selected << true;
        QTest::newRow("locked") << true << true << ChoiceMode::Single << QRgb(0xFF9E9E9E) << false;
        QTest::newRow("multiple") << true << false << ChoiceMode::Multiple << selected << false;
    }
    void frameStates()
    {
        QFETCH(bool, isSelected);
        QFETCH(bool, isLock);
        QFETCH(ChoiceMode, mode);
        QFETCH(QRgb, frame);
        QFETCH(bool, handles);
        auto m = make<ImageElementConfig>(50, 30); // paints no content without a picture
        m->isSelected = isSelected;
        m->isLock = isLock;
        m->choiceMode = mode;
        m->borderWidth = 2;
        // Only showTLOpe, showBROpe and showTOpe are set; showTROpe stays off, which the check at
        // (68, 22) relies on.
        m->showTLOpe = m->showBROpe = m->showTOpe = true;
        QImage image(100, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The box then covers x 20..70 and y 20..50; with borderWidth 2 the frame takes rows 18
        // and 19.
        painter.translate(20, 20);
        m->toElementWidget()->paint(painter, QSizeF(50, 30));
        painter.end();
        // The frame lies wholly outside the box: rows 18 and 19 above it, none inside.
        const QRgb top = image.pixel(32, 19);
        QVERIFY(frame ? near(top, frame) : top == qRgb(255, 255, 255));
        QVERIFY(frame ? near(image.pixel(32, 18), frame) : true);
        QVERIFY(white(image, 32, 20));
        QVERIFY(white(image, 32, 17));
        // Handles sit on the box corners and side midpoints, not on the frame.
        for (QPoint p : {QPoint(22, 22), QPoint(68, 48), QPoint(45, 23)}) {
            // (22, 22), (68, 48) and (45, 23) lie just inside the top-left corner, the
            // bottom-right corner and the middle of the top side (20 + 25 = 45).
            QCOMPARE(near(image.pixel(p), selected), handles);
        }
        QVERIFY(white(image, 68, 22)); // the top-right handle is not offered
    }

    void guideLinesAreDashedAcrossTheLabel()
    {
        // A 20 x 10 box at (100, 100) with a 40 x 40 label box; only the leftward extension of the
        // top side on row 98 is sampled.
        auto m = make<ImageElementConfig>(20, 10);
        m->isSelected = true;
        m->showGuideline = true;
        m->borderWidth = 2;
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(100, 100);
        auto view = m->toElementWidget();
        view->paintFrame(painter, QSizeF(20, 10), QSizeF(40, 40));
        painter.end();
        // The top side continued to the left from (-1, -1): dash 2, gap 2, 80 long.
        auto on = [&](int x) { return qGray(image.pixel(x, 98)) < 200; };
        QVERIFY(on(98) && on(97));
        QVERIFY(!on(96) && !on(95));
        QVERIFY(on(94) && on(93));
        // x 21 lies 78 left of x 99, inside the 80-long extension; x 17 lies 82 left of it, past
        // the end.
        QVERIFY(on(100 - 1 - 78));
        QVERIFY(!on(100 - 1 - 82));
        // Without a label box there are no guide lines.
        image.fill(Qt::white);
        // The same painter begins again on the cleared image, and this time paintFrame gets
        // std::nullopt for the label box.
        painter.begin(&image);
        painter.translate(100, 100);
        view->paintFrame(painter, QSizeF(20, 10), std::nullopt);
        painter.end();
        QVERIFY(!on(94));
    }

    void shapeOutlines_data()
    {
        // Each row lists points that must be dark and points that must be white in the 50 x 30
        // content image.
        QTest::addColumn<ShapeType>("type");
        QTest::addColumn<bool>("isFill");
        QTest::addColumn<QList<QPoint>>("black");
        QTest::addColumn<QList<QPoint>>("whiteAt");
        // A 50 x 30 box with line width 4: rectangles and the ellipse inset by 2, polygons by 4.
        QTest::newRow("rect") << ShapeType::Rect << false
                              << QList<QPoint>{{0, 15}, {3, 15}, {25, 0}, {49, 29}}
                              << QList<QPoint>{{5, 15}, {25, 15}, {45, 15}};
        QTest::newRow("rect filled") << ShapeType::Rect << true
                                     << QList<QPoint>{{25, 15}, {3, 3}} << QList<QPoint>{{1, 1}};
        // FillRect is filled even with isFill false, so its centre is dark; the row needs no white
        // point.
        QTest::newRow("fillRect ignores isFill") << ShapeType::FillRect << false
                                                 << QList<QPoint>{{25, 15}} << QList<QPoint>{};
        // Points above the apex and in the corners outside the sloping sides must stay white.
        QTest::newRow("triangle apex at (25, 4)")
            << ShapeType::Triangle << true << QList<QPoint>{{25, 6}, {25, 24}}
            << QList<QPoint>{{25, 2}, {2, 28}, {48, 28}, {5, 5}};
        QTest::newRow("oval") << ShapeType::Oval << false
                              << QList<QPoint>{{25, 1}, {1, 15}, {25, 28}}
                              << QList<QPoint>{{25, 15}, {1, 1}, {25, 6}};
        QTest::newRow("round rect") << ShapeType::RoundRect << false
                                    << QList<QPoint>{{1, 15}, {25, 1}}
                                    << QList<QPoint>{{1, 1}, {25, 15}};
        QTest::newRow("rhombus") << ShapeType::Rhombus << true
                                 << QList<QPoint>{{25, 6}, {25, 15}, {6, 15}}
                                 << QList<QPoint>{{25, 2}, {2, 15}, {3, 3}};
    }
    void shapeOutlines()
    {
        QFETCH(ShapeType, type);
        QFETCH(bool, isFill);
        QFETCH(QList<QPoint>, black);
        QFETCH(QList<QPoint>, whiteAt);
        auto m = make<ShapeElementConfig>(50, 30);
        m->shapeType = type;
        m->isFill = isFill;
        m->lineWidth = 4;
        m->radius = 10;
        // The image is the box size, so each data point is in box coordinates.
        const QImage image = content(m, QSize(50, 30));
        for (QPoint p : black) {
            // The failing point is named in the message.
            QVERIFY2(dark(image, p.x(), p.y()), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        }
        for (QPoint p : whiteAt) {
            QVERIFY2(white(image, p.x(), p.y()), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        }
    }

    void dashedOutlinesAndLines()
    {
        auto shape = make<ShapeElementConfig>(50, 30);
        shape->lineWidth = 2;
        shape->lineType = LineType::dashed(5, 5);
        QImage image = content(shape, QSize(50, 30));
        // Along the top side (y = 1), from the corner at x = 1: on 1..6, off 6..11.
        QVERIFY(dark(image, 3, 1));
        QVERIFY(white(image, 8, 1));
        QVERIFY(dark(image, 13, 1));
        shape->isFill = true; // a filled shape is never dashed
        image = content(shape, QSize(50, 30));
        QVERIFY(dark(image, 8, 1));

        // A 100 x 4 horizontal line of width 2 inks rows 1 and 2 and leaves rows 0 and 3 white, so
        // the stroke is centred on y 2.
        auto line = make<LineElementConfig>(100, 4);
        line->lineWidth = 2;
        image = content(line, QSize(100, 4));
        QVERIFY(dark(image, 50, 1) && dark(image, 50, 2));
        QVERIFY(white(image, 50, 0) && white(image, 50, 3));
        // Dashes of 5 on and 5 off from x 0: x 2 and x 12 fall inside dashes, x 7 in the first gap
        // and x 97 in the gap from 95 to 100.
        line->lineType = LineType::dashed(5, 5);
        image = content(line, QSize(100, 4));
        QVERIFY(dark(image, 2, 2) && white(image, 7, 2) && dark(image, 12, 2) && white(image, 97, 2));
    }

    void lineDirections_data()
    {
        QTest::addColumn<LineDirection>("direction");
        QTest::addColumn<QPoint>("black");
        QTest::addColumn<QPoint>("whiteAt");
        // In the 40 x 40 box, LeanInLeft runs from the bottom-left up, so (2, 37) is inked and (2,
        // 2) is white; LeanInRight is the reverse.
        QTest::newRow("vertical") << LineDirection::Vertical << QPoint(20, 5) << QPoint(5, 20);
        QTest::newRow("leanInLeft rises") << LineDirection::LeanInLeft << QPoint(2, 37) << QPoint(2, 2);
        QTest::newRow("leanInRight falls") << LineDirection::LeanInRight << QPoint(2, 2) << QPoint(2, 37);
    }
    void lineDirections()
    {
        QFETCH(LineDirection, direction);
        QFETCH(QPoint, black);
        QFETCH(QPoint, whiteAt);
        auto line = make<LineElementConfig>(40, 40);
        line->lineWidth = 3;
        line->lineDirection = direction;
        line->rotate = 90; // a line is never turned
        // The expected points are those of an unturned line, so the rotate 90 above must have no
        // effect on the drawing.
        const QImage image = content(line, QSize(40, 40));
        QVERIFY(dark(image, black.x(), black.y()));
        QVERIFY(white(image, whiteAt.x(), whiteAt.y()));
    }

    void imageTurnedFillsItsSwappedBox()
    {
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // The left half of the 20 x 10 picture stays red and the right half becomes blue.
        for (int y = 0; y < 10; ++y) {
            for (int x = 10; x < 20; ++x) {
                picture.setPixel(x, y, qRgb(0, 0, 255));
            }
        }
        auto m = make<ImageElementConfig>(10, 20);
        m->uiImage = PictureFixture::pictureOf(picture);
        m->imageData = m->uiImage.data();
        m->rotate = 90;
        // The 10 x 20 box is painted into a 30 x 30 image, so any drawing past the box would show
        // at (15, 5) or (5, 25).
        const QImage image = content(m, QSize(30, 30));
        // Red on top and blue below: the picture's left half ends up at the top of the turned box.
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(5, 15)), QColor(Qt::blue));
        QVERIFY(white(image, 15, 5));
        QVERIFY(white(image, 5, 25));
    }

    void tableCells()
    {
        auto t = tableOf(3, 1, 40, 30, 2);
        auto cells = t->textList;
        // The copies keep the original positions and locations; the whole list is replaced below.
        auto covered = std::make_shared<TextElementConfig>(*cells[2]);
        covered->isShow = false;
        auto tinted = std::make_shared<TextElementConfig>(*cells[1]);
        tinted->isSelected = true;
        tinted->content = QStringLiteral("\u4E2D");
        auto reversed = std::make_shared<TextElementConfig>(*cells[0]);
        reversed->isAntiMirror = true;
        reversed->content = QStringLiteral("A");
        t->textList = {reversed, tinted, covered};
        t->isShowBackground = true;
        QImage image = content(t, QSize(130, 34));
        // Shared line between cells 0 and 1 at x 42..44, outer line 0..2.
        QVERIFY(dark(image, 1, 15) && dark(image, 43, 15) && dark(image, 60, 1));
        QVERIFY(dark(image, 4, 4)); // anti-mirrored cell is black
        // Per channel the tint is 255 - 0.2 * (255 - c): red 255 - 51 = 204, green from 0x35 = 53
        // is about 215, and blue from 0x91 = 145 is 233.
        QVERIFY(near(image.pixel(46, 4), qRgba(204, 215, 233, 255))); // 20 % of 0xFF003591 on white
        QVERIFY(white(image, 100, 15)); // the covered cell draws nothing
        QVERIFY(white(image, 125, 1));
        // Without isShowBackground the selected cell gets no tint.
        t->isShowBackground = false;
        image = content(t, QSize(130, 34));
        QVERIFY(white(image, 46, 4));
    }

    // Text taller or wider than its cell is cut at the cell; only whole lines that fit are drawn.
    void tableCellTextIsClipped()
    {
        // A 44 x 34 table whose single cell spans x 2..42 and y 2..32.
        auto t = tableOf(1, 1, 40, 30, 2);
        auto cell = std::make_shared<TextElementConfig>(*t->textList[0]);
        cell->content = fullBlock.repeated(30);
        cell->fontSize = 60;
        cell->isWordWrap = false;
        t->textList = {cell};
        // At a width of 200 the table box no longer stops the text, so the white samples from x 45
        // show the cut at the cell's right edge.
        t->width = 200;
        QImage image = content(t, QSize(200, 80));
        QVERIFY(dark(image, 20, 15));
        for (int x = 45; x < 200; x += 5) {
            QVERIFY2(white(image, x, 15), qPrintable(QString::number(x)));
        }
        // Below the cell, from y 35, nothing is drawn, although a glyph at size 60 would reach
        // further.
        for (int y = 35; y < 80; y += 3) {
            QVERIFY(white(image, 20, y));
        }
    }

    void tableCellLinesThatFit()
    {
        // With line width 0 the cell sits at (0, 0), so image pixels line up with cell
        // coordinates.
        auto t = tableOf(1, 1, 60, 0, 0);
        auto cell = std::make_shared<TextElementConfig>(*t->textList[0]);
        cell->content = fullBlock.repeated(3);
        const QStringList lines{fullBlock, fullBlock, fullBlock};
        // getMaxRowHeight gives the height of one row of these lines; an empty list gives 0, which
        // is checked at the end.
        const double rh = TableElementWidget::getMaxRowHeight(lines, *cell);
        QVERIFY(rh > 10);
        const double w = TextPainterClass::getTextPainterSize(fullBlock, cell->fontFamily, 20).width();
        cell->width = w * 1.5; // one block per line
        cell->lineSpace = 5;
        // Two rows plus one gap of lineSpace 5 take 2 * rh + 5; the extra 3 is less than rh, which
        // is over 10, so a third row cannot fit.
        cell->height = 2 * rh + 5 + 3; // room for two lines of three
        cell->alignType = TextAlignType::Left;
        t->textList = {cell};
        t->width = cell->width;
        t->height = cell->height;
        const QImage image = content(t, QSize(int(cell->width) + 2, int(cell->height) + 2));
        // Counts the dark runs down the column at x w / 2; each drawn line makes one run, so a
        // partly drawn third line would make the count 3.
        int runs = 0;
        bool in = false;
        for (int y = 0; y < image.height(); ++y) {
            const bool ink = dark(image, int(w / 2), y);
            runs += ink && !in;
            in = ink;
        }
        QCOMPARE(runs, 2);
        QCOMPARE(TableElementWidget::getMaxRowHeight({}, *cell), 0.0);
    }

    // An empty cell that is stretched measures 0 wide: no scaling (no division by zero).
    void emptyStretchedCell()
    {
        auto cell = textOf(QString(), 40, 20);
        cell->alignType = TextAlignType::Stretch;
        // A ratio of 1 leaves the empty text unscaled.
        QCOMPARE(TableElementWidget::getStretchWidthRatio(*cell, QString()), 1.0);
        auto t = tableOf(1, 1, 40, 20, 1);
        // x = y = 1 puts the cell one line width in, where tableOf places its own cells.
        cell->x = cell->y = 1;
        t->textList = {cell};
        const QImage image = content(t, QSize(42, 22));
        QVERIFY(white(image, 20, 10));
    }

    void textMirrorAntiMirrorAndStretch()
    {
        auto m = textOf(fullBlock, 100, 30);
        // w is the advance of one block at size 20.
        const double w = TextPainterClass::getTextPainterSize(fullBlock, m->fontFamily, 20).width();
        m->isMirror = true;
        QImage image = content(m, QSize(100, 30));
        // Mirrored, the block lands at the right edge: dark at x 97, white just left of it at 100
        // - w - 3 and at the far left.
        QVERIFY(dark(image, 97, 15) && white(image, int(100 - w - 3), 15) && white(image, 2, 15));

        m = textOf(QStringLiteral("I"), 100, 30);
        m->isAntiMirror = true;
        // Anti-mirrored, the box is filled dark, including (98, 28) in its corner.
        image = content(m, QSize(100, 30));
        QVERIFY(dark(image, 50, 15) && dark(image, 98, 28));
        int whiteInk = 0;
        // At least one pixel of row 15 among x 0..19 must be white, where the letter is drawn.
        for (int x = 0; x < 20; ++x) {
            whiteInk += white(image, x, 15);
        }
        QVERIFY(whiteInk > 0); // the letter itself is white

        m = textOf(fullBlock.repeated(2), 160, 30);
        m->alignType = TextAlignType::Stretch;
        // Stretch spreads the two blocks over the 160-wide box: ink at x 2, 80 and 156, and none
        // at 165, past the box in the 170-wide image.
        image = content(m, QSize(170, 30));
        QVERIFY(dark(image, 2, 15) && dark(image, 80, 15) && dark(image, 156, 15));
        QVERIFY(white(image, 165, 15));
    }

    void dateViewPaintsLikeText()
    {
        auto m = make<DateElementConfig>(100, 30);
        m->content = fullBlock;
        m->fontFamily = QStringLiteral("DejaVu Sans");
        const QImage image = content(m, QSize(100, 30));
        // A single block draws ink near the left of the box, as the same content would in a text
        // element.
        QVERIFY(dark(image, 5, 15));
    }

    void arcTextTurnsTheWholeBoxAboutItsCentre()
    {
        auto m = textOf(fullBlock, 40, 40);
        m->textArrangeType = TextArrangeType::Arc;
        m->isWordWrap = false;
        m->rotate = 180;
        m->alignType = TextAlignType::Left;
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // paint runs without a translation, so the 40 x 40 box fills the image and rotate 180
        // turns it about the image centre.
        m->toElementWidget()->paint(painter, QSizeF(40, 40));
        painter.end();
        // Turned twice by 180 degrees (box and text): the block is back at the top-left.
        QVERIFY(dark(image, 3, 10));
        QVERIFY(white(image, 36, 30));
    }

    void textInputHidesBothLayers()
    {
        auto m = textOf(fullBlock, 40, 30);
        // In input state, and also selected, the element must leave its area white under paint, so
        // neither content nor frame shows at (5, 15).
        m->isInput = true;
        m->isSelected = true;
        auto view = m->toElementWidget();
        QVERIFY(BaseElementWidget::isTextElementInput(view->controller()));
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->paint(painter, QSizeF(40, 30));
        painter.end();
        QVERIFY(white(image, 5, 15));
        auto date = make<DateElementConfig>(40, 30);
        QVERIFY(!BaseElementWidget::isTextElementInput(date->toElementWidget()->controller()));
    }

    void drawContentWithOffSetRestoresThePainter()
    {
        auto m = make<ShapeElementConfig>(10, 10);
        m->x = 10;
        m->y = 20;
        m->isFill = true;
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The transform is recorded first; drawContentWithOffSet must move to the config's (10,
        // 20) and then restore the painter.
        const QTransform before = painter.transform();
        m->toElementWidget()->drawContentWithOffSet(painter, QSizeF(10, 10));
        QCOMPARE(painter.transform(), before);
        painter.end();
        // The filled 10 x 10 shape covers x 10..20 and y 20..30: (15, 25) is its centre, while (5,
        // 15) and (21, 31) lie outside it.
        QVERIFY(dark(image, 15, 25) && white(image, 5, 15) && white(image, 21, 31));
    }

    void barcodeViewDrawsSymbolOrCrossedSubstitute()
    {
        auto m = make<BarCodeElementConfig>(200, 80);
        m->content = QStringLiteral("12345678");
        m->fontFamily = QStringLiteral("DejaVu Sans");
        auto view = m->toElementWidget();
        auto *barcode = dynamic_cast<BarCodeElementWidget *>(view.get());
        QVERIFY(barcode);
        // No fallback config is kept until shouldRepaintContent has run once.
        QVERIFY(!barcode->fallbackConfig());
        QVERIFY(!view->shouldRepaintContent(m)); // nothing changed, but the symbol is remembered
        QVERIFY(barcode->fallbackConfig());
        QImage image(200, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->paintContent(painter, QSizeF(200, 80));
        painter.end();
        // Row 20 crosses the bars; more than 20 dark pixels there means a symbol was drawn, and
        // the centre must not be the cross's red.
        int black = 0;
        for (int x = 0; x < 200; ++x) {
            black += dark(image, x, 20);
        }
        QVERIFY(black > 20);
        QVERIFY(!near(image.pixel(100, 40), 0xFFF44336));

        // copyWith changes only barCodeType; eight digits cannot fill a 13-digit EAN-13, so the
        // widget draws its crossed substitute.
        view->controller().setValue(m->copyWith({.barCodeType = BarCodeEnumType::Ean13}));
        image.fill(Qt::white);
        painter.begin(&image);
        view->paintContent(painter, QSizeF(200, 80));
        painter.end();
        QVERIFY(near(image.pixel(100, 40), 0xFFF44336)); // refused: red cross at the centre
    }

    void qrViewDrawsModules()
    {
        auto m = make<QRCodeElementConfig>(100, 100);
        m->content = QStringLiteral("https://tessivane.example");
        // The content fills the 100 x 100 image from its top-left corner, where a QR finder
        // pattern sits.
        const QImage image = content(m, QSize(100, 100));
        QVERIFY(dark(image, 3, 3)); // the finder pattern's corner
    }

    void repaintDecisions()
    {
        // Each view gets a new config through controller().setValue and is then asked about an
        // older one; the checks below fix which changes count.
        auto shape = make<ShapeElementConfig>(50, 30);
        auto view = shape->toElementWidget();
        auto other = std::make_shared<ShapeElementConfig>(*shape);
        other->shapeType = ShapeType::Oval;
        view->controller().setValue(other);
        // Per these checks, changing only shapeType reports no content repaint, while the width
        // change below does.
        QVERIFY(!view->shouldRepaintContent(shape));
        auto wider = other->copyWith({.width = 60.0});
        view->controller().setValue(wider);
        QVERIFY(view->shouldRepaintContent(other));

        auto table = tableOf(2, 1, 20, 10, 1);
        auto tableView = table->toElementWidget();
        auto sameCells = std::make_shared<TableElementConfig>(*table);
        // The new QList holds the same cell pointers as the original.
        sameCells->textList = QList<TextElementConfigPtr>(table->textList.begin(), table->textList.end());
        tableView->controller().setValue(sameCells);
        QVERIFY(tableView->shouldRepaintContent(table)); // an equal but new list counts as new

        auto text = textOf(QStringLiteral("a"), 40, 20);
        auto textView = text->toElementWidget();
        auto moved = text->copyWith({.x = 30.0, .y = 5.0});
        textView->controller().setValue(moved);
        // Moving the text by x and y needs neither a content repaint nor a frame repaint.
        QVERIFY(!textView->shouldRepaintContent(text));
        QVERIFY(!BaseElementWidget::shouldRepaintFrame(*text, *moved));
        auto chosen = moved->copyWith({.isSelected = true});
        // A selection change, and a guideline change while selected, redraw the frame; a guideline
        // change on an unselected element does not.
        QVERIFY(BaseElementWidget::shouldRepaintFrame(*moved, *chosen));
        auto dragged = chosen->copyWith({.showGuideline = true});
        QVERIFY(BaseElementWidget::shouldRepaintFrame(*chosen, *dragged));
        auto unselectedDrag = moved->copyWith({.showGuideline = true});
        QVERIFY(!BaseElementWidget::shouldRepaintFrame(*moved, *unselectedDrag));
    }
};

QTEST_MAIN(ElementWidgetsTest)
#include "tst_element_widgets.moc"
