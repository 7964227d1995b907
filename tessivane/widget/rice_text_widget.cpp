/*
 * Lays out a sentence made of plain and link parts, giving each part its own character format. It
 * wraps the sentence to the widget's width and cuts it with an ellipsis when it needs more than
 * `m_maxLines` lines. `buildParts` splits the text once, in the constructor. `layoutFor` builds a
 * layout for a given width, and `currentLayout` caches one for the present width until a resize or
 * `setMaxLines` resets `m_layoutWidth`. Painting, the line count, the elided test and hit-testing
 * all read that cached layout. `linkAt` maps a point to a character index and then to the part
 * holding it; this drives the cursor and the press-then-release handling of taps.
 */
#include "widget/rice_text_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace tessivane {

namespace {

const QChar kEllipsis(0x2026);

QTextCharFormat formatOf(const TextStyle &style, const QFont &base)
{
    QTextCharFormat format;
    format.setFont(style.font(base));
    // With no colour in the style, the layout's default foreground is used.
    if (style.color) {
        format.setForeground(*style.color);
    }
    return format;
}

/// Lays `text` out in lines of `width`; gives the number of lines.
int layOut(QTextLayout &layout, int width)
{
    layout.beginLayout();
    qreal y = 0;
    int count = 0;
    // `createLine` returns an invalid line once all the text is placed, which ends the loop. Each
    // line takes the full width and is stacked directly under the one before.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();
    return count;
}

} // namespace

RiceTextWidget::RiceTextWidget(Qt::Alignment textAlign,
                               const QString &text,
                               const TextStyle &style,
                               const TextStyle &linkStyle,
                               ContentLinks links,
                               QWidget *parent)
    : QWidget(parent)
    , m_align(textAlign)
    , m_text(text)
    , m_style(style)
    , m_linkStyle(linkStyle)
    , m_parts(buildParts(text, links))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TranslucentBackground);
}

RiceTextWidget::~RiceTextWidget() = default;

RiceTextParts RiceTextWidget::buildParts(const QString &text, const ContentLinks &links)
{
    RiceTextParts parts;
    QString rest = text;
    for (const auto &link : links) {
        // An empty link text is skipped, so it cannot match at position 0. For example, "Read the
        // terms and the policy" with the links "terms" and "policy" gives "Read the ", terms, "
        // and the ", policy, and a final "". A later link is searched for only after the previous
        // match.
        const qsizetype at = link->text.isEmpty() ? -1 : rest.indexOf(link->text);
        if (at < 0) {
            continue;
        }
        parts.append(std::make_shared<ContentCommon>(rest.left(at)));
        parts.append(link);
        rest = rest.mid(at + link->text.size());
    }
    // A trailing plain part is always added, even when it is empty.
    parts.append(std::make_shared<ContentCommon>(rest));
    return parts;
}

std::unique_ptr<QTextLayout> RiceTextWidget::layoutFor(int width) const
{
    const QFont base = m_style.font(font());
    QList<QTextLayout::FormatRange> formats;
    QString full;
    for (const auto &part : m_parts) {
        const bool isLink = dynamic_cast<const ContentLink *>(part.get()) != nullptr;
        // The ranges follow one another without gaps, in part order, over the concatenated text.
        formats.append({int(full.size()), int(part->text.size()),
                        formatOf(isLink ? m_linkStyle : m_style, base)});
        full += part->text;
    }
    // Only the horizontal flags go to the layout; `textTop` handles vertical placement.
    QTextOption option(m_align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    auto make = [&](const QString &shown, bool truncated) {
        auto layout = std::make_unique<QTextLayout>(shown, base);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> cut;
        for (QTextLayout::FormatRange range : formats) {
            // The ranges are in ascending order, so the first one past the shown text ends the
            // copy.
            if (range.start >= shown.size()) {
                break;
            }
            range.length = std::min(range.length, int(shown.size()) - range.start);
            cut.append(range);
        }
        if (truncated && !cut.isEmpty()) {
            cut.last().length += 1; // the ellipsis takes the look of the text it ends
        }
        layout->setFormats(cut);
        return layout;
    };

    auto layout = make(full, false);
    if (layOut(*layout, width) <= m_maxLines) {
        return layout;
    }
    // Too long: keep the longest beginning that fits the lines with an ellipsis.
    int low = 0;
    int high = int(full.size());
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        auto trial = make(full.left(mid) + kEllipsis, true);
        if (layOut(*trial, width) <= m_maxLines) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // The trial layouts are discarded, so the result is rebuilt. If not even one character fits,
    // the lone ellipsis is shown.
    layout = make(full.left(low) + kEllipsis, true);
    layOut(*layout, width);
    return layout;
}

void RiceTextWidget::setMaxLines(int lines)
{
    // For example, 0 becomes 1 and 5 becomes 2. Resetting the width forces the next read to
    // rebuild the layout.
    m_maxLines = std::clamp(lines, 1, 2);
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

int RiceTextWidget::lineCount() const
{
    return currentLayout().lineCount();
}

bool RiceTextWidget::isElided() const
{
    // A cut layout's text ends with the ellipsis, so it differs from the original text.
    return currentLayout().text() != m_text;
}

int RiceTextWidget::heightForWidth(int width) const
{
    // Builds a fresh layout rather than using the cache, because the layout may ask about any
    // width.
    const auto layout = layoutFor(std::max(1, width));
    return int(std::ceil(layout->boundingRect().height()));
}

QSize RiceTextWidget::sizeHint() const
{
    // A very wide layout breaks lines only where the text itself needs it, so the widest line
    // gives the natural width; the extra 1 is rounding slack.
    const auto layout = layoutFor(QWIDGETSIZE_MAX / 2);
    const QRectF bounds = layout->boundingRect();
    qreal natural = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        natural = std::max(natural, layout->lineAt(i).naturalTextWidth());
    }
    return {int(std::ceil(natural)) + 1, int(std::ceil(bounds.height()))};
}

QSize RiceTextWidget::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts shrink the widget; the height then comes from wrapping at
    // its current width.
    return {0, heightForWidth(std::max(1, width()))};
}

void RiceTextWidget::resizeEvent(QResizeEvent *event)
{
    m_layoutWidth = -1;
    QWidget::resizeEvent(event);
}

const QTextLayout &RiceTextWidget::currentLayout() const
{
    // The cache is keyed on `width()`, while the layout uses at least 1 pixel.
    if (!m_layout || m_layoutWidth != width()) {
        m_layout = layoutFor(std::max(1, width()));
        m_layoutWidth = width();
    }
    return *m_layout;
}

qreal RiceTextWidget::textTop() const
{
    const qreal textHeight = currentLayout().boundingRect().height();
    if (m_align & Qt::AlignVCenter) {
        return (height() - textHeight) / 2;
    }
    if (m_align & Qt::AlignBottom) {
        return height() - textHeight;
    }
    return 0;
}

void RiceTextWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    currentLayout().draw(&painter, QPointF(0, textTop()));
}

const ContentLink *RiceTextWidget::linkAt(const QPointF &point) const
{
    const QTextLayout &layout = currentLayout();
    // Moves the point into layout coordinates, undoing the vertical offset used in painting.
    const QPointF local = point - QPointF(0, textTop());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // `naturalTextRect` covers only the drawn text, so the blank part of a short line finds no
        // link.
        const QRectF box = line.naturalTextRect();
        if (!box.contains(local)) {
            continue;
        }
        // `CursorOnCharacter` gives the character under `x` rather than the nearest gap between
        // characters.
        const int index = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        int start = 0;
        for (const auto &part : m_parts) {
            const int end = start + int(part->text.size());
            if (index >= start && index < end) {
                // A plain part casts to nullptr, so a hit on plain text reports no link.
                return dynamic_cast<const ContentLink *>(part.get());
            }
            start = end;
        }
    }
    return nullptr;
}

void RiceTextWidget::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkAt(event->position()) != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void RiceTextWidget::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a link is kept; anything else goes on to the base class.
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position()) : nullptr;
    if (m_pressed == nullptr) {
        QWidget::mousePressEvent(event);
    }
}

void RiceTextWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const ContentLink *pressed = std::exchange(m_pressed, nullptr);
    // A tap needs the same link under both the press and the release, and the link must have an
    // action.
    if (pressed != nullptr && event->button() == Qt::LeftButton
        && linkAt(event->position()) == pressed && pressed->action) {
        // The action is copied before the call, so it survives if running it destroys this widget
        // and its parts.
        const std::function<void()> action = pressed->action;
        action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace tessivane
