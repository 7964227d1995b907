/*
 * Serialises a LoadedTemplate into the template file's XML text. builderXml makes a Builder, which
 * writes a KvqLable root holding FileInfo for the label settings and an ObjectList with one
 * DrawObject per element, in list order. Each element is dispatched by its dynamic type to a
 * writer that emits a shared head (type, id, rotation, lock and box) and then its own fields.
 * Lengths are divided by the ratio and formatted by DoubleExt::toFixed; label sizes use
 * toShortest. Data sources come last, and an element-value source is re-read from the element it
 * names in the same list.
 */
#include "zuno_editor/file/data_model_app_utils.h"

#include "xml_emitter_p.h"
#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/date/date_element_config.h"
#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/element/line/line_element_config.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/element/shape/shape_element_config.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/file/template_number_format.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <QDateTime>

#include <cmath>
#include <stdexcept>

namespace zuno::editor {

namespace {

using detail::XmlEmitter;

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString integerText(qint64 value)
{
    return QString::number(value);
}

// Turned a quarter: the file holds the unrotated box. A rotation that is no number counts.
bool isSwapped(double rotate)
{
    // fmod keeps the sign of its input: 90 gives 90, 270 gives 90 and -90 gives -90, all swapped.
    // 0, 180 and -360 give zero, so they are not swapped; 45 counts as swapped too.
    return !(std::fmod(rotate, 180.0) == 0);
}

// Connection text keeps no password: the credential store holds those. Pieces are the usual
// "key=value;" pairs; "PWD" and "Password" pieces are dropped whatever their case.
QString withoutPassword(const QString &connection)
{
    // The split keeps empty pieces, so "Server=a;Pwd=x;" becomes "Server=a;" with its trailing
    // separator.
    const QStringList pieces = connection.split(QLatin1Char(';'));
    QStringList kept;
    for (const QString &piece : pieces) {
        const QString key = piece.section(QLatin1Char('='), 0, 0).trimmed();
        // The key is trimmed, so " Password =x" is dropped too. A piece with no '=' is kept even
        // if it reads "pwd".
        if (piece.contains(QLatin1Char('='))
            && (key.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)) {
            continue;
        }
        kept.append(piece);
    }
    return kept.join(QLatin1Char(';'));
}

// Writes one template in a single pass into m_xml. m_label is held by reference and must outlive
// the builder. A second build call would append another root to the same text.
class Builder
{
public:
    Builder(const LoadedTemplate &label, double ratio, qint64 now)
        : m_label(label)
        , m_ratio(ratio)
        , m_now(now)
    {}

    // The two end calls close ObjectList and then the root; when no element is written, ObjectList
    // comes out self-closing. Null entries are skipped.
    QString build()
    {
        m_xml.start(QStringLiteral("KvqLable"));
        builderFileInfoXml();
        m_xml.start(QStringLiteral("ObjectList"));
        for (const auto &element : m_label.elementConfigList) {
            if (element) {
                builderDrawObjectXml(*element);
            }
        }
        m_xml.end();
        m_xml.end();
        return m_xml.text();
    }

private:
    // Converts pixels to written length: with ratio 8, 80 px is passed to toFixed as 10.
    QString mm(double px) const { return DoubleExt::toFixed(px / m_ratio); }
    void el(const QString &name, const QString &text) { m_xml.textElement(name, text); }

    void builderFileInfoXml()
    {
        // Creator, Type, Orientation and PrintBackground are fixed values, not taken from the
        // label.
        m_xml.start(QStringLiteral("FileInfo"));
        m_xml.attributeElement(QStringLiteral("Creator"),
                               {{QStringLiteral("Platform"), QStringLiteral("iOS")},
                                {QStringLiteral("Version"), QStringLiteral("0.0.1")}});
        el(QStringLiteral("Type"), QStringLiteral("personal"));
        el(QStringLiteral("Height"), DoubleExt::toShortest(m_label.height));
        el(QStringLiteral("Width"), DoubleExt::toShortest(m_label.width));
        el(QStringLiteral("LabelName"), m_label.labelName);
        el(QStringLiteral("Rows"), integerText(m_label.row));
        el(QStringLiteral("Columns"), integerText(m_label.column));
        el(QStringLiteral("RowSpacing"), DoubleExt::toShortest(m_label.rowSpace));
        el(QStringLiteral("ColumnSpacing"), DoubleExt::toShortest(m_label.columnSpace));
        el(QStringLiteral("Orientation"), QStringLiteral("1"));
        el(QStringLiteral("PrintBackground"), yesNo(false));
        el(QStringLiteral("Background"), m_label.background);
        // The canvas URL list wins; the recorded image list is used only when the URL list is
        // empty. Either is joined with commas.
        const QStringList &canvas = m_label.canvasImageUrlList.isEmpty()
                                        ? m_label.recordCanvasImageList
                                        : m_label.canvasImageUrlList;
        el(QStringLiteral("Canvas"), canvas.join(QLatin1Char(',')));
        m_xml.end();
    }

    // "Type" to "Lock", the part of the head that lines share.
    void headStart(const QString &type, const BaseElementConfig &e)
    {
        el(QStringLiteral("Type"), type);
        el(QStringLiteral("ID"), e.elementId);
        el(QStringLiteral("Rotate"), DoubleExt::toShortest(e.rotate));
        el(QStringLiteral("DoubleColor"), QStringLiteral("0"));
        el(QStringLiteral("ColorAlpha"), QStringLiteral("1.00"));
        el(QStringLiteral("Lock"), yesNo(e.isLock));
    }

    // Rotation swaps only the box sides, not StartX and StartY: a 40 by 20 box at 90 degrees gets
    // its Width from 20 and its Height from 40.
    void head(const QString &type, const BaseElementConfig &e, bool mayBeSwapped)
    {
        headStart(type, e);
        el(QStringLiteral("StartX"), mm(e.x));
        el(QStringLiteral("StartY"), mm(e.y));
        const bool swap = mayBeSwapped && isSwapped(e.rotate);
        el(QStringLiteral("Width"), mm(swap ? e.height : e.width));
        el(QStringLiteral("Height"), mm(swap ? e.width : e.height));
    }

    void builderDrawObjectXml(const BaseElementConfig &e)
    {
        m_xml.start(QStringLiteral("DrawObject"));
        // Date is tested before text because a date config is also a text config (it is passed as
        // one below), so the text branch would otherwise take it.
        if (const auto *date = dynamic_cast<const DateElementConfig *>(&e)) {
            builderTextXml(*date, date, false);
        } else if (const auto *text = dynamic_cast<const TextElementConfig *>(&e)) {
            builderTextXml(*text, nullptr, false);
        } else if (const auto *barcode = dynamic_cast<const BarCodeElementConfig *>(&e)) {
            builderBarcodeXml(*barcode);
        } else if (const auto *qr = dynamic_cast<const QRCodeElementConfig *>(&e)) {
            builderQrCodeXml(*qr);
        } else if (const auto *image = dynamic_cast<const ImageElementConfig *>(&e)) {
            builderImageXml(*image);
        } else if (const auto *shape = dynamic_cast<const ShapeElementConfig *>(&e)) {
            builderShapeXml(*shape);
        } else if (const auto *line = dynamic_cast<const LineElementConfig *>(&e)) {
            builderLineXml(*line);
        } else if (const auto *table = dynamic_cast<const TableElementConfig *>(&e)) {
            builderTableXml(*table);
        } else {
            // The exception leaves DrawObject open, but build does not finish, so no partial text
            // is returned.
            throw std::logic_error("template writer: element of unknown kind");
        }
        m_xml.end();
    }

    void fontXml(double fontSize, const std::optional<QString> &familyName, const QString &family)
    {
        // The attribute order is fixed: FontSize, then FamilyName only when it is set, then
        // FontFamily.
        QList<XmlEmitter::Attribute> attributes{{QStringLiteral("FontSize"), mm(fontSize)}};
        if (familyName) {
            attributes.append({QStringLiteral("FamilyName"), *familyName});
        }
        attributes.append({QStringLiteral("FontFamily"), family});
        m_xml.attributeElement(QStringLiteral("Font"), attributes);
    }

    // Text, date and table cell (`cell` true: unswapped, raw content, grid locations).
    void builderTextXml(const TextElementConfig &t, const DateElementConfig *date, bool cell)
    {
        head(QStringLiteral("Text"), t, !cell);
        el(QStringLiteral("TimeText"), yesNo(date != nullptr));
        el(QStringLiteral("zOrder"), QString());
        // Only a free-standing text with data sources writes the computed content. Dates, cells
        // and text without sources write content as stored.
        const bool shownText = !cell && !date && !t.dataSourceList.isEmpty();
        el(QStringLiteral("Data"), shownText ? TextContentUtils::getElementContent(t) : t.content);
        el(QStringLiteral("UnderLine"), yesNo(t.isUnderline));
        el(QStringLiteral("OverStriking"), yesNo(t.isBold));
        el(QStringLiteral("Italic"), yesNo(t.isItalic));
        el(QStringLiteral("DeleteLine"), yesNo(t.isStrikethrough));
        el(QStringLiteral("MirrorImage"), yesNo(t.isMirror));
        el(QStringLiteral("AntiMirror"), yesNo(t.isAntiMirror));
        el(QStringLiteral("TextAutoLine"), yesNo(t.isWordWrap));
        el(QStringLiteral("TextPrefix"), t.prefixContent);
        el(QStringLiteral("TextSuffix"), t.suffixContent);
        el(QStringLiteral("WordSpacing"), mm(t.wordSpace));
        el(QStringLiteral("LineSpacing"), mm(t.lineSpace));
        el(QStringLiteral("TextAlign"), integerText(toCode(t.alignType)));
        el(QStringLiteral("TextArrange"), integerText(toCode(t.textArrangeType)));
        // A cell writes its grid span in place of the arc radian. Dates and arc text write their
        // radian; other text writes "0".
        if (cell) {
            el(QStringLiteral("LocaltionStart"), t.locationStart.value_or(QString()));
            el(QStringLiteral("LocaltionEnd"), t.locationEnd.value_or(QString()));
        } else if (date || t.textArrangeType == TextArrangeType::Arc) {
            el(QStringLiteral("ArrangeRadian"), DoubleExt::toShortest(t.radian));
        } else {
            el(QStringLiteral("ArrangeRadian"), QStringLiteral("0"));
        }
        fontXml(t.fontSize, t.familyName, t.fontFamily);
        if (date) {
            // An appointed time is written as its own epoch milliseconds. Any other date type gets
            // the builder's single now value, so all such dates in one file share a stamp.
            const qint64 stamp = date->timeType.isAppointed()
                                     ? date->timeType.dateTime.toMSecsSinceEpoch()
                                     : m_now;
            el(QStringLiteral("TimeStamp"), integerText(stamp));
            el(QStringLiteral("TimeFormatString"), date->timeFormat);
            el(QStringLiteral("TimeType"), integerText(date->timeType.code()));
            el(QStringLiteral("DayOffset"), integerText(date->dayOffset));
            el(QStringLiteral("MinuteOffset"), integerText(date->minuteOffset));
        } else {
            buildDataSourceXml(t.dataSourceList);
        }
    }

    void builderBarcodeXml(const BarCodeElementConfig &b)
    {
        // Barcodes, images, tables and free text pass true for swapping; QR codes and shapes are
        // written unswapped.
        head(QStringLiteral("Barcode"), b, true);
        el(QStringLiteral("BarCodeType"), integerText(toCode(b.barCodeType)));
        el(QStringLiteral("Data"), b.content);
        el(QStringLiteral("BarcodeTextAlign"), integerText(toCode(b.alignType)));
        el(QStringLiteral("BarcodeNumPosition"), integerText(toCode(b.textPositionType)));
        // Unlike text, the barcode font has no FamilyName attribute.
        m_xml.attributeElement(QStringLiteral("Font"),
                               {{QStringLiteral("FontSize"), mm(b.fontSize)},
                                {QStringLiteral("FontFamily"), b.fontFamily}});
        buildDataSourceXml(b.dataSourceList);
    }

    void builderQrCodeXml(const QRCodeElementConfig &q)
    {
        head(QStringLiteral("QRcode"), q, false);
        el(QStringLiteral("QrCodeType"), integerText(toCode(q.qrCodeType)));
        el(QStringLiteral("Data"), q.content);
        buildDataSourceXml(q.dataSourceList);
    }

    void builderImageXml(const ImageElementConfig &i)
    {
        head(QStringLiteral("Image"), i, true);
        el(QStringLiteral("imageDisplayMode"), QStringLiteral("COLORFUL"));
        el(QStringLiteral("Data"), i.imageData);
        el(QStringLiteral("Threshold"), QStringLiteral("127"));
        // Values other clients skip, written only where the reader's assumption would lose them.
        if (i.isIcon) {
            el(QStringLiteral("Icon"), yesNo(true));
        }
    }

    void builderShapeXml(const ShapeElementConfig &s)
    {
        head(shapeTypeWord(s.shapeType), s, false);
        el(QStringLiteral("PenWidth"), mm(s.lineWidth));
        // Fill is yes only for FillRect. CornerRadius is written only for a rounded rect with a
        // nonzero radius.
        el(QStringLiteral("Fill"), yesNo(s.shapeType == ShapeType::FillRect));
        el(QStringLiteral("Dash"), yesNo(s.lineType.isDashed()));
        if (s.shapeType == ShapeType::RoundRect && s.radius != 0) {
            el(QStringLiteral("CornerRadius"), mm(s.radius));
        }
    }

    void builderLineXml(const LineElementConfig &l)
    {
        // A line has no Width or Height element; instead its box becomes two end points.
        headStart(QStringLiteral("Line"), l);
        double sx = l.x;
        double sy = l.y;
        double ex = l.x;
        double ey = l.y;
        // A Horizontal line at (10, 5) with width 30 runs from (10, 5) to (40, 5). LeanInLeft runs
        // from top right to bottom left, and LeanInRight from top left to bottom right. A
        // direction not listed leaves both points at (x, y).
        switch (l.lineDirection) {
        case LineDirection::Horizontal:
            ex = l.x + l.width;
            break;
        case LineDirection::Vertical:
            ey = l.y + l.height;
            break;
        case LineDirection::LeanInLeft:
            sx = l.x + l.width;
            ey = l.y + l.height;
            break;
        case LineDirection::LeanInRight:
            ex = l.x + l.width;
            ey = l.y + l.height;
            break;
        }
        el(QStringLiteral("StartX"), mm(sx));
        el(QStringLiteral("StartY"), mm(sy));
        el(QStringLiteral("EndX"), mm(ex));
        el(QStringLiteral("EndY"), mm(ey));
        el(QStringLiteral("PenWidth"), mm(l.lineWidth));
        el(QStringLiteral("Dash"), yesNo(l.lineType.isDashed()));
    }

    void builderTableXml(const TableElementConfig &t)
    {
        // The table's box may swap with rotation, but its cells are written unswapped in their own
        // coordinates.
        head(QStringLiteral("Table"), t, true);
        el(QStringLiteral("PenWidth"), mm(t.lineWidth));
        m_xml.start(QStringLiteral("TextList"));
        for (const auto &cell : t.textList) {
            // Hidden and null cells are left out; each remaining cell is a nested DrawObject
            // inside TextList.
            if (cell && cell->isShow) {
                m_xml.start(QStringLiteral("DrawObject"));
                builderTextXml(*cell, nullptr, true);
                m_xml.end();
            }
        }
        m_xml.end();
    }

    // Returns the first element with that id in list order, or null when none has it.
    const BaseElementConfig *elementWithId(const QString &id) const
    {
        for (const auto &e : m_label.elementConfigList) {
            if (e && e->elementId == id) {
                return e.get();
            }
        }
        return nullptr;
    }

    void buildDataSourceXml(const QList<DataSource> &sources)
    {
        // With no sources there is no DataSourceList element at all, rather than an empty one.
        if (sources.isEmpty()) {
            return;
        }
        m_xml.start(QStringLiteral("DataSourceList"));
        for (const DataSource &s : sources) {
            const QString type = integerText(toCode(s.type));
            const QString typeKey = QStringLiteral("Type");
            const QString first = QStringLiteral("FirstValue");
            switch (s.type) {
            case TextDataSourceType::Normal:
                m_xml.attributeElement(QStringLiteral("value"), {{typeKey, type}, {first, s.textValue}});
                break;
            // The connection string has its password pieces removed before it is written.
            case TextDataSourceType::Sql:
                m_xml.attributeElement(QStringLiteral("value"),
                                       {{typeKey, type},
                                        {first, s.cellValue},
                                        {QStringLiteral("TableName"), s.tableName},
                                        {QStringLiteral("ColumnName"), s.columnName},
                                        {QStringLiteral("QuerySql"), s.querySql},
                                        {QStringLiteral("ConnectionStr"), withoutPassword(s.connectionStr)}});
                break;
            case TextDataSourceType::SerialNumber:
                m_xml.attributeElement(QStringLiteral("value"),
                                       {{typeKey, type},
                                        {first, s.startValue},
                                        {QStringLiteral("AddedValue"), s.addedValue},
                                        {QStringLiteral("Quantity"), s.quantity},
                                        {QStringLiteral("SequenceType"), toCode(s.sequenceType)}});
                break;
            case TextDataSourceType::ElementValue: {
                QString value = s.elementValue;
                // With an id, the named element's current content replaces the stored value.
                // Without one, the stored value is written with an empty ID.
                if (!s.elementId.isEmpty()) {
                    const BaseElementConfig *target = elementWithId(s.elementId);
                    if (!target) {
                        // This break leaves the switch, not the loop, so this source is omitted
                        // while the rest are still written.
                        break; // the element it named is gone
                    }
                    value = TextContentUtils::getElementContent(*target);
                }
                m_xml.attributeElement(QStringLiteral("value"),
                                       {{typeKey, type}, {first, value}, {QStringLiteral("ID"), s.elementId}});
                break;
            }
            }
        }
        m_xml.end();
    }

    const LoadedTemplate &m_label;
    // The divisor for every length mm writes; a ratio of zero would make every such length
    // infinite.
    const double m_ratio;
    // Epoch milliseconds used for every date without an appointed time.
    const qint64 m_now;
    XmlEmitter m_xml;
};

} // namespace

namespace DataModelAppUtils {

QString builderXml(const LoadedTemplate &label, double ratio, std::optional<qint64> nowMsecs)
{
    // The clock is read once per call; passing nowMsecs fixes every date stamp in the output.
    Builder builder(label, ratio, nowMsecs.value_or(QDateTime::currentMSecsSinceEpoch()));
    return builder.build();
}

} // namespace DataModelAppUtils

} // namespace zuno::editor
