/*
 * Draws a grid of template cards as a custom `QAbstractItemView` over a private list model.
 * `layout()` turns the window's width into columns and the viewport's width into cell sizes, and
 * `cellRect`, `indexAt`, `visibleRange` and the scroll range are all derived from it and the
 * scroll bar value. A paint fills the damaged region with the backdrop and then copies each
 * visible card from a kept pixmap that the delegate draws, keyed on everything the card shows.
 * Previews load through `NetworkImageLoader` for the visible rows only, batched by a single-shot
 * timer, and are stored in the model by row.
 */
#include "widget/template_list_widget.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/widget_colors.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {
// Decides only the column count from the window's width; cells are then stretched to share the
// viewport's width. E.g. a 1000-pixel window gives 1000 / 210 = 4 columns.
constexpr int kColumnWidth = 210;
// Cell height is width / ratio: a 200-wide cell is 245 high.
constexpr double kCellRatio = 200.0 / 245.0; // width : height
constexpr int kInset = 5;                    // a card stands this far inside its cell
constexpr int kPadding = 8;                  // inside the card
constexpr int kPictureMargin = 4;            // between the preview square and its picture
constexpr int kResizeSettleMs = 80;          // previews wait this long while the window resizes

/// The size as the card shows it; a template whose inch size is not a number shows its stored
/// texts rather than nothing.
QString sizeText(const TemplateData &data)
{
    // Only `std::exception` is caught; anything else thrown passes on.
    try {
        return data.getTemplateSize();
    } catch (const std::exception &) {
        return data.width + QStringLiteral(" \u00D7 ") + data.height;
    }
}

/// One card: the preview picture scaled to fit a square (a plain square while there is none),
/// the name on one line and the size.
class TemplateCardDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in card coordinates after translating to the option's top-left, which lets
    // `cardPicture` paint a card at the origin of its own pixmap.
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(option.rect.topLeft());
        const int width = option.rect.width();
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        // The half-pixel inset puts the 1-pixel border on whole pixels instead of spreading it
        // across two.
        const QRectF card
            = QRectF(QRect(QPoint(0, 0), option.rect.size())).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(hovered ? WidgetColors::primary() : WidgetColors::border(), 1));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(card, 6, 6);

        // The square's side depends only on the width: a 200-wide card has a 184 square at (8, 8),
        // whose bottom row is 191, leaving the rest of the height for the two text lines.
        const int side = width - 2 * kPadding;
        const QRect preview(kPadding, kPadding, side, side);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xFFF5F6F8u));
        painter->drawRoundedRect(preview, 4, 4);
        const QImage picture = index.data(TemplateListWidget::PreviewRole).value<QImage>();
        // A null image leaves only the grey square, the same for a row still loading, one that
        // failed and one with no picture to load.
        if (!picture.isNull()) {
            // The picture is scaled inside the square less 4 on each side, keeping its aspect
            // ratio, and centred: a 400×200 image in a 184 square becomes 176×88.
            const QSize fitted = picture.size().scaled(preview.size()
                                                           - QSize(2 * kPictureMargin,
                                                                   2 * kPictureMargin),
                                                       Qt::KeepAspectRatio);
            const QRect target(preview.center() - QPoint(fitted.width() / 2, fitted.height() / 2),
                               fitted);
            painter->drawImage(target, picture);
        }

        const TextStyleBuilder &styles = TextStyleBuilder::instance();
        // Fonts are built from `option.font`, which is part of the kept card's look, so a font
        // change redraws every kept picture.
        const QFont nameFont = styles.build(12, {.fontWeight = QFont::Medium}).font(option.font);
        painter->setFont(nameFont);
        painter->setPen(WidgetColors::text());
        const QFontMetrics nameMetrics(nameFont);
        // Starts 8 below the square's last row, i.e. 7 empty rows; the size line follows 4 below
        // the name in the same way.
        const QRect nameRect(kPadding, preview.bottom() + 8, side, nameMetrics.height());
        painter->drawText(nameRect,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                 Qt::ElideRight,
                                                 side));
        const QFont sizeFont = styles.build(11).font(option.font);
        painter->setFont(sizeFont);
        painter->setPen(WidgetColors::hint());
        const QFontMetrics sizeMetrics(sizeFont);
        const QRect sizeRect(kPadding, nameRect.bottom() + 4, side, sizeMetrics.height());
        painter->drawText(sizeRect,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          sizeMetrics
                              .elidedText(index.data(TemplateListWidget::SizeTextRole).toString(),
                                          Qt::ElideRight,
                                          side));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, 245);
    }
};

} // namespace

/// The templates of the grid and the previews loaded for the cards near the view, with the
/// device-pixel size each was decoded for.
class TemplateListModel final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // Previews are keyed by row, and after a reset the rows mean other templates, so all of them
    // are dropped.
    void setTemplates(QList<TemplateData> templates)
    {
        beginResetModel();
        m_templates = std::move(templates);
        m_previews.clear();
        endResetModel();
    }
    const QList<TemplateData> &templates() const { return m_templates; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the invalid root index has rows.
        return parent.isValid() ? 0 : int(m_templates.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // An index past the end gives an empty value rather than reaching `at()`.
        if (!index.isValid() || index.row() >= m_templates.size()) {
            return {};
        }
        const TemplateData &data = m_templates.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return data.name;
        case TemplateListWidget::SizeTextRole:
            return sizeText(data);
        case TemplateListWidget::PreviewRole:
            // A row without a preview gets a default `Preview`, whose null image the delegate
            // treats as no picture.
            return m_previews.value(index.row()).image;
        default:
            return {};
        }
    }

    // Replaces any older preview of the row and records the device-pixel size it was requested at;
    // `dataChanged` names only the preview role.
    void setPreview(int row, const QImage &image, QSize pixels)
    {
        m_previews.insert(row, {image, pixels});
        Q_EMIT dataChanged(index(row), index(row), {TemplateListWidget::PreviewRole});
    }
    // True only for a preview decoded at exactly `pixels`, so any change in card size makes every
    // row in view load again.
    bool hasPreview(int row, QSize pixels) const
    {
        const auto it = m_previews.constFind(row);
        return it != m_previews.constEnd() && it->pixels == pixels;
    }
    /// Lets go of the pictures of cards outside [first, last].
    void keepPreviewsWithin(int first, int last)
    {
        m_previews.removeIf(
            [first, last](const auto &entry) { return entry.key() < first || entry.key() > last; });
    }

private:
    struct Preview
    {
        QImage image;
        QSize pixels;
    };
    QList<TemplateData> m_templates;
    QHash<int, Preview> m_previews;
};

// The templates go into the model before `setModel`, so the view sees them from the start; the
// first refresh runs from the timer once the event loop gets to it.
TemplateListWidget::TemplateListWidget(QList<TemplateData> templates,
                                       TemplateTapCallback onTap,
                                       TemplateTapCallback onSecondaryTap,
                                       QWidget *parent)
    : QAbstractItemView(parent)
    , m_model(new TemplateListModel(this))
    , m_onTap(std::move(onTap))
    , m_onSecondaryTap(std::move(onSecondaryTap))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The thin bar of the other panels, not the platform's bar with arrows beside the cards.
    verticalScrollBar()->setStyleSheet(DialogPanel::thinScrollBarStyle());
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Tracking delivers move events with no button down, which is what drives the hover.
    setMouseTracking(true);
    // The viewport paints what shows behind the cards itself (`paintBackdrop`): a viewport
    // that paints all of itself lets a scroll move the pixels already drawn and paint only the
    // strip it uncovers.
    viewport()->setAutoFillBackground(false);
    // Together with painting the backdrop in `paintEvent`, this promises that every paint covers
    // its whole region.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setItemDelegate(new TemplateCardDelegate(this));
    m_model->setTemplates(std::move(templates));
    setModel(m_model);
    // One shot per start, so any number of schedules before it fires gives one refresh.
    m_previewTimer.setSingleShot(true);
    connect(&m_previewTimer, &QTimer::timeout, this, &TemplateListWidget::refreshPreviews);
    schedulePreviews();
}

TemplateListWidget::~TemplateListWidget()
{
    // Every ticket still waiting is cancelled while the members its callback writes to still
    // exist.
    cancelPreviews();
}

void TemplateListWidget::setTemplates(QList<TemplateData> templates)
{
    // Tickets, failures, kept pictures and the hover are all keyed by row, so they go before the
    // rows take new meanings; otherwise a late callback or a kept picture would land on another
    // template.
    cancelPreviews();
    m_failed.clear();
    m_cardPictures.clear();
    m_hovered = -1;
    m_model->setTemplates(std::move(templates));
    // Recomputes the scroll range for the new row count; the scroll bar clamps its value into the
    // range, which is how the position stays where it can.
    updateGeometries();
    viewport()->update();
    schedulePreviews();
}

const QList<TemplateData> &TemplateListWidget::templates() const
{
    return m_model->templates();
}

int TemplateListWidget::columnsFor(int windowWidth)
{
    // Floors and keeps at least one: 419 gives 1, 420 gives 2, and 100 gives 1.
    return std::max(1, windowWidth / kColumnWidth);
}

int TemplateListWidget::columnCount() const
{
    // Uses the top-level window's width, not this view's, so views in one window get the same
    // column count.
    return columnsFor(window()->width());
}

TemplateListWidget::Layout TemplateListWidget::layout() const
{
    Layout l;
    l.columns = columnCount();
    const int available = viewport()->width();
    // Cells share the viewport's width less the gaps: 4 columns in an 850-wide viewport give (850
    // − 15) / 4 = 208.75 wide and 208.75 / (200/245) ≈ 255.7 high.
    l.cellWidth = (available - kSpacing * (l.columns - 1)) / double(l.columns);
    l.cellHeight = l.cellWidth / kCellRatio;
    const int count = int(m_model->templates().size());
    l.rows = (count + l.columns - 1) / l.columns;
    // With no rows the gap term is −5, so `max` makes the height 0.
    l.contentHeight = std::max(0, int(l.rows * l.cellHeight + (l.rows - 1) * kSpacing));
    return l;
}

QRect TemplateListWidget::cellRect(int index, const Layout &l) const
{
    const int row = index / l.columns;
    const int column = index % l.columns;
    // Each cell's position and size are truncated separately, so gaps between neighbours can
    // differ by a pixel; y subtracts the scroll value to give viewport coordinates.
    return QRect(int(column * (l.cellWidth + kSpacing)),
                 int(row * (l.cellHeight + kSpacing)) - verticalOffset(),
                 int(l.cellWidth),
                 int(l.cellHeight));
}

QRect TemplateListWidget::cardRect(int index) const
{
    if (index < 0 || index >= m_model->templates().size()) {
        return {};
    }
    const QRect cell = cellRect(index, layout());
    // A 208×255 cell gives a 198×245 card when not hovered.
    return index == m_hovered ? cell : cell.adjusted(kInset, kInset, -kInset, -kInset);
}

std::pair<int, int> TemplateListWidget::visibleRange() const
{
    const Layout l = layout();
    const int count = int(m_model->templates().size());
    // An empty list or a viewport with no width gives {0, −1}, which makes every first-to-last
    // loop run zero times.
    if (count == 0 || l.cellHeight <= 0) {
        return {0, -1};
    }
    const double rowStride = l.cellHeight + kSpacing;
    const int top = verticalOffset();
    // Clamping keeps the rows inside 0..rows − 1 whatever the scroll value or viewport height, and
    // the last index is capped for a short final row: 10 templates in 4 columns, last row 2, give
    // 11, capped to 9.
    const int firstRow = std::clamp(int(top / rowStride), 0, l.rows - 1);
    const int lastRow = std::clamp(int((top + viewport()->height() - 1) / rowStride), 0, l.rows - 1);
    return {firstRow * l.columns, std::min(count - 1, (lastRow + 1) * l.columns - 1)};
}

QRect TemplateListWidget::visualRect(const QModelIndex &index) const
{
    return index.isValid() ? cardRect(index.row()) : QRect();
}

QModelIndex TemplateListWidget::indexAt(const QPoint &point) const
{
    const Layout l = layout();
    if (l.cellWidth <= 0 || l.cellHeight <= 0) {
        return {};
    }
    // The gap after each cell counts with that cell; the final `cardRect` test rejects points in
    // gaps and inset margins.
    const int column = int(point.x() / (l.cellWidth + kSpacing));
    const int row = int((point.y() + verticalOffset()) / (l.cellHeight + kSpacing));
    // Division truncates toward zero, so points just left of or above the origin map to column or
    // row 0; these sign checks reject them.
    if (point.x() < 0 || point.y() + verticalOffset() < 0 || column >= l.columns) {
        return {};
    }
    const int index = row * l.columns + column;
    if (index >= m_model->templates().size() || !cardRect(index).contains(point)) {
        return {};
    }
    return m_model->index(index);
}

void TemplateListWidget::scrollTo(const QModelIndex &index, ScrollHint)
{
    const QRect rect = visualRect(index);
    // A null rect means an invalid or out-of-range index; a card fully in view needs no scroll.
    if (rect.isNull() || viewport()->rect().contains(rect)) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // Scrolls just far enough: up to put the card's top at row 0, or down to put its bottom on the
    // viewport's last row.
    if (rect.top() < 0) {
        bar->setValue(bar->value() + rect.top());
    } else {
        bar->setValue(bar->value() + rect.bottom() - viewport()->height() + 1);
    }
}

QModelIndex TemplateListWidget::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // Cards take no keyboard focus; presses do all the work.
    return currentIndex();
}

int TemplateListWidget::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void TemplateListWidget::updateGeometries()
{
    // Runs on every geometry update, so the filter moves with the view when it ends up in another
    // window.
    watchWindow();
    const Layout l = layout();
    QScrollBar *bar = verticalScrollBar();
    // One page is one viewport height.
    bar->setPageStep(viewport()->height());
    // One wheel notch (three steps) moves about three quarters of a row.
    bar->setSingleStep(std::max(20, int((l.cellHeight + kSpacing) / 4)));
    // Content shorter than the viewport gives the range 0..0, so there is nothing to scroll.
    bar->setRange(0, std::max(0, l.contentHeight - viewport()->height()));
    QAbstractItemView::updateGeometries();
}

void TemplateListWidget::watchWindow()
{
    // The columns follow the window, which may change without this grid changing.
    if (window() == m_watchedWindow) {
        return;
    }
    if (m_watchedWindow != nullptr) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = window();
    // A view that is its own window is not filtered; its own resizes reach it as viewport resizes.
    if (m_watchedWindow != this) {
        m_watchedWindow->installEventFilter(this);
    }
}

void TemplateListWidget::scrollContentsBy(int dx, int dy)
{
    // Moves the pixels in view and repaints only the strip uncovered (the scroll area's own
    // handler would repaint the whole view).
    viewport()->scroll(dx, dy);
    // The content moved under a pointer that did not, so the hovered card is found again from the
    // cursor's position, but only while something is hovered and the pointer is over the viewport.
    if (m_hovered >= 0 && viewport()->underMouse()) {
        setHovered(indexAt(viewport()->mapFromGlobal(QCursor::pos())).row());
    }
    // A zero delay asks for a refresh soon but keeps any longer pending wait, such as the one
    // after a resize.
    schedulePreviews();
}

void TemplateListWidget::paintBackdrop(QPainter &painter, const QRegion &region) const
{
    // The widgets behind, from the viewport out to the first that covers all of its area, as
    // Qt draws their backgrounds: the window's colour, a filled background, a style sheet's.
    QList<QWidget *> behind;
    // Collects the parents outermost first and stops at the window, or at the first widget that
    // fills itself with an opaque brush, since nothing further out can show through.
    for (QWidget *widget = viewport()->parentWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        behind.prepend(widget);
        const QBrush fill = widget->palette().brush(widget->backgroundRole());
        if (widget->isWindow() || (widget->autoFillBackground() && fill.isOpaque())) {
            break;
        }
    }
    painter.save();
    painter.setClipRegion(region);
    for (QWidget *widget : std::as_const(behind)) {
        if (widget->testAttribute(Qt::WA_NoSystemBackground)) {
            continue;
        }
        // Turns the region into the widget's coordinates, while the painter is shifted the
        // opposite way, so drawing in the widget's coordinates lands on the viewport.
        const QRegion area = region.translated(viewport()->mapTo(widget, QPoint(0, 0)));
        painter.save();
        painter.translate(-viewport()->mapTo(widget, QPoint(0, 0)));
        const QBrush fill = widget->palette().brush(widget->backgroundRole());
        // A window with no opaque fill of its own gets its palette's window brush; Source
        // composition replaces the pixels instead of blending onto whatever the viewport held.
        if (widget->isWindow() && !(widget->autoFillBackground() && fill.isOpaque())) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &rect : area) {
                painter.fillRect(rect, widget->palette().brush(QPalette::Window));
            }
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (widget->autoFillBackground()) {
            for (const QRect &rect : area) {
                painter.fillRect(rect, fill);
            }
        }
        if (widget->testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(widget);
            // Style-sheet backgrounds are drawn by the style as `PE_Widget`, over the widget's
            // whole rect and limited by the clip.
            widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
        }
        painter.restore();
    }
    painter.restore();
}

void TemplateListWidget::paintEvent(QPaintEvent *event)
{
    // The whole damaged region gets the backdrop first, as the opaque-paint attribute requires,
    // and the cards are copied over it.
    QPainter painter(viewport());
    paintBackdrop(painter, event->region());
    const auto [first, last] = visibleRange();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int i = first; i <= last; ++i) {
        QStyleOptionViewItem card = option;
        card.rect = cardRect(i);
        // Tests against the bounding rect of the damage, so a card may be copied even where only
        // its bounding box is damaged.
        if (!card.rect.intersects(event->rect())) {
            continue;
        }
        // Hover comes from `m_hovered`, not from the style state, and it sets both the border
        // colour and the kept picture's key.
        if (i == m_hovered) {
            card.state |= QStyle::State_MouseOver;
        }
        painter.drawPixmap(card.rect.topLeft(), cardPicture(i, card));
    }
    // Pictures of cards a row or more out of view are let go.
    const int columns = columnCount();
    // Keeps the visible range widened by one row each way: visible 8..19 with 4 columns keeps
    // 4..23.
    m_cardPictures.removeIf([keepFrom = first - columns, keepTo = last + columns](const auto &entry) {
        return entry.key() < keepFrom || entry.key() > keepTo;
    });
}

const QPixmap &TemplateListWidget::cardPicture(int index, const QStyleOptionViewItem &option)
{
    const QModelIndex modelIndex = m_model->index(index);
    // `preview` is the image's cache key, so a newly loaded image changes the look and forces a
    // redraw; `language` follows the default locale.
    CardLook look{
        .size = option.rect.size(),
        .pixelRatio = viewport()->devicePixelRatioF(),
        .hovered = option.state.testFlag(QStyle::State_MouseOver),
        .preview = modelIndex.data(PreviewRole).value<QImage>().cacheKey(),
        .name = modelIndex.data(Qt::DisplayRole).toString(),
        .sizeText = modelIndex.data(SizeTextRole).toString(),
        .font = option.font,
        .direction = option.direction,
        .language = QLocale().name(),
    };
    // `operator[]` creates an empty entry for a new card, whose null pixmap forces a draw.
    CardPicture &kept = m_cardPictures[index];
    if (!kept.pixmap.isNull() && kept.look == look) {
        return kept.pixmap;
    }
    // Sized in device pixels and tagged with the ratio, so it draws at the card's logical size and
    // stays sharp on high-density screens; the transparent fill lets the backdrop show at the
    // rounded corners.
    QPixmap pixmap(option.rect.size() * look.pixelRatio);
    pixmap.setDevicePixelRatio(look.pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionViewItem atOrigin = option;
    // The delegate translates to the rect's top-left, so moving it to the origin puts the card in
    // the pixmap's corner.
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    itemDelegate()->paint(&painter, atOrigin, modelIndex);
    painter.end();
    kept = {std::move(look), std::move(pixmap)};
    ++m_cardPicturesDrawn;
    return kept.pixmap;
}

void TemplateListWidget::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted, even over a gap, so it goes no further and the base class's press
    // handling never runs.
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        return;
    }
    const QRect card = cardRect(index.row());
    // The card rect includes the hover growth when the card is hovered, and the local position is
    // measured from its top-left.
    const TemplateTapDetails details{event->globalPosition(),
                                     event->position() - card.topLeft(),
                                     card};
    // Only the left and right buttons act, each only when its callback is set; other buttons are
    // swallowed.
    if (event->button() == Qt::LeftButton && m_onTap) {
        m_onTap(index.row(), details, viewport());
    } else if (event->button() == Qt::RightButton && m_onSecondaryTap) {
        m_onSecondaryTap(index.row(), details, viewport());
    }
}

void TemplateListWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    setHovered(indexAt(event->position().toPoint()).row());
}

void TemplateListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepted so that it does not reach the base class or the parents.
    event->accept();
}

void TemplateListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Swallowing the double click means the second click of a double click reports no second tap.
    event->accept();
}

bool TemplateListWidget::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    // Clears the hover and the pointing cursor when the pointer leaves.
    case QEvent::Leave:
        setHovered(-1);
        break;
    case QEvent::Show:
        // `refreshPreviews` loads nothing while hidden, so showing the view asks again.
        schedulePreviews();
        break;
    case QEvent::Resize:
        // The scroll bar coming or going changes the width the cards share.
        updateGeometries();
        schedulePreviews(kResizeSettleMs);
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

bool TemplateListWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A window resize can change the column count while the viewport keeps its width, so the
    // layout, a full repaint and a delayed refresh follow.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        updateGeometries();
        viewport()->update();
        schedulePreviews(kResizeSettleMs);
    }
    return QAbstractItemView::eventFilter(watched, event);
}

void TemplateListWidget::setHovered(int index)
{
    // Returning early avoids repainting when the pointer stays over the same card.
    if (index == m_hovered) {
        return;
    }
    const Layout l = layout();
    // Both whole cells are repainted, not just the cards: the card gaining hover grows to its cell
    // edge and the one losing it shrinks back inside.
    for (int changed : {m_hovered, index}) {
        if (changed >= 0) {
            viewport()->update(cellRect(changed, l));
        }
    }
    m_hovered = index;
    if (index >= 0) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

QSize TemplateListWidget::previewPixels() const
{
    // The preview square of a card that fills its cell, less the margin around its picture.
    const double side = layout().cellWidth - 2 * kPadding - 2 * kPictureMargin;
    // Rounded up, and never below 1: a 208.75-wide cell at ratio 2 gives (208.75 − 24) × 2 =
    // 369.5, which becomes 370.
    const int pixels = std::max(1, int(std::ceil(side * devicePixelRatioF())));
    return QSize(pixels, pixels);
}

void TemplateListWidget::schedulePreviews(int delayMs)
{
    // A zero delay never postpones a pending timer, while a positive one restarts it, so a burst
    // of resizes gives one refresh 80 ms after the last.
    if (!m_previewTimer.isActive() || delayMs > 0) {
        m_previewTimer.start(delayMs);
    }
}

void TemplateListWidget::refreshPreviews()
{
    NetworkImageLoader &loader = NetworkImageLoader::instance();
    // While hidden the range is empty, so every pending load is cancelled and, with a screen of 0,
    // every preview is dropped.
    const auto [first, last] = isVisible() ? visibleRange() : std::pair(0, -1);
    // Cards that left the view stop waiting for their pictures ...
    for (auto it = m_loading.begin(); it != m_loading.end();) {
        if (it.key() < first || it.key() > last) {
            loader.cancel(it.value());
            it = m_loading.erase(it);
        } else {
            ++it;
        }
    }
    // ... and only the pictures within a screen of the view are kept.
    const int screen = last - first + 1;
    m_model->keepPreviewsWithin(first - screen, last + screen);

    const QSize pixels = previewPixels();
    for (int row = first; row <= last; ++row) {
        // Skips rows already loading, rows that failed (retried only after `setTemplates`) and
        // rows already holding a preview of this size.
        if (m_loading.contains(row) || m_failed.contains(row) || m_model->hasPreview(row, pixels)) {
            continue;
        }
        const TemplateData &data = m_model->templates().at(row);
        // Captures the row and requested size by value; a null result marks the row failed. If the
        // cards resized during the load, the stored size no longer matches, so another refresh
        // loads the row again.
        auto done = [this, row, pixels](const QImage &image) {
            m_loading.remove(row);
            if (image.isNull()) {
                m_failed.insert(row);
                return;
            }
            m_model->setPreview(row, image, pixels);
            if (pixels != previewPixels()) {
                schedulePreviews(); // the cards changed size meanwhile
            }
        };
        // A row with neither an address nor a local path keeps ticket 0 and is not tracked, so it
        // stays the grey square; an address is tried before a path.
        NetworkImageLoader::Ticket ticket = 0;
        if (!data.imageAddress.isEmpty()) {
            ticket = loader.load(QUrl(data.imageAddress), pixels, this, done);
        } else if (!data.localImagePath.isEmpty()) {
            ticket = loader.loadFile(data.localImagePath, pixels, this, done);
        }
        if (ticket != 0) {
            m_loading.insert(row, ticket);
        }
    }
}

void TemplateListWidget::cancelPreviews()
{
    // Only pending loads go; failures and stored previews are left as they are.
    for (NetworkImageLoader::Ticket ticket : std::as_const(m_loading)) {
        NetworkImageLoader::instance().cancel(ticket);
    }
    m_loading.clear();
}

} // namespace tessivane
