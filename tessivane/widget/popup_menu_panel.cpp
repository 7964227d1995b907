/*
 * Builds a white pop-up of fixed-height rows, one per caption, placed inside a scroll area when
 * there are more rows than may show, and paints a layered shadow around it. Each row is a
 * PopupMenuRow that reads the panel's private callbacks as a friend. It asks `m_look` for its
 * colours on every paint, and reports pointer entry and exit to `m_onHover` and a left-button
 * release inside it to `m_onTap`. `m_rows` holds the rows in caption order, so an index passed to
 * a callback equals the row's position there. `refresh` repaints every row after the chooser's
 * state changes.
 */
#include "widget/popup_menu_panel.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane {

/// One row of a pop-up: its caption centred, colours from the panel.
class PopupMenuRow final : public QWidget
{
public:
    // The row starts as a child of the panel; the panel's constructor then moves it into the
    // scrolling host when there is one. `index` is the value every callback receives.
    PopupMenuRow(PopupMenuPanel *panel, int index, QString caption)
        : QWidget(panel)
        , m_panel(panel)
        , m_index(index)
        , m_caption(std::move(caption))
    {
        setObjectName(QStringLiteral("row%1").arg(index));
        setFixedHeight(PopupMenuPanel::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        // WA_Hover makes Qt repaint the row when the pointer enters or leaves it, so a look that
        // depends on hover is redrawn.
        setAttribute(Qt::WA_Hover);
        setFont(TextStyleBuilder::instance().build(PopupMenuPanel::kFontSize).font(font()));
        setAccessibleName(m_caption);
    }

    const QString &caption() const { return m_caption; }

protected:
    void enterEvent(QEnterEvent *) override
    {
        if (m_panel->m_onHover) {
            m_panel->m_onHover(m_index);
        }
    }
    // Leaving any row reports -1, whichever row it was.
    void leaveEvent(QEvent *) override
    {
        if (m_panel->m_onHover) {
            m_panel->m_onHover(-1);
        }
    }
    // Accepting the press keeps it from going on to the parent, so the matching release comes back
    // to this row.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_panel->m_onTap) {
            // The callback is copied before the call, so it survives if running it replaces or
            // destroys the panel's `m_onTap`.
            const std::function<void(int)> onTap = m_panel->m_onTap;
            onTap(m_index);
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Without a look callback, every row draws grey text on white.
        const PopupMenuPanel::RowLook look = m_panel->m_look
                                                 ? m_panel->m_look(m_index)
                                                 : PopupMenuPanel::RowLook{Qt::white, WidgetColors::grey()};
        painter.fillRect(rect(), look.background);
        painter.setPen(look.caption);
        const QString shown = fontMetrics().elidedText(
            m_caption, Qt::ElideRight, width() - 2 * PopupMenuPanel::kCaptionPadding + 2);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    PopupMenuPanel *m_panel;
    int m_index;
    QString m_caption;
};

PopupMenuPanel::PopupMenuPanel(int width, QStringList captions, QWidget *parent, int maxVisibleRows)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int rows = int(captions.size());
    // Wide enough for the longest caption: the English sort orders need more than the design's
    // width, which fits the Chinese ones.
    const QFontMetrics metrics(TextStyleBuilder::instance().build(kFontSize).font(font()));
    // For example, a given width of 100 and a caption 130 pixels wide make the panel 150 wide: 130
    // + 2 × 10.
    for (const QString &caption : std::as_const(captions)) {
        width = std::max(width, metrics.horizontalAdvance(caption) + 2 * kCaptionPadding);
    }
    // Scrolling starts only when a positive limit is below the row count. For example, 8 rows with
    // a limit of 5 give a height of 30 × 5 + 10 + 12 = 172.
    const bool scrolls = maxVisibleRows > 0 && rows > maxVisibleRows;
    const int shown = scrolls ? maxVisibleRows : rows;
    setFixedSize(width + 2 * kShadow, kRowHeight * shown + 10 + 2 * kShadow);
    auto *outer = new QVBoxLayout(this);
    // The extra 5 at the top and bottom are the 10 pixels added to the height above.
    outer->setContentsMargins(kShadow, kShadow + 5, kShadow, kShadow + 5);
    outer->setSpacing(0);
    QWidget *host = this;
    QVBoxLayout *column = outer;
    if (scrolls) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("rows"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea#rows { background: transparent; }")
                                + DialogPanel::thinScrollBarStyle());
        // The host has no parent here; `setWidget` makes the scroll area its owner.
        host = new QWidget;
        host->setObjectName(QStringLiteral("rowsHost"));
        host->setStyleSheet(QStringLiteral("QWidget#rowsHost { background: white; }"));
        column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_scroll->setWidget(host);
        outer->addWidget(m_scroll);
    }
    for (int i = 0; i < rows; ++i) {
        auto *row = new PopupMenuRow(this, i, captions.at(i));
        // Moves the row from the panel to the host; without scrolling, the host is the panel
        // itself, so nothing changes.
        row->setParent(host);
        m_rows.append(row);
        column->addWidget(row);
    }
}

QWidget *PopupMenuPanel::row(int index) const
{
    // `value` gives nullptr for an index out of range.
    return m_rows.value(index);
}

void PopupMenuPanel::refresh()
{
    for (QWidget *row : std::as_const(m_rows)) {
        row->update();
    }
}

QRect PopupMenuPanel::shadowCompensated(const QRect &target, Qt::Alignment alignment)
{
    // For example, a target at (200, 100) becomes (194, 94) when right-aligned and (200, 94)
    // otherwise.
    return target.translated((alignment & Qt::AlignRight) ? -kShadow : 0, -kShadow);
}

OverlayOptions PopupMenuPanel::dropDownBelow(const QWidget *anchor)
{
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.maskColor = Qt::transparent;
    options.attachAlignment = Qt::AlignHCenter;
    options.attachTarget =
        shadowCompensated(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), Qt::AlignHCenter);
    return options;
}

void PopupMenuPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF panel = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // Six rings, largest first, at alpha 4 rising to 9 for the innermost. They overlap, so the
    // shadow darkens toward the panel, and each ring is shifted down 1 pixel, so it is heavier
    // below.
    for (int i = kShadow; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 4 + (kShadow - i)));
        painter.drawRoundedRect(panel.adjusted(-i, -i + 1, i, i + 1), 4 + i, 4 + i);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(panel, 4, 4);
}

} // namespace tessivane
