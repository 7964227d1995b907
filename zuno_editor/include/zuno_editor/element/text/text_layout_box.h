#pragma once

#include "zuno_editor/public/element_enums.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <limits>
#include <memory>

class QPainter;
class QTextLayout;

namespace zuno::editor {

/// A piece of text with its character style: what a layout is given to lay out.
struct TextSpan
{
    QString text;
    QFont font;
    QColor color = Qt::black;
    bool underline = false;
    bool strikethrough = false;
    /// Thickness of the decoration lines; 0 draws the font's own.
    double decorationThickness = 0;
};

/// One paragraph laid out left to right: wraps at a maximum width, aligns its lines within its
/// width, and paints into any painter. Explicit line breaks ("\n") break lines. Lengths are
/// canvas pixels whatever device the text is painted on.
class TextLayoutBox
{
public:
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    TextLayoutBox();
    ~TextLayoutBox();
    TextLayoutBox(const TextLayoutBox &) = delete;
    TextLayoutBox &operator=(const TextLayoutBox &) = delete;

    void setSpan(const TextSpan &span);
    const TextSpan &span() const { return m_span; }
    /// Left for `left`, `tile` and `stretch`; centre; right.
    void setAlignment(TextAlignType alignType) { m_alignType = alignType; }
    /// Whether lines wrap at the maximum width (explicit breaks always break). A line that was
    /// already split to fit is laid out without wrapping, so an italic overhang cannot push its
    /// last character onto a line of its own.
    void setWrap(bool wrap);

    /// Lays the text out: lines wrap at `maxWidth`; the width is the longest line, clamped to
    /// [minWidth, maxWidth].
    void layout(double minWidth = 0, double maxWidth = unbounded);

    double width() const { return m_width; }
    double height() const { return m_height; }
    QSizeF size() const { return {m_width, m_height}; }
    int lineCount() const;
    /// The text position nearest to a point of the laid-out paragraph.
    int positionForOffset(const QPointF &point) const;

    /// Paints the paragraph with its top-left at `offset`.
    void paint(QPainter &painter, const QPointF &offset) const;

private:
    TextSpan m_span;
    TextAlignType m_alignType = TextAlignType::Left;
    std::unique_ptr<QTextLayout> m_layout;
    double m_width = 0;
    double m_height = 0;
};

/// Fonts for element text. A family that is not installed (the default family among them) is
/// substituted by an installed CJK family, so Chinese text always shows as glyphs.
namespace TextFonts {

/// The family to ask for: `family`, or the default family when it is empty; a substitution is
/// registered the first time a family is seen that is not installed.
QString resolveFamily(const QString &family);
/// Makes the label family `family` draw with `installed`, a family the font database holds
/// (a font file registered at run time comes in under the name written inside it, which need
/// not be the name labels use); the CJK families stay behind it for characters it lacks.
void useInstalledFamily(const QString &family, const QString &installed);
/// A font of `sizePx` canvas pixels.
QFont font(const QString &family, double sizePx, bool bold = false, bool italic = false,
           double letterSpacing = 0);

} // namespace TextFonts

} // namespace zuno::editor
