// Writes one picture per element kind and mode into <build>/gallery/element_*.png for a person to look at,
// and checks each has content where it should.
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_horizontal_class.h>
#include <zuno_editor/element/text/text_vertical_class.h>

#include <picture_fixture.h>

#include <QDir>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QTest>

using namespace zuno::editor;

namespace {

// Pictures are drawn at three device pixels per canvas pixel, as a print page would be.
constexpr double scale = 3;
// Empty canvas space on each side of a gallery element: makeScene puts every box at (margin,
// margin), and writeGallery adds 2 * margin to each image side and skips that band when it counts
// ink.
constexpr double margin = 12;

using Model = std::shared_ptr<BaseElementConfig>;

// Builds a config of type T with its box origin at (margin, margin) and the given size; T must
// have x, y, width and height members, as every config passed here does.
template<typename T>
std::shared_ptr<T> makeScene(double w, double h)
{
    auto m = std::make_shared<T>();
    m->x = margin;
    m->y = margin;
    m->width = w;
    m->height = h;
    return m;
}

// Text config at font size 16; callers pass 0 for a side when fitText will overwrite both sides
// with the measured size.
std::shared_ptr<TextElementConfig> textScene(const QString &content, double w, double h)
{
    auto m = makeScene<TextElementConfig>(w, h);
    m->content = content;
    m->fontSize = 16;
    return m;
}

// Sizes a text box as the text controller would for its arrangement.
void fitText(TextElementConfig &m)
{
    QSizeF size;
    // The layout model is built from the config as it stands, so callers set content, style,
    // wrapping and arrangement before calling fitText.
    const TextLayoutModel layout = textLayoutModelOf(m);
    // Each arrangement is measured by its own class.
    switch (m.textArrangeType) {
    case TextArrangeType::Horizontal:
        size = TextHorizontalClass::getTextPaintSize(layout);
        break;
    case TextArrangeType::Vertical:
        size = TextVerticalClass::getVerticalTextSize(layout);
        break;
    case TextArrangeType::Arc:
        size = TextArcClass::getArcTextSize(layout);
        break;
    }
    // For a turned config the measured sides are swapped, so a 120 x 20 measure becomes a 20 x 120
    // box; arc text keeps its measured size unswapped.
    if (m.isTurned() && m.textArrangeType != TextArrangeType::Arc) {
        size.transpose();
    }
    // The measure overwrites any size set earlier, such as the 160 width of the wrapping text or
    // the 200 height of the vertical text.
    m.width = size.width();
    m.height = size.height();
}

// Draws a w x h test picture: a diagonal blue-to-yellow gradient, a black ellipse over the middle
// half and a "TOP" label in the top third, so that turning or mirroring the picture can be seen in
// the output.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 120, 220));
    g.setColorAt(1, QColor(250, 200, 40));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(QRectF(w * 0.25, h * 0.2, w * 0.5, h * 0.6));
    p.drawText(QRectF(0, 0, w, h / 3.0), Qt::AlignCenter, QStringLiteral("TOP"));
    return image;
}

// Builds a 3 x 3 table in which cells try different cell features. With lw 1.5, cw 70 and ch 28
// the box is 3 * 70 + 4 * 1.5 = 216 wide and 3 * 28 + 4 * 1.5 = 90 high.
std::shared_ptr<TableElementConfig> table()
{
    const double lw = 1.5;
    const double cw = 70;
    const double ch = 28;
    auto t = makeScene<TableElementConfig>(3 * cw + 4 * lw, 3 * ch + 4 * lw);
    t->lineWidth = lw;
    t->isShowBackground = true;
    const QStringList texts{QStringLiteral(u"\u54C1\u540D"), QStringLiteral(u"\u6570\u91CF"),
                            QStringLiteral(u"\u5355\u4EF7"), QStringLiteral("Apple"),
                            QStringLiteral("12"), QStringLiteral("3.50"),
                            QStringLiteral(u"\u5408\u5E76\u5355\u5143\u683C merged cell"),
                            QString(), QStringLiteral("OVERFLOWING TEXT IS CUT")};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto cell = std::make_shared<TextElementConfig>();
            // Cells start one line width in and step by a cell plus a line, so column 2 starts at
            // 1.5 + 2 * 71.5 = 144.5.
            cell->x = lw + c * (cw + lw);
            cell->y = lw + r * (ch + lw);
            cell->width = cw;
            cell->height = ch;
            cell->borderWidth = 0;
            cell->fontSize = 12;
            cell->alignType = TextAlignType::Center;
            // texts is read row by row at index r * 3 + c, so cell (2, 1) takes the empty string
            // that belongs to the hidden cell.
            cell->content = texts[r * 3 + c];
            // Both locations name the cell as "row,column", e.g. "2,0"; the merged cell keeps a
            // one-cell location even though its width spans two columns.
            cell->locationStart = cell->locationEnd = QStringLiteral("%1,%2").arg(r).arg(c);
            if (r == 0) {
                cell->isBold = true;
            }
            if (r == 1 && c == 1) {
                cell->isSelected = true;
            }
            if (r == 1 && c == 2) {
                cell->isAntiMirror = true;
            }
            // The merged width 2 * 70 + 1.5 = 141.5 runs from 1.5 to 143, one line width before
            // column 2 at 144.5, and so covers the hidden cell (2, 1).
            if (r == 2 && c == 0) {
                cell->width = 2 * cw + lw; // merged over two columns
                cell->isWordWrap = true;
                cell->alignType = TextAlignType::Left;
            }
            if (r == 2 && c == 1) {
                // The covered cell stays in textList but is not shown.
                cell->isShow = false;
            }
            if (r == 2 && c == 2) {
                // A larger font with wrapping off makes this text wider than its 70-wide cell,
                // which shows how overflowing cell text is cut.
                cell->isWordWrap = false;
                cell->fontSize = 16;
            }
            t->textList << cell;
        }
    }
    return t;
}

// One gallery picture: name becomes the file name element_<name>.png and model is the element
// drawn into it.
struct Entry
{
    QString name;
    Model model;
};

QList<Entry> gallery()
{
    QList<Entry> entries;
    // Entries keep insertion order; names are not checked, and since QImage::save overwrites
    // files, a repeated name would replace the earlier picture.
    auto add = [&](const QString &name, Model m) { entries.append({name, std::move(m)}); };

    auto plain = textScene(QStringLiteral(u"\u6807\u7B7E\u8BBE\u8BA1 Label 123"), 0, 0);
    plain->isWordWrap = false;
    fitText(*plain);
    add(QStringLiteral("text_plain"), plain);

    auto wrap = textScene(QStringLiteral(u"\u5FAE\u8F6F\u96C5\u9ED1 wraps inside its box, \u4E2D\u6587\u6362\u884C\u793A\u4F8B"), 160, 0);
    wrap->lineSpace = 4;
    fitText(*wrap);
    add(QStringLiteral("text_wrap"), wrap);

    // Each of the five alignments draws the same text; the names become text_align_left,
    // text_align_center and so on.
    for (auto [name, align] : {std::pair{"left", TextAlignType::Left},
                               std::pair{"center", TextAlignType::Center},
                               std::pair{"right", TextAlignType::Right},
                               std::pair{"tile", TextAlignType::Tile},
                               std::pair{"stretch", TextAlignType::Stretch}}) {
        auto m = textScene(QStringLiteral(u"ABC \u5BF9\u9F50"), 220, 0);
        m->alignType = align;
        fitText(*m);
        add(QStringLiteral("text_align_") + QLatin1String(name), m);
    }

    auto styled = textScene(QStringLiteral(u"Bold Italic \u4E0B\u5212\u7EBF"), 0, 0);
    styled->isBold = styled->isItalic = styled->isUnderline = true;
    styled->isWordWrap = false;
    fitText(*styled);
    add(QStringLiteral("text_bold_italic_underline"), styled);

    auto strike = textScene(QStringLiteral("Strikethrough 50%"), 0, 0);
    strike->isStrikethrough = true;
    strike->isWordWrap = false;
    fitText(*strike);
    add(QStringLiteral("text_strikethrough"), strike);

    auto mirror = textScene(QStringLiteral(u"MIRROR \u955C\u50CF"), 0, 0);
    mirror->isMirror = true;
    mirror->isWordWrap = false;
    fitText(*mirror);
    add(QStringLiteral("text_mirror"), mirror);

    auto reversed = textScene(QStringLiteral(u"REVERSED \u53CD\u767D"), 0, 0);
    reversed->isAntiMirror = true;
    reversed->isWordWrap = false;
    fitText(*reversed);
    add(QStringLiteral("text_anti_mirror"), reversed);

    auto turned = textScene(QStringLiteral(u"Turned 90\u00B0 \u65CB\u8F6C"), 0, 0);
    turned->rotate = 90;
    turned->isWordWrap = false;
    fitText(*turned);
    add(QStringLiteral("text_rotate_90"), turned);

    auto vertical = textScene(QStringLiteral(u"\u7AD6\u6392\u6587\u5B57"), 0, 0);
    vertical->textArrangeType = TextArrangeType::Vertical;
    vertical->isWordWrap = false;
    // The 200 height is set before fitText; fitText then overwrites both sides with the vertical
    // measure.
    vertical->height = 200;
    fitText(*vertical);
    add(QStringLiteral("text_vertical"), vertical);

    auto arc = textScene(QStringLiteral(u"Arc \u5F27\u5F62\u6587\u5B57"), 0, 0);
    arc->textArrangeType = TextArrangeType::Arc;
    arc->isWordWrap = false;
    fitText(*arc);
    add(QStringLiteral("text_arc"), arc);

    // The frame_ entries show selection decoration on a fitted text box: here with all eight
    // handle flags set, and below with a locked selection.
    auto selectedText = textScene(QStringLiteral(u"Selected \u9009\u4E2D"), 0, 0);
    selectedText->isWordWrap = false;
    fitText(*selectedText);
    selectedText->isSelected = true;
    selectedText->showTOpe = selectedText->showBOpe = selectedText->showLOpe =
        selectedText->showROpe = selectedText->showTLOpe = selectedText->showTROpe =
            selectedText->showBLOpe = selectedText->showBROpe = true;
    add(QStringLiteral("frame_selected_handles"), selectedText);

    auto locked = textScene(QStringLiteral(u"Locked \u9501\u5B9A"), 0, 0);
    locked->isWordWrap = false;
    fitText(*locked);
    locked->isSelected = locked->isLock = true;
    add(QStringLiteral("frame_locked"), locked);

    auto date = makeScene<DateElementConfig>(0, 0);
    date->content = QStringLiteral("2026/12/14 14:30:00");
    date->fontSize = 16;
    date->isWordWrap = false;
    // fitText takes a TextElementConfig&, so this call relies on DateElementConfig deriving from
    // TextElementConfig.
    fitText(*date);
    add(QStringLiteral("date"), date);

    // Barcode and 2D code boxes get fixed sizes instead of being fitted to their content.
    auto barcode = makeScene<BarCodeElementConfig>(220, 80);
    barcode->content = QStringLiteral("TESSIVANE-0042");
    barcode->fontSize = 14;
    add(QStringLiteral("barcode_code128"), barcode);

    auto ean = makeScene<BarCodeElementConfig>(220, 80);
    ean->barCodeType = BarCodeEnumType::Ean13;
    ean->content = QStringLiteral("6901234567892");
    ean->fontSize = 14;
    add(QStringLiteral("barcode_ean13"), ean);

    // An EAN-13 symbol holds 13 digits, so this five-digit content cannot be encoded; the entry
    // shows what is drawn for refused content, and it must still leave ink in the box to pass.
    auto refused = makeScene<BarCodeElementConfig>(220, 80);
    refused->barCodeType = BarCodeEnumType::Ean13;
    refused->content = QStringLiteral("12345");
    refused->fontSize = 14;
    add(QStringLiteral("barcode_refused"), refused);

    // The turned barcode gets the 220 x 80 box of the upright ones with its sides swapped.
    auto barcodeTurned = makeScene<BarCodeElementConfig>(80, 220);
    barcodeTurned->content = QStringLiteral("TURNED-90");
    barcodeTurned->fontSize = 14;
    barcodeTurned->rotate = 90;
    add(QStringLiteral("barcode_rotate_90"), barcodeTurned);

    for (auto [name, type] : {std::pair{"qr", QRCodeType::QrCode},
                              std::pair{"pdf417", QRCodeType::Pfd417},
                              std::pair{"datamatrix", QRCodeType::DataMatrix},
                              std::pair{"aztec", QRCodeType::Aztec}}) {
        // Pfd417 gets a wide 240 x 60 box for its stacked rows; the other symbol types get a 120 x
        // 120 square.
        auto qr = makeScene<QRCodeElementConfig>(type == QRCodeType::Pfd417 ? 240 : 120,
                                            type == QRCodeType::Pfd417 ? 60 : 120);
        qr->qrCodeType = type;
        qr->content = QStringLiteral(u"https://tessivane.example \u6807\u7B7E");
        add(QStringLiteral("code2d_") + QLatin1String(name), qr);
    }

    auto image = makeScene<ImageElementConfig>(160, 100);
    // picture() is made at the box size, 160 x 100, and imageData is taken from the same uiImage.
    image->uiImage = PictureFixture::pictureOf(picture(160, 100));
    image->imageData = image->uiImage.data();
    add(QStringLiteral("image"), image);
    // The turned image reuses the same picture fields in the swapped 100 x 160 box.
    auto imageTurned = makeScene<ImageElementConfig>(100, 160);
    imageTurned->uiImage = image->uiImage;
    imageTurned->imageData = image->imageData;
    imageTurned->rotate = 90;
    add(QStringLiteral("image_rotate_90"), imageTurned);

    for (auto [name, direction] : {std::pair{"horizontal", LineDirection::Horizontal},
                                   std::pair{"vertical", LineDirection::Vertical},
                                   std::pair{"lean_in_left", LineDirection::LeanInLeft},
                                   std::pair{"lean_in_right", LineDirection::LeanInRight}}) {
        for (bool dashed : {false, true}) {
            const bool flat = direction == LineDirection::Horizontal;
            const bool tall = direction == LineDirection::Vertical;
            // Horizontal lines get a 160 x 6 box, vertical ones 6 x 100, and both slanted ones 160
            // x 100.
            auto line = makeScene<LineElementConfig>(tall ? 6 : 160, flat ? 6 : 100);
            line->lineDirection = direction;
            line->lineWidth = 2;
            if (dashed) {
                line->lineType = LineType::dashed();
            }
            // The names come out as, e.g., line_lean_in_left or line_lean_in_left_dashed.
            add(QStringLiteral("line_%1%2").arg(QLatin1String(name), dashed ? "_dashed" : ""), line);
        }
    }

    for (auto [name, type] : {std::pair{"rect", ShapeType::Rect},
                              std::pair{"round_rect", ShapeType::RoundRect},
                              std::pair{"rhombus", ShapeType::Rhombus},
                              std::pair{"oval", ShapeType::Oval},
                              std::pair{"triangle", ShapeType::Triangle},
                              std::pair{"fill_rect", ShapeType::FillRect}}) {
        // Mode 0 is a plain outline, 1 is filled and 2 is dashed; FillRect takes only mode 0,
        // which gives 5 * 3 + 1 = 16 shape pictures.
        for (int mode = 0; mode < 3; ++mode) {
            if (type == ShapeType::FillRect && mode > 0) {
                continue;
            }
            auto shape = makeScene<ShapeElementConfig>(140, 90);
            shape->shapeType = type;
            shape->lineWidth = 3;
            shape->radius = 14;
            shape->isFill = mode == 1;
            if (mode == 2) {
                shape->lineType = LineType::dashed();
            }
            // modes is indexed by mode, so mode 1 of oval is named shape_oval_filled.
            static const char *modes[] = {"", "_filled", "_dashed"};
            add(QStringLiteral("shape_") + QLatin1String(name) + QLatin1String(modes[mode]), shape);
        }
    }

    add(QStringLiteral("table"), table());
    auto tableTurned = table();
    // Width and height are swapped before turning, so the 216 x 90 table box becomes 90 x 216.
    std::swap(tableTurned->width, tableTurned->height);
    tableTurned->rotate = 90;
    add(QStringLiteral("table_rotate_90"), tableTurned);
    return entries;
}

} // namespace

class ElementGalleryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Turns off debug output for the logging categories that match this rule for the whole run.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("tessivane.*.debug=false")); }

    // For each entry, paints the whole element (frame and content) at three times scale into a
    // white image with a margin band, saves it, then requires at least one dark sample inside the
    // box.
    void writeGallery()
    {
        // TEST_BUILD_ROOT is a macro supplied to this build; mkpath also succeeds when the folder
        // already exists, so a rerun overwrites the pictures.
        const QString dir = QStringLiteral(TEST_BUILD_ROOT "/gallery");
        QVERIFY(QDir().mkpath(dir));
        for (const Entry &entry : gallery()) {
            const Model &m = entry.model;
            // Worked example: a 220 x 80 barcode gives ceil((220 + 24) * 3) = 732 by ceil((80 +
            // 24) * 3) = 312 pixels.
            const QSize size(int(std::ceil((m->width + 2 * margin) * scale)),
                             int(std::ceil((m->height + 2 * margin) * scale)));
            QImage image(size, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Scaling comes before the translation, so the (margin, margin) offset is in canvas
            // units and lands 36 device pixels in.
            painter.scale(scale, scale);
            painter.translate(m->x, m->y);
            // paint draws relative to the translated origin and is given the box size, so the
            // element fills the area inside the margin band.
            m->toElementWidget()->paint(painter, QSizeF(m->width, m->height));
            painter.end();
            QVERIFY2(image.save(dir + QStringLiteral("/element_") + entry.name + QStringLiteral(".png")),
                     qPrintable(entry.name));
            // Something was drawn inside the element's box.
            int ink = 0;
            // Samples every second pixel in both directions inside the 36-pixel band; a sample
            // counts as ink when its qGray is below 160, so white paper and light fills do not
            // count.
            for (int y = int(margin * scale); y < size.height() - int(margin * scale); y += 2) {
                for (int x = int(margin * scale); x < size.width() - int(margin * scale); x += 2) {
                    ink += qGray(image.pixel(x, y)) < 160;
                }
            }
            // The entry's name in the failure message tells which picture came out empty.
            QVERIFY2(ink > 0, qPrintable(entry.name));
        }
    }
};

QTEST_MAIN(ElementGalleryTest)
#include "tst_element_gallery.moc"
