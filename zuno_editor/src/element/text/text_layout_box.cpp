#include "zuno_editor/element/text/text_layout_box.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSet>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zuno::editor {

namespace {

// Every layout is measured against one 96 dpi device, so a size in canvas pixels maps to one
// point size and the result does not depend on the screen or on the device painted into.
constexpr double referenceDpi = 96;
// Stands for an unbounded line (Qt's fixed-point lengths overflow far above this).
constexpr double widestLine = 1e6;
// Qt breaks a line when the last glyph's ink overhangs the width, even if its advance fits; a
// text spread to exactly the width (tile spacing) would then lose its last character. Lines get
// this much room past the width, in ems (plus Qt's 1/64 px rounding).
constexpr double wrapToleranceEm = 0.05;

QPaintDevice *referenceDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(std::lround(referenceDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

QString defaultFamily()
{
    return QStringLiteral(u"\u963F\u91CC\u5DF4\u5DF4\u666E\u60E0\u4F53");
}

// Installed CJK families, best first.
const QStringList &cjkFallbacks()
{
    static const QStringList fallbacks = [] {
        QStringList found;
        for (const QString &name : {QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Sans SC"),
                                    QStringLiteral("PingFang SC")}) {
            if (QFontDatabase::hasFamily(name)) {
                found << name;
            }
        }
        for (const QString &name : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            if (!found.contains(name)) {
                found << name;
            }
        }
        return found;
    }();
    return fallbacks;
}

QString layoutText(const QString &text)
{
    // QTextLayout breaks lines only at U+2028; the swap keeps every text position.
    QString copy = text;
    copy.replace(u'\n', QChar::LineSeparator);
    return copy;
}

// Families whose substitution has been settled.
QSet<QString> &checkedFamilies()
{
    static QSet<QString> checked;
    return checked;
}

} // namespace

QString TextFonts::resolveFamily(const QString &family)
{
    const QString name = family.isEmpty() ? defaultFamily() : family;
    QSet<QString> &checked = checkedFamilies();
    if (!checked.contains(name)) {
        checked.insert(name);
        if (!QFontDatabase::hasFamily(name) && !cjkFallbacks().isEmpty()) {
            QFont::insertSubstitutions(name, cjkFallbacks());
        }
    }
    return name;
}

void TextFonts::useInstalledFamily(const QString &family, const QString &installed)
{
    checkedFamilies().insert(family);
    QFont::removeSubstitutions(family);
    if (family != installed) {
        QFont::insertSubstitutions(family, QStringList{installed} + cjkFallbacks());
    }
}

QFont TextFonts::font(const QString &family, double sizePx, bool bold, bool italic,
                      double letterSpacing)
{
    QFont font(resolveFamily(family));
    font.setPointSizeF(std::max(sizePx, 0.01) * 72.0 / referenceDpi);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    // Unhinted outlines keep advances fractional, so a text scales the same on screen and print.
    font.setHintingPreference(QFont::PreferNoHinting);
    if (letterSpacing != 0 && std::isfinite(letterSpacing)) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return font;
}

TextLayoutBox::TextLayoutBox()
    : m_layout(std::make_unique<QTextLayout>(QString(), QFont(), referenceDevice()))
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    m_layout->setTextOption(option);
}

TextLayoutBox::~TextLayoutBox() = default;

void TextLayoutBox::setWrap(bool wrap)
{
    QTextOption option = m_layout->textOption();
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    m_layout->setTextOption(option);
}

void TextLayoutBox::setSpan(const TextSpan &span)
{
    m_span = span;
    QFont font = span.font;
    // Decorations of a set thickness are drawn by paint(); the font draws its own otherwise.
    font.setUnderline(span.underline && span.decorationThickness <= 0);
    font.setStrikeOut(span.strikethrough && span.decorationThickness <= 0);
    m_layout->setFont(font);
    m_layout->setText(layoutText(span.text));
}

void TextLayoutBox::layout(double minWidth, double maxWidth)
{
    const double wrapWidth = std::isfinite(maxWidth) ? std::clamp(maxWidth, 0.0, widestLine)
                                                     : widestLine;
    const double em = m_layout->font().pointSizeF() * referenceDpi / 72;
    const double tolerance = em * wrapToleranceEm + 2.0 / 64;
    m_layout->beginLayout();
    double y = 0;
    double widest = 0;
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(std::min(wrapWidth + tolerance, widestLine));
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.horizontalAdvance());
    }
    m_layout->endLayout();
    m_width = std::clamp(widest, std::max(minWidth, 0.0), std::max(wrapWidth, minWidth));
    m_height = y;
    // Align each line within the paragraph width.
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        QTextLine line = m_layout->lineAt(i);
        const double free = m_width - line.horizontalAdvance();
        double x = 0;
        if (m_alignType == TextAlignType::Center) {
            x = free / 2;
        } else if (m_alignType == TextAlignType::Right) {
            x = free;
        }
        line.setPosition(QPointF(x, line.y()));
    }
}

int TextLayoutBox::lineCount() const
{
    return m_layout->lineCount();
}

int TextLayoutBox::positionForOffset(const QPointF &point) const
{
    const int n = m_layout->lineCount();
    if (n == 0) {
        return 0;
    }
    int index = n - 1;
    for (int i = 0; i < n; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (point.y() < line.y() + line.height()) {
            index = i;
            break;
        }
    }
    const QTextLine line = m_layout->lineAt(index);
    return line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

void TextLayoutBox::paint(QPainter &painter, const QPointF &offset) const
{
    painter.save();
    painter.setPen(m_span.color);
    m_layout->draw(&painter, offset);
    if (m_span.decorationThickness > 0 && (m_span.underline || m_span.strikethrough)) {
        const QFontMetricsF metrics(m_layout->font(), referenceDevice());
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            const QTextLine line = m_layout->lineAt(i);
            const double baseline = offset.y() + line.y() + line.ascent();
            const double left = offset.x() + line.x();
            const double right = left + line.horizontalAdvance();
            const double t = m_span.decorationThickness;
            if (m_span.underline) {
                painter.fillRect(QRectF(QPointF(left, baseline + metrics.underlinePos() - t / 2),
                                        QPointF(right, baseline + metrics.underlinePos() + t / 2)),
                                 m_span.color);
            }
            if (m_span.strikethrough) {
                painter.fillRect(QRectF(QPointF(left, baseline - metrics.strikeOutPos() - t / 2),
                                        QPointF(right, baseline - metrics.strikeOutPos() + t / 2)),
                                 m_span.color);
            }
        }
    }
    painter.restore();
}

} // namespace zuno::editor
