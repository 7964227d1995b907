/*
 * Shows the library's classes as cards that are placed by hand on a content widget inside a scroll
 * area, without a layout manager. The constructor makes one ClassCard per class, in list order,
 * and connects its tap to the callback; layoutCards then places them row by row and runs again on
 * each resize. The number of columns comes from the window's width, while the cell width comes
 * from the viewport's width, so the cards stretch to fill a row. RemarkLabel and ClassCard are
 * local helpers for a card's text and its hover shadow.
 */
#include "feature/share/share_template_class_list_widget.h"

#include "common/text_style_builder.h"
#include "util/file_assets.h"
#include "widget/elided_text.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QFile>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

/// A remark on two lines at most; a longer one ends in an ellipsis (whole in the tool tip).
class RemarkLabel final : public QLabel
{
public:
    RemarkLabel(QString text, QWidget *parent)
        : QLabel(parent)
        , m_full(std::move(text))
    {
        // Plain text, so markup characters in a remark show as typed.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setToolTip(m_full);
        setText(m_full);
    }

protected:
    // The text to show is worked out again from m_full on every resize, so a wider label can show
    // more of it again.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QFontMetrics metrics(font());
        const int width = std::max(10, contentsRect().width());
        // The line count is the wrapped text's height divided by the line spacing, e.g. 51 pixels
        // at 17 per line gives 3. The tall box keeps the measurement from being cut off.
        const auto lines = [&](const QString &text) {
            return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height()
                   / std::max(1, metrics.lineSpacing());
        };
        QString shown = m_full;
        if (lines(shown) > 2) {
            // Drops one character at a time and measures again until the text plus the ellipsis
            // fits in two lines; trimmed removes a space left before the ellipsis.
            while (!shown.isEmpty() && lines(shown + QStringLiteral("…")) > 2) {
                shown.chop(1);
            }
            shown = shown.trimmed() + QStringLiteral("…");
        }
        // Setting only when the text differs avoids a needless relayout after each resize.
        if (text() != shown) {
            setText(shown);
        }
    }

private:
    QString m_full;
};

/// One class: the picture on a tile, the name, the remark. Raised with a shadow under the
/// pointer.
class ClassCard final : public QFrame
{
public:
    ClassCard(const TemplateClassData &data, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("classCard"));
        setAttribute(Qt::WA_StyledBackground, true);
        setAttribute(Qt::WA_Hover, true);
        // The selector names the card's own object name, so its children do not get the border.
        setStyleSheet(QStringLiteral("#classCard { background: #FFFFFF; border: 1px solid #E8EBF0; "
                                     "border-radius: 8px; }"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 12);
        column->setSpacing(0);
        auto *tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("classTile"));
        tile->setFixedSize(40, 40);
        tile->setStyleSheet(QStringLiteral("#classTile { background: %1; border-radius: 8px; }")
                                .arg(WidgetColors::primary().name()));
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(10, 10, 10, 10);
        // pictureOf falls back to the generic picture when no file for the logo is packaged.
        auto *icon = new SvgIcon(ShareTemplateClassListWidget::pictureOf(data.logo),
                                 QSize(20, 20),
                                 tile);
        icon->setObjectName(QStringLiteral("classIcon"));
        tileLayout->addWidget(icon);
        column->addWidget(tile);
        column->addSpacing(12);
        auto *name
            = new ElidedText(data.name,
                             TextStyleBuilder::instance().build(15,
                                                                {.color = WidgetColors::text(),
                                                                 .fontWeight = QFont::DemiBold}),
                             this);
        name->setObjectName(QStringLiteral("className"));
        column->addWidget(name);
        column->addSpacing(6);
        auto *remark = new RemarkLabel(data.remark, this);
        remark->setObjectName(QStringLiteral("classRemark"));
        TextStyleBuilder::instance().build(12, {.color = WidgetColors::hint()}).applyTo(remark);
        // Stretch 1 gives the remark whatever height the card has left.
        column->addWidget(remark, 1);
        // One shadow for the card's life, switched on and off: hover events also arrive while
        // Qt hides the card's children (the pointer is found over the card when the child under
        // it goes), and deleting an effect then would leave Qt walking a child that is gone.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 40));
        shadow->setEnabled(false);
        setGraphicsEffect(shadow);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            // Enter turns the shadow on and leave turns it off; other events pass through
            // unchanged.
            graphicsEffect()->setEnabled(event->type() == QEvent::HoverEnter);
        }
        return QFrame::event(event);
    }
};

} // namespace

ShareTemplateClassListWidget::ShareTemplateClassListWidget(
    QList<TemplateClassData> classes,
    std::function<void(const TemplateClassData &)> onTap,
    QWidget *parent)
    : QScrollArea(parent)
    , m_classes(std::move(classes))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("classGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, because layoutCards sets the content's size itself.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    for (const TemplateClassData &data : std::as_const(m_classes)) {
        auto *card = new ClassCard(data, m_content);
        // The class is captured by value for each card; an empty callback is skipped.
        tessivane::onTap(card, [this, data] {
            if (m_onTap) {
                m_onTap(data);
            }
        });
        m_cards.append(card);
    }
    setWidget(m_content);
    layoutCards();
}

int ShareTemplateClassListWidget::columnsFor(int windowWidth)
{
    // A 1000-pixel window gives 1000 / 180 = 5 columns; anything under 180 still gives 1.
    return std::max(1, windowWidth / kStep);
}

QString ShareTemplateClassListWidget::pictureOf(const QString &logo)
{
    const QString name = logo + QStringLiteral(".svg");
    // An empty logo, one with a slash or backslash, or one with no packaged file gets the generic
    // picture.
    if (logo.isEmpty() || logo.contains(QLatin1Char('/')) || logo.contains(QLatin1Char('\\'))
        || !QFile::exists(FileAssets::resource(name))) {
        return QStringLiteral("class_generic.svg");
    }
    return name;
}

void ShareTemplateClassListWidget::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutCards();
}

void ShareTemplateClassListWidget::layoutCards()
{
    // Traced with a 1000-pixel window and a 900-pixel viewport: 5 columns, a cell width of (900 -
    // 15 × 4) / 5 = 168, and a cell height of 168 × 140 / 150 = 156 after integer division.
    m_columns = columnsFor(window() ? window()->width() : width());
    const int available = std::max(1, viewport()->width());
    const int cellWidth = std::max(60, (available - kSpacing * (m_columns - 1)) / m_columns);
    const int cellHeight = cellWidth * 140 / 150;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        m_cards.at(i)->setGeometry(column * (cellWidth + kSpacing),
                                   row * (cellHeight + kSpacing),
                                   cellWidth,
                                   cellHeight);
    }
    // Rows are rounded up, e.g. 7 cards in 5 columns make 2 rows and a content height of 2 × (156
    // + 15) - 15 = 327. With no cards the height is clamped to 0.
    const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
    m_content->resize(available, std::max(0, rows * (cellHeight + kSpacing) - kSpacing));
}

} // namespace tessivane
