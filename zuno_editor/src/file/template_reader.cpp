/*
 * Reads a label template from an XML tree into a LoadedTemplate and a list of element configs,
 * refusing malformed or out-of-limit values with TemplateReadError. parseTemplate parses the bytes
 * and reads FileInfo straight away, so a bad label header fails before any element is looked at.
 * getElementList then walks every ObjectList's DrawObject children through one ElementReader. The
 * reader dispatches on Type, converts millimetres to model units with the options' ratio and keeps
 * a running pixel total for pictures. readTemplateFile chains these steps, computing the ratio
 * from the label before the elements are read.
 */
#include "zuno_editor/file/data_model_app_utils.h"

#include "template_picture_p.h"
#include "template_tree_p.h"
#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/date/date_element_config.h"
#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/element/line/line_element_config.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/element/shape/shape_element_config.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/element/text/text_horizontal_class.h"
#include "zuno_editor/element/text/text_layout_model.h"
#include "zuno_editor/file/template_number_format.h"
#include "zuno_editor/file/template_table_cells.h"
#include "zuno_editor/utils/angle_utils.h"
#include "zuno_editor/utils/table_element_utils.h"
#include "zuno_editor/utils/text_content_utils.h"
#include "zuno_editor/utils/zuno_data_utils.h"

#include <log_util/log_util.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zuno::editor {

using detail::XmlNode;

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw TemplateReadError(message.toStdString());
}

// --- values of one element -------------------------------------------------------------------

// Inner text of the single direct child `tag`; empty when there is none, an error for several.
QString getValue(const XmlNode &node, const QString &tag)
{
    // A missing tag gives an empty string, which callers such as layoutCount treat as "use the
    // default".
    const auto found = node.childrenNamed(tag);
    if (found.size() > 1) {
        fail(QStringLiteral("\"%1\" holds more than one \"%2\"").arg(node.name, tag));
    }
    if (found.isEmpty()) {
        return {};
    }
    QString text = found.first()->innerText();
    // Only prefix and suffix are flattened: a run of line breaks becomes one space and the ends
    // are trimmed, so "A\r\nB\n" reads as "A B".
    if (tag == QLatin1String("TextPrefix") || tag == QLatin1String("TextSuffix")) {
        static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
        text.replace(lineBreaks, QStringLiteral(" "));
        text = text.trimmed();
    }
    return text;
}

double number(const QString &text, const QString &what)
{
    const auto v = StringExt::toDouble(text);
    if (!v) {
        fail(QStringLiteral("\"%1\" is not a number: \"%2\"").arg(what, text));
    }
    return *v;
}

qint64 integer(const QString &text, const QString &what)
{
    const auto v = StringExt::toInt(text);
    if (!v) {
        fail(QStringLiteral("\"%1\" is not an integer: \"%2\"").arg(what, text));
    }
    return *v;
}

int smallInteger(const QString &text, const QString &what)
{
    const qint64 v = integer(text, what);
    // The text is first read as a 64-bit integer, so a value such as 3000000000 is reported as out
    // of range rather than wrapping around.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        fail(QStringLiteral("\"%1\" is out of range: \"%2\"").arg(what, text));
    }
    return static_cast<int>(v);
}

double numberOf(const XmlNode &node, const QString &tag)
{
    return number(getValue(node, tag), tag);
}

int intOf(const XmlNode &node, const QString &tag)
{
    return smallInteger(getValue(node, tag), tag);
}

bool flagOf(const XmlNode &node, const QString &tag)
{
    return StringExt::toBool(getValue(node, tag));
}

bool isTurned(double rotate)
{
    // Any angle that is not a multiple of 180 counts as turned: 90 and 270 are, and so is 45,
    // while 0 and 180 are not.
    return !(std::fmod(rotate, 180.0) == 0);
}

QString removeWhitespace(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

void checkBase64Length(qsizetype length)
{
    if (length > TemplateLimits::maxBase64Length) {
        fail(QStringLiteral("picture data longer than %1 characters").arg(TemplateLimits::maxBase64Length));
    }
}

// --- FileInfo ------------------------------------------------------------------------------

// A FileInfo value as the normalised copy has it: trimmed, inner whitespace runs as one space.
QString infoValue(const XmlNode &info, const QString &tag)
{
    return getValue(info, tag).simplified();
}

QStringList canvasAddresses(const QString &joined)
{
    QStringList out;
    for (const QString &entry : joined.split(QLatin1Char(','))) {
        // Only entries containing "http" anywhere are kept, so in "a,httpX,,b" just "httpX"
        // survives. Empty pieces from doubled commas are dropped.
        if (!entry.isEmpty() && entry.contains(QLatin1String("http"))) {
            out.append(entry);
        }
    }
    return out;
}

const XmlNode &theFileInfo(const XmlNode &root)
{
    QList<const XmlNode *> infos;
    // The root is considered as well as what collect gathers, and exactly one FileInfo must be
    // found in total.
    if (root.name == QLatin1String("FileInfo")) {
        infos.append(&root);
    }
    root.collect(QStringLiteral("FileInfo"), infos);
    if (infos.size() != 1) {
        fail(infos.isEmpty() ? QStringLiteral("template has no \"FileInfo\"")
                             : QStringLiteral("template has more than one \"FileInfo\""));
    }
    return *infos.first();
}

double labelSide(const XmlNode &info, const QString &tag)
{
    const QString text = infoValue(info, tag);
    if (text.isEmpty()) {
        fail(QStringLiteral("label \"%1\" is missing").arg(tag));
    }
    const double v = number(text, tag);
    // The negated form also refuses NaN, which fails every comparison.
    if (!(v > 0 && v <= TemplateLimits::maxLabelSideMm)) {
        fail(QStringLiteral("label \"%1\" must lie above 0 and at most %2 mm: \"%3\"")
                 .arg(tag)
                 .arg(TemplateLimits::maxLabelSideMm)
                 .arg(text));
    }
    return v;
}

int layoutCount(const XmlNode &info, const QString &tag)
{
    const QString text = infoValue(info, tag);
    if (text.isEmpty()) {
        // A missing count means one row or column. An explicit 0 is accepted.
        return 1;
    }
    const int v = smallInteger(text, tag);
    if (v < 0 || v > TemplateLimits::maxTableSpan) {
        fail(QStringLiteral("label \"%1\" out of range: \"%2\"").arg(tag, text));
    }
    return v;
}

LoadedTemplate readFileInfo(const XmlNode &root)
{
    const XmlNode &info = theFileInfo(root);
    LoadedTemplate label;
    label.height = labelSide(info, QStringLiteral("Height"));
    label.width = labelSide(info, QStringLiteral("Width"));
    label.labelName = infoValue(info, QStringLiteral("LabelName"));
    label.canvasImageUrlList = canvasAddresses(infoValue(info, QStringLiteral("Canvas")));
    const QString background = infoValue(info, QStringLiteral("Background"));
    // A Background of 100 characters or fewer leaves label.background empty. The length limit is
    // applied after whitespace is removed, because that is the text that will be decoded.
    if (background.size() > 100) {
        label.background = removeWhitespace(background);
        checkBase64Length(label.background.size());
    }
    label.isPrintBackground = StringExt::toBool(infoValue(info, QStringLiteral("PrintBackground")));
    label.row = layoutCount(info, QStringLiteral("Rows"));
    label.rowSpace = number(infoValue(info, QStringLiteral("RowSpacing")), QStringLiteral("RowSpacing"));
    label.column = layoutCount(info, QStringLiteral("Columns"));
    label.columnSpace =
        number(infoValue(info, QStringLiteral("ColumnSpacing")), QStringLiteral("ColumnSpacing"));
    return label;
}

// --- elements ------------------------------------------------------------------------------

class ElementReader
{
public:
    // Only a reference to the options is kept, so they must outlive the reader. getElementList
    // keeps its copy alive for the reader's whole life.
    explicit ElementReader(const DataModelAppUtils::ElementReadOptions &options)
        : m_options(options)
        , m_ratio(options.ratio)
    {}

    ElementConfigPtr read(const XmlNode &drawObject)
    {
        const auto types = drawObject.childrenNamed(QStringLiteral("Type"));
        // A missing or doubled Type is an error rather than a skip. Only an unknown Type value is
        // skipped.
        if (types.size() != 1) {
            fail(QStringLiteral("\"DrawObject\" must have exactly one \"Type\""));
        }
        const QString type = types.first()->innerText().trimmed();
        if (type == QLatin1String("Text")) {
            return initTextConfig(drawObject, false);
        }
        if (type == QLatin1String("Barcode")) {
            return initBarcodeConfig(drawObject);
        }
        if (type == QLatin1String("QRcode")) {
            return initQrCodeConfig(drawObject);
        }
        if (type == QLatin1String("Image")) {
            return initImageConfig(drawObject);
        }
        if (type == QLatin1String("Line")) {
            return initLineConfig(drawObject);
        }
        if (type == QLatin1String("Table")) {
            return initTableConfig(drawObject);
        }
        if (const auto shape = shapeTypeOf(type, drawObject)) {
            return initShapeConfig(drawObject, *shape);
        }
        return nullptr; // another client's kind: skipped
    }

private:
    static std::optional<ShapeType> shapeTypeOf(const QString &type, const XmlNode &node)
    {
        if (type == QLatin1String("Rectangle")) {
            // A Rectangle's Fill flag chooses between two shape types, and initShapeConfig reads
            // the same flag again into isFill.
            return flagOf(node, QStringLiteral("Fill")) ? ShapeType::FillRect : ShapeType::Rect;
        }
        if (type == QLatin1String("RoundRectangle")) {
            return ShapeType::RoundRect;
        }
        if (type == QLatin1String("Diamond")) {
            return ShapeType::Rhombus;
        }
        if (type == QLatin1String("Ellipse")) {
            return ShapeType::Oval;
        }
        if (type == QLatin1String("Triangle")) {
            return ShapeType::Triangle;
        }
        return std::nullopt;
    }

    static void showHandles(BaseElementConfig &e, bool sides, bool corners)
    {
        e.showTOpe = e.showBOpe = e.showLOpe = e.showROpe = sides;
        e.showTLOpe = e.showTROpe = e.showBLOpe = e.showBROpe = corners;
    }

    // ID, rotation, lock, and (but for lines) the box, swapped for turned kinds that swap.
    // A length or position in millimetres, refused when it reaches far beyond the label.
    double placed(const XmlNode &node, const QString &tag) const
    {
        const double v = numberOf(node, tag);
        // The value is checked in millimetres before the ratio is applied. With a reach of 200 mm,
        // -250 fails and 150 passes. A reach of 0 or less turns the check off, and the negated
        // test also refuses NaN.
        const double reach = m_options.labelSideMm * TemplateLimits::maxElementReachInLabels;
        if (reach > 0 && !(std::abs(v) <= reach)) {
            fail(QStringLiteral("element \"%1\" of %2 mm is too large: it reaches beyond %3 mm of the label")
                     .arg(tag)
                     .arg(v)
                     .arg(reach));
        }
        return v;
    }

    // `measured`: the box is measured from the element's text afterwards, so the file's width
    // and height need only be numbers.
    void readCommon(const XmlNode &node, BaseElementConfig &e, bool box, bool swaps, bool measured = false)
    {
        e.elementId = getValue(node, QStringLiteral("ID"));
        if (e.elementId.isEmpty()) {
            e.elementId = ZunoDataUtils::getElementId();
        }
        // Any angle may come from a file; the model holds it in [0, 360), as the editor does.
        e.rotate = AngleUtils::normalizeRotate(numberOf(node, QStringLiteral("Rotate")));
        e.isLock = flagOf(node, QStringLiteral("Lock"));
        // The minimum size is set before the early return, so lines get it too, but initLineConfig
        // overwrites it with the pen width.
        e.minWidth = e.minHeight = 5 * m_ratio;
        if (!box) {
            return;
        }
        e.x = placed(node, QStringLiteral("StartX")) * m_ratio;
        e.y = placed(node, QStringLiteral("StartY")) * m_ratio;
        const double w = (measured ? numberOf(node, QStringLiteral("Width")) : placed(node, QStringLiteral("Width"))) * m_ratio;
        const double h = (measured ? numberOf(node, QStringLiteral("Height")) : placed(node, QStringLiteral("Height"))) * m_ratio;
        // For kinds that swap, the file's width and height are exchanged for a turned element: a
        // 90 degree box written as 10 x 30 is stored as 30 x 10.
        const bool swap = swaps && isTurned(e.rotate);
        e.width = swap ? h : w;
        e.height = swap ? w : h;
    }

    static const XmlNode &theFont(const XmlNode &node)
    {
        const auto fonts = node.childrenNamed(QStringLiteral("Font"));
        // The message quotes the element's Type, read again through getValue, so the error names
        // the kind that lacks its font.
        if (fonts.size() != 1) {
            fail(QStringLiteral("\"%1\" element must have exactly one \"Font\"")
                     .arg(getValue(node, QStringLiteral("Type"))));
        }
        return *fonts.first();
    }

    double fontSizeOf(const XmlNode &font) const
    {
        return number(font.attribute(QStringLiteral("FontSize")).value_or(QString()),
                      QStringLiteral("FontSize"))
               * m_ratio;
    }

    ElementConfigPtr initTextConfig(const XmlNode &node, bool isTableElement)
    {
        const XmlNode &font = theFont(node);
        const bool isDate = !isTableElement && flagOf(node, QStringLiteral("TimeText"));
        std::shared_ptr<TextElementConfig> t;
        if (isDate) {
            auto date = std::make_shared<DateElementConfig>();
            // TimeType 1 uses a fixed instant given in milliseconds since the epoch. Any other
            // value, including a missing one, uses the system time.
            if (intOf(node, QStringLiteral("TimeType")) == 1) {
                const qint64 stamp = integer(getValue(node, QStringLiteral("TimeStamp")),
                                             QStringLiteral("TimeStamp"));
                // The stamp is bounded before it is converted to a date.
                if (stamp < -8'640'000'000'000'000 || stamp > 8'640'000'000'000'000) {
                    fail(QStringLiteral("\"TimeStamp\" outside the range of dates: %1").arg(stamp));
                }
                date->timeType = DateTimeType::appointed(QDateTime::fromMSecsSinceEpoch(stamp));
            } else {
                date->timeType = DateTimeType::system();
            }
            date->timeFormat = getValue(node, QStringLiteral("TimeFormatString"));
            date->dayOffset = intOf(node, QStringLiteral("DayOffset"));
            // The offset is widened to qint64 before abs, so the most negative int cannot overflow
            // when it is negated.
            if (std::abs(qint64(date->dayOffset)) > TemplateLimits::maxDayOffset) {
                fail(QStringLiteral("\"DayOffset\" of %1 days is beyond %2 days")
                         .arg(date->dayOffset)
                         .arg(TemplateLimits::maxDayOffset));
            }
            date->minuteOffset = intOf(node, QStringLiteral("MinuteOffset"));
            t = date;
        } else {
            t = std::make_shared<TextElementConfig>();
            if (!node.childrenNamed(QStringLiteral("DataSourceList")).isEmpty()) {
                t->dataSourceList = buildDataSourceList(node);
            }
            if (isTableElement) {
                // Table cells keep their location tags under the names the file uses.
                t->locationStart = getValue(node, QStringLiteral("LocaltionStart"));
                t->locationEnd = getValue(node, QStringLiteral("LocaltionEnd"));
            }
            t->isShow = true;
        }
        // A stretched text keeps the file's width: only its height is measured.
        const bool measured = !isTableElement && !flagOf(node, QStringLiteral("TextAutoLine"))
                              && textAlignFromCode(intOf(node, QStringLiteral("TextAlign"))) != TextAlignType::Stretch
                              && m_options.measureText;
        // Table cells never swap their box for rotation, and their width and height go through the
        // same reach check as other elements.
        readCommon(node, *t, true, !isTableElement, measured);
        t->fontSize = fontSizeOf(font);
        t->familyName = font.attribute(QStringLiteral("FamilyName"));
        t->fontFamily = StringExt::getUseFont(font.attribute(QStringLiteral("FontFamily")).value_or(QString()));
        t->isWordWrap = isTableElement || flagOf(node, QStringLiteral("TextAutoLine"));
        t->content = getValue(node, QStringLiteral("Data"));
        t->prefixContent = getValue(node, QStringLiteral("TextPrefix"));
        t->suffixContent = getValue(node, QStringLiteral("TextSuffix"));
        t->isBold = flagOf(node, QStringLiteral("OverStriking"));
        t->isUnderline = flagOf(node, QStringLiteral("UnderLine"));
        t->isStrikethrough = flagOf(node, QStringLiteral("DeleteLine"));
        t->isItalic = flagOf(node, QStringLiteral("Italic"));
        t->isMirror = flagOf(node, QStringLiteral("MirrorImage"));
        t->isAntiMirror = flagOf(node, QStringLiteral("AntiMirror"));
        t->wordSpace = numberOf(node, QStringLiteral("WordSpacing")) * m_ratio;
        t->lineSpace = numberOf(node, QStringLiteral("LineSpacing")) * m_ratio;
        t->alignType = textAlignFromCode(intOf(node, QStringLiteral("TextAlign")));
        t->textArrangeType = textArrangeFromCode(intOf(node, QStringLiteral("TextArrange")));
        t->radian = numberOf(node, QStringLiteral("ArrangeRadian"));
        t->editorConfigController = m_options.document;
        // A wrapping text shows every handle. A single-line text shows none, since its size comes
        // from its content.
        showHandles(*t, t->isWordWrap, t->isWordWrap);
        // The box is taken as written: widening it here would grow it on every save and open.
        if (!t->isWordWrap && m_options.measureText) {
            const QSizeF size = m_options.measureText(*t);
            // The measured size is laid out upright, so for a turned text its sides are exchanged,
            // as readCommon does for the file's box.
            const bool swap = isTurned(t->rotate);
            t->width = swap ? size.height() : size.width();
            t->height = swap ? size.width() : size.height();
        }
        return t;
    }

    ElementConfigPtr initBarcodeConfig(const XmlNode &node)
    {
        const XmlNode &font = theFont(node);
        auto b = std::make_shared<BarCodeElementConfig>();
        readCommon(node, *b, true, true);
        b->fontSize = fontSizeOf(font);
        b->fontFamily = StringExt::getUseFont(font.attribute(QStringLiteral("FontFamily")).value_or(QString()));
        b->content = getValue(node, QStringLiteral("Data"));
        b->barCodeType = barCodeTypeFromCode(intOf(node, QStringLiteral("BarCodeType")));
        b->textPositionType =
            barcodeTextPositionFromCode(intOf(node, QStringLiteral("BarcodeNumPosition")));
        b->alignType = textAlignFromCode(intOf(node, QStringLiteral("BarcodeTextAlign")));
        b->dataSourceList = buildDataSourceList(node);
        b->editorConfigController = m_options.document;
        showHandles(*b, true, true);
        return b;
    }

    ElementConfigPtr initQrCodeConfig(const XmlNode &node)
    {
        auto q = std::make_shared<QRCodeElementConfig>();
        readCommon(node, *q, true, false);
        q->content = getValue(node, QStringLiteral("Data"));
        q->qrCodeType = qrCodeTypeFromCode(intOf(node, QStringLiteral("QrCodeType")));
        // The error correction level is always set to Low, whatever the file holds.
        q->errorCorrectLevel = QRCodeErrorLevel::Low;
        q->dataSourceList = buildDataSourceList(node);
        q->editorConfigController = m_options.document;
        showHandles(*q, false, true);
        return q;
    }

    ElementConfigPtr initImageConfig(const XmlNode &node)
    {
        auto i = std::make_shared<ImageElementConfig>();
        readCommon(node, *i, true, true);
        // Whitespace is stripped so that line-wrapped base64 decodes. The same stripped text is
        // the cache key used later.
        i->imageData = removeWhitespace(getValue(node, QStringLiteral("Data")));
        i->isIcon = flagOf(node, QStringLiteral("Icon"));
        i->isRatioScale = true;
        if (!i->imageData.isEmpty()) {
            // The picture stands upright in the element and is turned with it when drawn: a
            // turned box holds it sideways, so it is decoded at the box's size exchanged.
            const bool turned = AngleUtils::isTurned(i->rotate);
            // The box sides, already in model units, are truncated to int. A 90 degree box of 40.7
            // x 20.2 asks for a 20 x 40 picture.
            const QSize own(int(turned ? i->height : i->width), int(turned ? i->width : i->height));
            // The total counts every picture of this reader, so it is per template read. Negative
            // sides count as zero, and the limit is checked before any decoding happens.
            m_decodedPixels += qint64(std::max(own.width(), 0)) * std::max(own.height(), 0);
            if (m_decodedPixels > TemplateLimits::maxFilePicturePixels) {
                fail(QStringLiteral("the pictures of this template need more than %1 pixels")
                         .arg(TemplateLimits::maxFilePicturePixels));
            }
            i->uiImage = detail::decodeElementPicture(i->imageData, own);
        }
        showHandles(*i, false, true);
        return i;
    }

    ElementConfigPtr initShapeConfig(const XmlNode &node, ShapeType type)
    {
        auto s = std::make_shared<ShapeElementConfig>();
        readCommon(node, *s, true, false);
        s->shapeType = type;
        s->isFill = flagOf(node, QStringLiteral("Fill"));
        s->lineWidth = numberOf(node, QStringLiteral("PenWidth")) * m_ratio;
        s->lineType = flagOf(node, QStringLiteral("Dash")) ? LineType::dashed(5, 5) : LineType::solid();
        // Written for rounded rectangles only; a file without it draws square corners.
        s->radius = std::max(0.0, placed(node, QStringLiteral("CornerRadius"))) * m_ratio;
        showHandles(*s, true, true);
        return s;
    }

    ElementConfigPtr initLineConfig(const XmlNode &node)
    {
        auto l = std::make_shared<LineElementConfig>();
        // Lines take no box from readCommon: position and size come from the two end points.
        readCommon(node, *l, false, false);
        const double sx = placed(node, QStringLiteral("StartX"));
        const double sy = placed(node, QStringLiteral("StartY"));
        const double ex = placed(node, QStringLiteral("EndX"));
        const double ey = placed(node, QStringLiteral("EndY"));
        const double pen = placed(node, QStringLiteral("PenWidth"));
        l->x = std::min(sx, ex) * m_ratio;
        l->y = std::min(sy, ey) * m_ratio;
        // Each side is at least the pen width, so a horizontal line from (0,5) to (10,5) with pen
        // 1 has a box 10 wide and 1 high, in millimetres before the ratio.
        l->width = std::max(std::abs(ex - sx) * m_ratio, pen * m_ratio);
        l->height = std::max(std::abs(ey - sy) * m_ratio, pen * m_ratio);
        // Equal y is tested first, so a line whose two end points are the same is horizontal. A
        // line from (10,0) to (0,10) leans in left. Both (0,0) to (10,10) and (10,10) to (0,0)
        // lean in right.
        if (sy == ey) {
            l->lineDirection = LineDirection::Horizontal;
        } else if (sx == ex) {
            l->lineDirection = LineDirection::Vertical;
        } else if (sx > ex && sy < ey) {
            l->lineDirection = LineDirection::LeanInLeft;
        } else {
            l->lineDirection = LineDirection::LeanInRight;
        }
        l->lineWidth = pen * m_ratio;
        l->lineType = flagOf(node, QStringLiteral("Dash")) ? LineType::dashed(5, 5) : LineType::solid();
        l->minWidth = l->minHeight = pen * m_ratio;
        const bool horizontal = l->lineDirection == LineDirection::Horizontal;
        const bool vertical = l->lineDirection == LineDirection::Vertical;
        // A horizontal line cannot be resized in height and a vertical one cannot be resized in
        // width. Corner handles are always hidden.
        l->showTOpe = l->showBOpe = !horizontal;
        l->showLOpe = l->showROpe = !vertical;
        l->showTLOpe = l->showTROpe = l->showBLOpe = l->showBROpe = false;
        return l;
    }

    ElementConfigPtr initTableConfig(const XmlNode &node)
    {
        auto t = std::make_shared<TableElementConfig>();
        readCommon(node, *t, true, true);
        t->lineWidth = numberOf(node, QStringLiteral("PenWidth")) * m_ratio;
        // This minimum is a fixed 50 model units and is not scaled by the ratio.
        t->minWidth = t->minHeight = 50;
        t->isMultiple = false;
        t->isShowBackground = true;
        t->editorConfigController = m_options.document;
        showHandles(*t, true, true);
        QList<TextElementConfigPtr> cells;
        for (const XmlNode *list : node.childrenNamed(QStringLiteral("TextList"))) {
            for (const XmlNode *cell : list->childrenNamed(QStringLiteral("DrawObject"))) {
                // The cast holds because initTextConfig with isTableElement true never builds a
                // date and always returns a TextElementConfig.
                cells.append(std::static_pointer_cast<const TextElementConfig>(initTextConfig(*cell, true)));
            }
        }
        // The cells are arranged into the table's rows using the table's pen width.
        t->textList = TableElementUtils::getTableList(cells, t->lineWidth, m_options.document);
        return t;
    }

    static QList<DataSource> buildDataSourceList(const XmlNode &node)
    {
        QList<DataSource> out;
        for (const XmlNode *list : node.childrenNamed(QStringLiteral("DataSourceList"))) {
            for (const XmlNode *value : list->childrenNamed(QStringLiteral("value"))) {
                out.append(readDataSource(*value));
            }
        }
        return out;
    }

    static DataSource readDataSource(const XmlNode &value)
    {
        const auto attr = [&value](const char *key) {
            return value.attribute(QLatin1String(key)).value_or(QString());
        };
        const auto typeText = value.attribute(QStringLiteral("Type"));
        // A missing or empty Type attribute is an error, not a default to Normal.
        if (!typeText || typeText->isEmpty()) {
            fail(QStringLiteral("data source without \"Type\""));
        }
        const qint64 code = integer(*typeText, QStringLiteral("Type"));
        // A code with no matching enumerator is refused here, so every switch case below is a
        // valid type.
        const auto type = enumAt<TextDataSourceType>(code);
        if (!type) {
            fail(QStringLiteral("data source \"Type\" out of range: %1").arg(code));
        }
        DataSource s;
        s.type = *type;
        const QString first = attr("FirstValue");
        switch (*type) {
        case TextDataSourceType::Normal:
            s.textValue = first;
            break;
        case TextDataSourceType::Sql:
            s.cellValue = first;
            s.tableName = attr("TableName");
            s.columnName = attr("ColumnName");
            s.querySql = attr("QuerySql");
            s.connectionStr = attr("ConnectionStr");
            break;
        case TextDataSourceType::SerialNumber:
            // A serial number starts at FirstValue, and its current value starts there too.
            s.startValue = first;
            s.serializeValue = first;
            s.addedValue = attr("AddedValue");
            s.quantity = attr("Quantity");
            s.sequenceType = sequenceTypeFromCode(attr("SequenceType"));
            break;
        case TextDataSourceType::ElementValue:
            s.elementId = attr("ID");
            s.elementValue = first;
            break;
        }
        return s;
    }

    const DataModelAppUtils::ElementReadOptions &m_options;
    const double m_ratio;
    qint64 m_decodedPixels = 0;
};

// Any number of ObjectLists may be found, including none, which yields no elements. Their
// DrawObjects are read in the order they are collected.
QList<const XmlNode *> objectLists(const XmlNode &root)
{
    QList<const XmlNode *> lists;
    if (root.name == QLatin1String("ObjectList")) {
        lists.append(&root);
    }
    root.collect(QStringLiteral("ObjectList"), lists);
    return lists;
}

} // namespace

namespace DataModelAppUtils {

ParsedTemplate::ParsedTemplate() = default;
ParsedTemplate::~ParsedTemplate() = default;
ParsedTemplate::ParsedTemplate(ParsedTemplate &&) noexcept = default;
ParsedTemplate &ParsedTemplate::operator=(ParsedTemplate &&) noexcept = default;

ElementReadOptions defaultReadOptions(ElementDocument *document)
{
    ElementReadOptions options;
    options.document = document;
    // The layout model copies every field that affects the painted size, including both content
    // forms from TextContentUtils.
    options.measureText = [](const TextElementConfig &t) {
        TextLayoutModel model;
        model.content = t.content;
        model.prefixContent = t.prefixContent;
        model.suffixContent = t.suffixContent;
        model.elementContent = TextContentUtils::getElementContent(t);
        model.labelContent = TextContentUtils::getElementContent(t, true);
        model.fontSize = t.fontSize;
        model.fontFamily = t.fontFamily;
        model.isBold = t.isBold;
        model.isItalic = t.isItalic;
        model.isUnderline = t.isUnderline;
        model.isStrikethrough = t.isStrikethrough;
        model.isMirror = t.isMirror;
        model.isAntiMirror = t.isAntiMirror;
        model.wordSpace = t.wordSpace;
        model.lineSpace = t.lineSpace;
        model.alignType = t.alignType;
        model.isWordWrap = t.isWordWrap;
        // Measured on one paragraph whatever the arrangement.
        model.textArrangeType = TextArrangeType::Horizontal;
        model.radian = t.radian;
        model.width = t.width;
        model.height = t.height;
        model.rotate = t.rotate;
        return TextHorizontalClass::getTextPaintSize(model);
    };
    return options;
}

QByteArray readTemplateBytes(const QString &path)
{
    QFile file(path);
    // Open and read failures both surface as TemplateReadError carrying Qt's error text.
    if (!file.open(QIODevice::ReadOnly)) {
        fail(file.errorString());
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(file.errorString());
    }
    return bytes;
}

ParsedTemplate parseTemplate(const QByteArray &bytes)
{
    ParsedTemplate parsed;
    // The tree is owned by the ParsedTemplate, so later queries can walk it again without parsing.
    parsed.tree = std::make_unique<ParsedTemplate::Tree>();
    parsed.tree->root = detail::parseXml(bytes);
    // FileInfo is read straight away, so a template with a bad label header fails in parseTemplate
    // itself.
    parsed.label = readFileInfo(*parsed.tree->root);
    return parsed;
}

QList<ElementConfigPtr> getElementList(const ParsedTemplate &parsed, const ElementReadOptions &options)
{
    Q_ASSERT(parsed.tree && parsed.tree->root);
    ElementReadOptions bounded = options;
    // A non-positive side means none was given. The larger of the label's sides is used for the
    // reach check, so a 60 x 40 label allows a reach of 60 times the limit's factor.
    if (bounded.labelSideMm <= 0) {
        bounded.labelSideMm = std::max(parsed.label.width, parsed.label.height);
    }
    // A new reader is made for each call, so the picture pixel budget starts again at zero.
    ElementReader reader(bounded);
    QList<ElementConfigPtr> out;
    for (const XmlNode *list : objectLists(*parsed.tree->root)) {
        for (const XmlNode *object : list->childrenNamed(QStringLiteral("DrawObject"))) {
            if (auto model = reader.read(*object)) {
                out.append(std::move(model));
            }
        }
    }
    return out;
}

LoadedTemplate readTemplateFile(const QString &path,
                                const std::function<double(const LoadedTemplate &)> &ratio,
                                const ElementReadOptions &options)
{
    ParsedTemplate parsed = parseTemplate(readTemplateBytes(path));
    ElementReadOptions withRatio = options;
    // The ratio depends on the label read from FileInfo, so it can only be computed after parsing.
    // It is computed before any element is read.
    withRatio.ratio = ratio(parsed.label);
    LoadedTemplate out = parsed.label;
    out.elementConfigList = getElementList(parsed, withRatio);
    return out;
}

QSizeF getSize(const QString &path)
{
    const ParsedTemplate parsed = parseTemplate(readTemplateBytes(path));
    return {parsed.label.width, parsed.label.height};
}

QString getName(const QString &path)
{
    return parseTemplate(readTemplateBytes(path)).label.labelName;
}

QStringList getCanvasImageList(const QString &path)
{
    const ParsedTemplate parsed = parseTemplate(readTemplateBytes(path));
    // Read as written, without the normalisation of the other FileInfo values.
    return canvasAddresses(getValue(theFileInfo(*parsed.tree->root), QStringLiteral("Canvas")));
}

QStringList getFontFamilyList(const QString &path)
{
    const ParsedTemplate parsed = parseTemplate(readTemplateBytes(path));
    QList<const XmlNode *> fonts;
    parsed.tree->root->collect(QStringLiteral("Font"), fonts);
    QStringList families;
    for (const XmlNode *font : fonts) {
        const auto family = font->attribute(QStringLiteral("FontFamily"));
        // The list keeps the first-seen order without duplicates, and fonts without a FontFamily
        // attribute are skipped.
        if (family && !families.contains(*family)) {
            families.append(*family);
        }
    }
    // The collected families are written to the editor's debug log.
    LogUtil::d(lcEditor(), QStringLiteral("模板包含字体：") + families.join(QLatin1Char(',')));
    return families;
}

} // namespace DataModelAppUtils

namespace StringExt {

bool isErrorFont(const QString &family)
{
    // An empty name counts as an error font, as do the three listed families.
    return family.isEmpty() || family == QStringLiteral("电影字幕体") || family == QStringLiteral("装甲明朝体")
           || family == QStringLiteral("黑奇钠斯体");
}

QString getUseFont(const QString &family)
{
    // Error fonts are replaced by one fixed fallback family, and any other name passes through
    // unchanged.
    return isErrorFont(family) ? QStringLiteral("阿里巴巴普惠体") : family;
}

} // namespace StringExt

} // namespace zuno::editor
