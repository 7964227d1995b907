/*
 * Tests for horizontal, vertical and arc text layout, checking what the layout classes compute
 * against what is actually painted. textModel builds a DejaVu Sans 20 model whose label text
 * separates graphemes with zero-width spaces. paint draws it on a white image, and ink and inkRows
 * locate pixels darker than grey 128. Most tests compare split lines, measured sizes or letter
 * spacing with the painted ink. The last test checks that a missing family falls back to a face
 * that draws Chinese glyphs.
 */
#include <zuno_editor/element/text/text_horizontal_class.h>
#include <zuno_editor/element/text/text_painter_class.h>
#include <zuno_editor/element/text/text_vertical_class.h>

#include <QFontInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QTest>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace zuno::editor;

namespace {

const QString block = QStringLiteral(u"\u2588"); // full block: ink fills the glyph's advance

// A text model in an installed font whose shown text is `text` (no prefix, suffix or sources).
TextLayoutModel textModel(const QString &text, double width, double height)
{
    TextLayoutModel m;
    m.content = text;
    m.elementContent = text;
    // Walks grapheme boundaries and puts U+200B before every grapheme but the first, so "abc"
    // becomes a, ZWSP, b, ZWSP, c: five characters from three.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int from = 0;
    while (finder.toNextBoundary() != -1) {
        if (from > 0) {
            m.labelContent += QChar(0x200B);
        }
        m.labelContent += text.mid(from, finder.position() - from);
        from = finder.position();
    }
    m.fontFamily = QStringLiteral("DejaVu Sans");
    m.fontSize = 20;
    m.width = width;
    m.height = height;
    return m;
}

double blockWidth()
{
    // Because the block's ink fills its advance, this width also serves as the painted ink width
    // of one character.
    return TextPainterClass::getTextPainterSize(block, QStringLiteral("DejaVu Sans"), 20).width();
}

double lineHeight()
{
    return TextPainterClass::getTextPainterSize(block, QStringLiteral("DejaVu Sans"), 20).height();
}

QImage paint(const TextLayoutModel &m, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TextHorizontalClass::createHorizontalTextPainter(painter, m);
    return image;
}

// Bounding box of the pixels darker than mid grey.
QRect ink(const QImage &image)
{
    // A default QRect is null, and uniting it with a pixel rect yields that pixel, so the box
    // starts at the first dark pixel. It stays null when nothing is dark, which the empty-line and
    // Chinese-glyph tests rely on through isNull.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Rows that hold ink, as runs [first, last].
QList<QPair<int, int>> inkRows(const QImage &image)
{
    QList<QPair<int, int>> runs;
    // A run opens on an inked row that follows a blank one and is extended while rows stay inked.
    // Inked rows 10 to 12, a blank 13 and an inked 14 give {10,12} and {14,14}.
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        bool any = false;
        for (int x = 0; x < image.width() && !any; ++x) {
            any = qGray(image.pixel(x, y)) < 128;
        }
        if (any && !inRun) {
            runs.append({y, y});
        } else if (any) {
            runs.last().second = y;
        }
        inRun = any;
    }
    return runs;
}

} // namespace

class TextLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Turns off debug output for the categories the filter rule matches, keeping test logs short.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("tessivane.*.debug=false")); }

    void wrappedLinesAreSpacedByLineSpace()
    {
        const double w = blockWidth();
        // Twelve blocks in a box 4.5 blocks wide: four fit per line, so the text splits into three
        // lines of four.
        TextLayoutModel m = textModel(block.repeated(12), 4.5 * w, 100);
        m.lineSpace = 4;
        const QStringList lines = TextHorizontalClass::splitList(m);
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines) {
            QCOMPARE(QString(line).remove(QChar(0x200B)), block.repeated(4));
        }
        const double h = lineHeight();
        const QSizeF size = TextHorizontalClass::getTextPaintSize(m);
        // The reported width is the box width 4.5w, not the 4w of ink; the height adds line
        // spacing only between lines, twice for three lines.
        QCOMPARE(size.width(), 4.5 * w);
        QVERIFY(qAbs(size.height() - (3 * h + 2 * 4)) < 1e-6);

        const auto rows = inkRows(paint(m, QSize(120, 120)));
        QCOMPARE(rows.size(), 3);
        // Each line starts one line height plus the line spacing below the one before.
        QVERIFY(qAbs((rows[1].first - rows[0].first) - (h + 4)) <= 1);
        QVERIFY(qAbs((rows[2].first - rows[1].first) - (h + 4)) <= 1);
    }

    void unwrappedTextKeepsItsLineBreakWithoutLineSpace()
    {
        // With wrapping off, the line feed stays inside the single split entry, yet the measured
        // height covers two line heights. The lineSpace of 30 does not enter that height.
        TextLayoutModel m = textModel(block + u'\n' + block, 100, 100);
        m.isWordWrap = false;
        m.lineSpace = 30;
        QCOMPARE(TextHorizontalClass::splitList(m).size(), 1);
        const QSizeF size = TextHorizontalClass::getTextPaintSize(m);
        QVERIFY(qAbs(size.height() - 2 * lineHeight()) < 1);
        QVERIFY(qAbs(size.width() - blockWidth()) < 0.01);
        const auto rows = inkRows(paint(m, QSize(100, 120)));
        // The two painted lines may touch, so they can show as one ink run rather than two.
        QVERIFY2(rows.size() <= 2, "two lines, touching or not");
        QVERIFY(rows.last().second - rows.first().first < 2 * lineHeight() + 2);
    }

    // The box of an unwrapped text is its measured width; an italic overhang past it must not
    // push the last letters onto a line of their own when painted.
    void italicUnwrappedTextStaysOnOneLine()
    {
        // The box starts at zero and is then set to the measured size, so the painted width is
        // exactly that size and any italic overhang falls outside it.
        TextLayoutModel m = textModel(QStringLiteral("BOLD Wff"), 0, 0);
        m.isItalic = true;
        m.isBold = true;
        m.isWordWrap = false;
        const QSizeF size = TextHorizontalClass::getTextPaintSize(m);
        m.width = size.width();
        m.height = size.height();
        // The image is 10 px wider and three times taller than the text, so a wrapped tail would
        // show as a second ink run below the first.
        const auto rows = inkRows(paint(m, QSize(int(size.width()) + 10, int(size.height()) * 3)));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().second < size.height());
    }

    // Four characters as painted (with three zero-width spaces, seven in all) spread over the line.
    void tileSpacingSpreadsTheLine()
    {
        TextLayoutModel m = textModel(block.repeated(4), 0, 40);
        // w is measured over labelContent, zero-width spaces included, so the 70 spare pixels are
        // shared by seven characters: 70 / 7 = 10 per character.
        const double w = TextPainterClass::getTextPainterSize(m.labelContent, m.fontFamily, 20).width();
        m.width = w + 70;
        m.alignType = TextAlignType::Tile;
        QCOMPARE(TextHorizontalClass::splitList(m).size(), 1);
        const TextSpan span = TextHorizontalClass::getTextSpan(m, m.labelContent);
        QVERIFY(qAbs(span.font.letterSpacing() - 10) < 1e-6);
        const QRect box = ink(paint(m, QSize(200, 40)));
        // Spacing follows every character, the last one too.
        QVERIFY2(qAbs(box.right() + 1 - (w + 70 - 10)) <= 1.5, qPrintable(QString::number(box.right())));
    }

    void letterSpacing_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("content");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("wordSpace");
        QTest::addColumn<bool>("expectTile");
        // Each row gives the prefix, the shown content, the box width, the fallback wordSpace and
        // whether tiling can apply. An empty content or a too-narrow box means the fallback is
        // expected.
        QTest::newRow("prefix measured, content counted") << "xx" << "ab" << 200.0 << 3.0 << true;
        QTest::newRow("no room falls back to wordSpace") << "" << "abcdef" << 10.0 << 3.0 << false;
        QTest::newRow("empty content falls back") << "xx" << "" << 200.0 << 3.0 << false;
    }
    void letterSpacing()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, content);
        QFETCH(double, width);
        QFETCH(double, wordSpace);
        QFETCH(bool, expectTile);
        TextLayoutModel m = textModel(prefix + content, width, 40);
        m.content = content;
        m.prefixContent = prefix;
        m.wordSpace = wordSpace;
        m.alignType = TextAlignType::Left;
        // With Left alignment the letter spacing is simply wordSpace.
        QCOMPARE(TextPainterClass::getLetterSpacing(m), wordSpace);
        m.alignType = TextAlignType::Tile;
        const double natural
            = TextPainterClass::getTextPainterSize(prefix + content, m.fontFamily, 20).width();
        // The spare width is measured against prefix plus content but divided by the content
        // length only. For example, width 200 and a natural width of 40.3 give trunc(159.7) = 159
        // and 159 / 2 = 79.5.
        const double expected = expectTile ? std::trunc(width - natural) / content.size()
                                           : wordSpace;
        QCOMPARE(TextPainterClass::getLetterSpacing(m), expected);
        // After isTextKind is cleared, the fallback cases give 0 instead of wordSpace.
        m.isTextKind = false; // a barcode has no wordSpace base
        if (!expectTile) {
            QCOMPARE(TextPainterClass::getLetterSpacing(m), 0.0);
        }
    }

    void stretchFillsTheLine()
    {
        TextLayoutModel m = textModel(block.repeated(3), 150, 40);
        m.alignType = TextAlignType::Stretch;
        // Under Stretch the painted width equals the 150 px box, whatever the natural width of the
        // three blocks.
        QCOMPARE(TextHorizontalClass::getTextPaintSize(m).width(), 150.0);
        const QRect box = ink(paint(m, QSize(200, 40)));
        QCOMPARE(box.left(), 0);
        // The block's ink stops a fraction of a pixel short of its advance.
        QVERIFY2(qAbs(box.right() + 1 - 150) <= 2, qPrintable(QString::number(box.right())));
    }

    // An empty line, stretched or tiled, measures 0 wide: no scaling and no spacing, and no
    // division by zero on the way.
    void emptyLineStretchAndTile_data()
    {
        QTest::addColumn<TextAlignType>("align");
        QTest::newRow("stretch") << TextAlignType::Stretch;
        QTest::newRow("tile") << TextAlignType::Tile;
    }
    void emptyLineStretchAndTile()
    {
        QFETCH(TextAlignType, align);
        // With empty text every quantity a stretch or tile would divide by is zero. Each path must
        // return zero or leave the painter untouched.
        TextLayoutModel m = textModel(QString(), 120, 30);
        m.alignType = align;
        QCOMPARE(TextHorizontalClass::getRowWidth(m, QString()), 0.0);
        QCOMPARE(TextHorizontalClass::getTextSpan(m, QString()).font.letterSpacing(), 0.0);
        QCOMPARE(TextPainterClass::getLetterSpacing(m), 0.0);
        QImage image(120, 30, QImage::Format_ARGB32);
        // This image is never filled, but only the painter's transform is read, so its pixels do
        // not matter.
        QPainter painter(&image);
        TextHorizontalClass::textStretch(painter, m);
        QVERIFY(painter.transform().isIdentity());
        painter.end();
        QVERIFY(ink(paint(m, QSize(120, 30))).isNull());
        const QSizeF size = TextHorizontalClass::getTextPaintSize(m);
        QVERIFY(std::isfinite(size.width()) && std::isfinite(size.height()));
    }

    void mirrorAndAntiMirror()
    {
        const double w = blockWidth();
        TextLayoutModel m = textModel(block, 100, 30);
        // Unmirrored, the block is drawn at the left edge. Mirrored, it is flipped to the right
        // edge, so the ink spans from 100 - w to column 99.
        QVERIFY(ink(paint(m, QSize(100, 30))).left() <= 1);
        m.isMirror = true;
        const QRect mirrored = ink(paint(m, QSize(100, 30)));
        QVERIFY(qAbs(mirrored.left() - (100 - w)) <= 1);
        QCOMPARE(mirrored.right(), 99);
        m.isMirror = false;
        m.isAntiMirror = true;
        // Anti-mirror is checked through the span colour, which getTextSpan reports as white.
        QCOMPARE(TextHorizontalClass::getTextSpan(m, block).color, QColor(Qt::white));
    }

    void turnedTextUsesHeightAsLineLength()
    {
        const double w = blockWidth();
        // At 90 degrees the line length is taken from the box height of 6.5 blocks, so all six
        // blocks fit on one line and the painted width is that height.
        TextLayoutModel m = textModel(block.repeated(6), 30, 6.5 * w);
        m.rotate = 90;
        QCOMPARE(TextHorizontalClass::splitList(m).size(), 1);
        QCOMPARE(TextHorizontalClass::getTextPaintSize(m).width(), 6.5 * w);
        // Turned clockwise into the box: the line runs down the box.
        const QRect box = ink(paint(m, QSize(30, int(6.5 * w) + 2)));
        // Ink taller than wide and within the 30 px box width shows the line was turned to run
        // down the box.
        QVERIFY(box.height() > box.width());
        QVERIFY(box.right() <= 30);
    }

    void verticalColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("columnHeight");
        QTest::addColumn<QString>("columns");
        // Each expected string joins the characters of a column and separates columns with '|'. A
        // leading line feed yields an empty first column, a trailing one adds none, and a
        // character taller than the column still gets a column of its own.
        QTest::newRow("line feed closes a column") << "ab\ncd" << 500.0 << "ab|cd";
        QTest::newRow("leading line feed") << "\nab" << 500.0 << "|ab";
        QTest::newRow("trailing line feed") << "ab\n" << 500.0 << "ab";
        QTest::newRow("two per column") << "abcde" << 2.5 * 24 << "ab|cd|e";
        QTest::newRow("taller than the column") << "abc" << 5.0 << "a|b|c";
        QTest::newRow("empty") << "" << 100.0 << "";
    }
    void verticalColumns()
    {
        QFETCH(QString, text);
        QFETCH(double, columnHeight);
        QFETCH(QString, columns);
        TextLayoutModel m = textModel(text, 100, columnHeight);
        QStringList got;
        for (const QStringList &column : TextVerticalClass::splitList(m)) {
            got << column.join(QString());
        }
        QCOMPARE(got.join(u'|'), columns);
    }

    void verticalSize()
    {
        // The shown text is "WiW" while labelContent stays "W". getCharMaxSize takes the largest
        // character size of content, which matches W's.
        TextLayoutModel m = textModel(QStringLiteral("W"), 100, 500);
        m.content = QStringLiteral("WiW");
        m.lineSpace = 7;
        const QSizeF widest = TextVerticalClass::getCharMaxSize(m);
        QCOMPARE(widest, TextPainterClass::getTextPainterSize(QStringLiteral("W"), m.fontFamily, 20));
        // One column still carries one line spacing.
        QSizeF size = TextVerticalClass::getVerticalTextSize(m);
        // One column is its widest character plus one line spacing: widest + 7. Three columns take
        // 3 * widest + 2 * 7.
        QCOMPARE(size.width(), widest.width() + 7);
        QVERIFY(qAbs(size.height() - 3 * lineHeight()) < 1e-6);
        m.content = QStringLiteral("W\nW\nW");
        size = TextVerticalClass::getVerticalTextSize(m);
        QCOMPARE(size.width(), 3 * widest.width() + 2 * 7);
    }

    void arcSize_data()
    {
        QTest::addColumn<double>("radian");
        QTest::newRow("0 counts as almost straight") << 0.0;
        QTest::newRow("180") << 180.0;
        QTest::newRow("-180") << -180.0;
        QTest::newRow("360") << 360.0;
    }
    void arcSize()
    {
        QFETCH(double, radian);
        TextLayoutModel m = textModel(QStringLiteral("Arc text"), 50, 20);
        // Radian 0 is treated as unarced text, so the size equals the plain text size.
        m.textArrangeType = TextArrangeType::Arc;
        m.radian = radian;
        const QSizeF text = TextPainterClass::getTextPainter(m)->size();
        const QSizeF size = TextArcClass::getArcTextSize(m);
        if (radian == 0) {
            QVERIFY(qAbs(size.width() - text.width()) < 0.01);
            QVERIFY(qAbs(size.height() - text.height()) < 0.01);
            return;
        }
        // The text width is taken as the arc length over |radian| degrees, so r = width * 360 /
        // (2π|radian|), and R adds one text height. Width 100 at 180 degrees gives r = 100/π ≈
        // 31.8.
        const double r = text.width() * 360 / (2 * M_PI * std::abs(radian));
        const double R = r + text.height();
        QVERIFY(qAbs(size.width() - 2 * R) < 1e-9);
        // A half circle (±180) is 2R wide and R tall; any other angle tested is 2R by 2R.
        QVERIFY(qAbs(size.height() - (std::abs(radian) == 180 ? R : 2 * R)) < 1e-9);
    }

    // The default family is not installed; it must still draw Chinese as glyphs, not boxes.
    void missingFamiliesShowChineseGlyphs_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("default") << QString();
        QTest::newRow("unknown") << QStringLiteral("No Such Family 123");
    }
    void missingFamiliesShowChineseGlyphs()
    {
        QFETCH(QString, family);
        const QFont font = TextFonts::font(family, 30);
        // QFontInfo reports the face actually resolved. Both an empty and an unknown family must
        // land on a WenQuanYi face.
        QVERIFY(QFontInfo(font).family().contains(u"WenQuanYi"));
        auto glyph = [&](const QString &text) {
            TextLayoutModel m = textModel(text, 40, 40);
            m.fontFamily = family;
            m.fontSize = 30;
            return paint(m, QSize(40, 40));
        };
        const QImage a = glyph(QStringLiteral(u"\u4E2D"));
        const QImage b = glyph(QStringLiteral(u"\u6587"));
        QVERIFY(!ink(a).isNull());
        // Two different characters must paint different, non-empty images; identical placeholder
        // boxes would fail this.
        QVERIFY(a != b);
    }
};

QTEST_MAIN(TextLayoutTest)
#include "tst_text_layout.moc"
