#include "widget/template_list_widget.h"

#include "common/text_style_builder.h"
#include "widget/network_image_loader.h"
#include "widget/widget_colors.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessivane {

namespace {
constexpr int kColumnWidth = 210;
constexpr double kCellRatio = 200.0 / 245.0; // width : height
constexpr int kInset = 5;                     // a card stands this far inside its cell
constexpr int kPadding = 8;                   // inside the card
} // namespace

/// One card: the preview picture scaled to fit a square, the name on one line and the size.
class TemplateCard final : public QWidget
{
public:
    TemplateCard(TemplateListWidget *grid, int index, const TemplateData &data, QWidget *parent)
        : QWidget(parent)
        , m_grid(grid)
        , m_index(index)
        , m_name(data.name)
        , m_size(data.width + QStringLiteral(" \u00D7 ") + data.height)
    {
        setObjectName(QStringLiteral("card%1").arg(index));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_name);
        if (!data.imageAddress.isEmpty()) {
            NetworkImageLoader::instance().load(QUrl(data.imageAddress), QSize(), this, [this](const QImage &image) {
                m_picture = image;
                update();
            });
        } else if (!data.localImagePath.isEmpty()) {
            m_picture = QImage(data.localImagePath);
        }
    }

    const QImage &picture() const { return m_picture; }

protected:
    void enterEvent(QEnterEvent *) override { m_grid->setHovered(m_index); }
    void leaveEvent(QEvent *) override { m_grid->setHovered(-1); }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_grid->pressed(m_index, *event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool hovered = m_grid->hoveredIndex() == m_index;
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(hovered ? WidgetColors::primary() : WidgetColors::border(), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 6, 6);

        const int side = width() - 2 * kPadding;
        const QRect preview(kPadding, kPadding, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFFF5F6F8u));
        painter.drawRoundedRect(preview, 4, 4);
        if (!m_picture.isNull()) {
            const QSize fitted = m_picture.size().scaled(preview.size() - QSize(8, 8), Qt::KeepAspectRatio);
            const QRect target(preview.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.drawImage(target, m_picture);
        }

        const TextStyleBuilder &styles = TextStyleBuilder::instance();
        QFont nameFont = styles.build(12, {.fontWeight = QFont::Medium}).font(font());
        painter.setFont(nameFont);
        painter.setPen(WidgetColors::text());
        const QFontMetrics nameMetrics(nameFont);
        const QRect nameRect(kPadding, preview.bottom() + 8, side, nameMetrics.height());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         nameMetrics.elidedText(m_name, Qt::ElideRight, side));
        QFont sizeFont = styles.build(11).font(font());
        painter.setFont(sizeFont);
        painter.setPen(WidgetColors::hint());
        const QFontMetrics sizeMetrics(sizeFont);
        const QRect sizeRect(kPadding, nameRect.bottom() + 4, side, sizeMetrics.height());
        painter.drawText(sizeRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         sizeMetrics.elidedText(m_size, Qt::ElideRight, side));
    }

private:
    TemplateListWidget *m_grid;
    int m_index;
    QString m_name;
    QString m_size;
    QImage m_picture;
};

TemplateListWidget::TemplateListWidget(QList<TemplateData> templates,
                                       TemplateTapCallback onTap,
                                       TemplateTapCallback onSecondaryTap,
                                       QWidget *parent)
    : QScrollArea(parent)
    , m_templates(std::move(templates))
    , m_onTap(std::move(onTap))
    , m_onSecondaryTap(std::move(onSecondaryTap))
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    rebuildCards();
}

TemplateListWidget::~TemplateListWidget() = default;

void TemplateListWidget::setTemplates(QList<TemplateData> templates)
{
    m_templates = std::move(templates);
    m_hovered = -1;
    rebuildCards();
}

int TemplateListWidget::columnsFor(int windowWidth)
{
    return std::max(1, windowWidth / kColumnWidth);
}

int TemplateListWidget::columnCount() const
{
    return columnsFor(window()->width());
}

QWidget *TemplateListWidget::card(int index) const
{
    return m_cards.value(index);
}

void TemplateListWidget::rebuildCards()
{
    qDeleteAll(m_cards);
    m_cards.clear();
    for (int i = 0; i < m_templates.size(); ++i) {
        auto *card = new TemplateCard(this, i, m_templates.at(i), m_content);
        card->show();
        m_cards.append(card);
    }
    layoutCards();
}

void TemplateListWidget::layoutCards()
{
    // The columns follow the window, which may change without this grid changing.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow != nullptr) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = window();
        if (m_watchedWindow != this) {
            m_watchedWindow->installEventFilter(this);
        }
    }
    const int columns = columnCount();
    const int available = viewport()->width();
    const double cellWidth = (available - kSpacing * (columns - 1)) / double(columns);
    const double cellHeight = cellWidth / kCellRatio;
    const int rows = (int(m_cards.size()) + columns - 1) / columns;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const QRect cell(int(column * (cellWidth + kSpacing)), int(row * (cellHeight + kSpacing)),
                         int(cellWidth), int(cellHeight));
        m_cards.at(i)->setGeometry(i == m_hovered ? cell : cell.adjusted(kInset, kInset, -kInset, -kInset));
    }
    m_content->resize(available, std::max(0, int(rows * cellHeight + (rows - 1) * kSpacing)));
}

void TemplateListWidget::setHovered(int index)
{
    if (index == m_hovered) {
        return;
    }
    m_hovered = index;
    layoutCards();
    for (QWidget *card : std::as_const(m_cards)) {
        card->update();
    }
}

void TemplateListWidget::pressed(int index, const QMouseEvent &event)
{
    const TemplateTapDetails details{event.globalPosition(), event.position()};
    QWidget *item = m_cards.value(index);
    if (event.button() == Qt::LeftButton && m_onTap) {
        m_onTap(index, details, item);
    } else if (event.button() == Qt::RightButton && m_onSecondaryTap) {
        m_onSecondaryTap(index, details, item);
    }
}

bool TemplateListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        layoutCards();
    }
    return QScrollArea::eventFilter(watched, event);
}

void TemplateListWidget::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutCards();
}

bool TemplateListWidget::viewportEvent(QEvent *event)
{
    // The scroll bar coming or going changes the width the cards share.
    if (event->type() == QEvent::Resize) {
        layoutCards();
    }
    return QScrollArea::viewportEvent(event);
}

} // namespace tessivane
