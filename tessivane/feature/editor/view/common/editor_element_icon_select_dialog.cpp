/*
 * The icon picker's card and the dialog that opens it: a category tree on the left, a grid of
 * icons on the right, and a drawn card with its shadow around both. IconSelectView copies the
 * categories, the selected sub-category and the icon list out of each editor state change, then
 * has the Tree and Grid children resize and repaint from those copies. Pressing a header only
 * flips this picker's own open flag; pressing a sub-category asks the bloc for its icons, which
 * come back as a new state. Each icon's picture loads once per address into a cache keyed by that
 * address. Pressing an icon closes the overlay and only then calls the opener's callback.
 */
#include "feature/editor/view/common/editor_element_icon_select_dialog.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/network_image_loader.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>

#include <algorithm>

namespace tessivane {

namespace {

/// The pale ground of the category column and of closed category headers.
QColor pale()
{
    return WidgetColors::hover();
}

// A 12-pixel copy of the widget's font, used for every tree row.
QFont rowFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(12);
    return font;
}

// Wraps content in a frameless scroll area with no horizontal bar; the caller places the area
// itself.
QScrollArea *scrollArea(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, while its height stays whatever its own refresh
    // fixes, so only vertical scrolling ever happens.
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }")
                        + DialogPanel::thinScrollBarStyle());
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // The scroll area fills its widget with the window colour; the card's own grounds show
    // through instead (white behind the icons, pale behind the category tree).
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

namespace editor {

// ---- the category tree

class IconSelectView::Tree final : public QWidget
{
public:
    explicit Tree(IconSelectView &owner)
        : m_owner(owner)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

    // One row height per visible row, so the scroll range follows the open categories: two
    // categories with one of them open on three sub-categories give 5 rows, or 150 pixels.
    void refresh()
    {
        setFixedHeight(int(m_owner.rows().size()) * kRowHeight);
        update();
    }

    QSize sizeHint() const override { return QSize(kTreeWidth, height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(rowFont(this));
        // The rows are flattened again on every paint from the owner's categories, so a toggled
        // flag shows without any other bookkeeping here.
        const QList<Row> rows = m_owner.rows();
        for (int i = 0; i < rows.size(); ++i) {
            const Row &row = rows.at(i);
            const QRect box(0, i * kRowHeight, width(), kRowHeight);
            const IconClassData &category = m_owner.m_categories.at(row.category);
            if (row.sub < 0) {
                // A header: white while open, the column's pale ground while closed.
                if (category.expanded) {
                    painter.fillRect(box, Qt::white);
                }
                // The 10-pixel arrow sits 8 in from the left, with its top 4 above the row's
                // middle.
                const QRect arrow(box.left() + 8, box.center().y() - 4, 10, 10);
                painter.drawPixmap(arrow,
                                   SvgIcon::pixmap(category.expanded
                                                       ? QStringLiteral("icon_open.svg")
                                                       : QStringLiteral("icon_close.svg"),
                                                   arrow.size(),
                                                   devicePixelRatioF()));
                painter.setPen(WidgetColors::text());
                // The name starts at 22, clear of the arrow, and is elided to the room that is
                // left.
                const QRect name = box.adjusted(22, 0, -4, 0);
                painter.drawText(name,
                                 Qt::AlignVCenter | Qt::AlignLeft,
                                 painter.fontMetrics().elidedText(category.name,
                                                                  Qt::ElideRight,
                                                                  name.width()));
                continue;
            }
            const IconClassData &sub = category.son.at(row.sub);
            // The selection is matched by id against the state's selected sub-category, not by the
            // row's position, so it survives categories being opened or closed above it.
            const bool selected = m_owner.m_selected && m_owner.m_selected->id == sub.id;
            QColor ground = Qt::white;
            if (selected) {
                ground = WidgetColors::selected();
            } else if (i == m_hovered) {
                ground = pale();
            }
            painter.fillRect(box, ground);
            painter.setPen(selected ? WidgetColors::primary() : WidgetColors::grey());
            const QRect name = box.adjusted(4, 0, -4, 0);
            painter.drawText(name,
                             Qt::AlignCenter,
                             painter.fontMetrics().elidedText(sub.name,
                                                              Qt::ElideRight,
                                                              name.width()));
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The row index is not range-checked here: an index past the last row matches no painted
        // row, so nothing is highlighted.
        hover(event->position().toPoint().y() / kRowHeight);
    }
    void leaveEvent(QEvent *) override { hover(-1); }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            const int index = event->position().toPoint().y() / kRowHeight;
            // Only indices of rows that exist reach pressRow, which indexes rows() without
            // checking.
            if (index >= 0 && index < m_owner.rows().size()) {
                m_owner.pressRow(index);
            }
        }
    }

private:
    // Repaints only when the hovered row actually changes.
    void hover(int index)
    {
        if (index != m_hovered) {
            m_hovered = index;
            update();
        }
    }

    IconSelectView &m_owner;
    int m_hovered = -1;
};

// ---- the icon grid

class IconSelectView::Grid final : public QWidget
{
public:
    explicit Grid(IconSelectView &owner)
        : m_owner(owner)
    {}

    // Maps icon index to its square, row by row: with 4 columns, index 5 is column 1 of row 1, at
    // (35, 35), 30 by 30.
    static QRect cell(int index)
    {
        return QRect((index % kColumns) * (kCell + kGap),
                     (index / kColumns) * (kCell + kGap),
                     kCell,
                     kCell);
    }

    void refresh()
    {
        // Rounds up to whole rows: 9 icons make 3 rows, giving 3 × 35 − 5 + 1 = 101 pixels; with
        // no icons the sum is −4, which is clamped to 0.
        const int rows = (m_owner.iconCount() + kColumns - 1) / kColumns;
        setFixedHeight(std::max(0, rows * (kCell + kGap) - kGap + 1));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < m_owner.m_icons.size(); ++i) {
            // The half-pixel inset puts the 1-pixel frame on pixel centres so it draws sharp.
            const QRectF box = QRectF(cell(i)).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath frame;
            frame.addRoundedRect(box, 3, 3);
            painter.fillPath(frame, Qt::white);
            painter.setPen(QPen(WidgetColors::border(), 1));
            painter.drawPath(frame);
            // Until its load finishes, an address maps to a null image, and the cell shows only
            // its frame.
            const QImage picture = m_owner.m_pictures.value(m_owner.m_icons.at(i).url);
            if (!picture.isNull()) {
                const QRectF inner = box.adjusted(4, 4, -4, -4);
                // The picture is fitted, keeping its proportions, inside the frame less a margin
                // of 4, then centred in that room.
                QSizeF size = QSizeF(picture.size()).scaled(inner.size(), Qt::KeepAspectRatio);
                const QRectF target(inner.center().x() - size.width() / 2,
                                    inner.center().y() - size.height() / 2,
                                    size.width(),
                                    size.height());
                painter.drawImage(target, picture);
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // The click in the 5-pixel gaps between cells matches no cell and is ignored.
        for (int i = 0; i < m_owner.m_icons.size(); ++i) {
            if (cell(i).contains(event->position().toPoint())) {
                m_owner.pressIcon(i);
                return;
            }
        }
    }

private:
    IconSelectView &m_owner;
};

// ---- the card

IconSelectView::IconSelectView(QString tag,
                               EditorElementIconSelectDialog::OnSelect onSelect,
                               std::shared_ptr<EditorBloc> bloc,
                               QWidget *parent)
    : QWidget(parent)
    , m_tag(std::move(tag))
    , m_onSelect(std::move(onSelect))
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("editorElementIconSelect"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The view is the card plus a shadow margin on every side: 240 + 24 by 180 + 24, or 264 by
    // 204.
    setFixedSize(kCardWidth + 2 * kShadow, kCardHeight + 2 * kShadow);
    const QRect box = card();

    m_tree = new Tree(*this);
    m_treeScroll = scrollArea(m_tree, this);
    // The tree stays 3 pixels clear of the card's top and bottom edges.
    m_treeScroll->setGeometry(box.left(), box.top() + 3, kTreeWidth, kCardHeight - 6);

    m_title = new QLabel(S::current().icon_list(), this);
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, WidgetColors::text());
    m_title->setPalette(palette);
    // The title and the grid start 8 pixels past the tree column.
    const int right = box.left() + kTreeWidth + 8;
    m_title->setGeometry(right, box.top(), kCardWidth - kTreeWidth - 16, kRowHeight);

    m_grid = new Grid(*this);
    m_gridScroll = scrollArea(m_grid, this);
    // The grid reaches the card's right edge; the room beside the last column takes the scroll bar.
    m_gridScroll->setGeometry(right,
                              box.top() + kRowHeight,
                              box.right() + 1 - right,
                              kCardHeight - kRowHeight - 8);

    // The current state is drawn first with no previous state, so every part is taken from it;
    // only then does the view listen, and it asks for the categories last so their arrival comes
    // through the listener.
    render(nullptr, m_bloc->state());
    m_bloc->listen(this, [this](const EditorState &previous, const EditorState &current) {
        render(&previous, current);
    });
    m_bloc->add(EditorGetIconCategoryEvent{});
}

IconSelectView::~IconSelectView() = default;

void IconSelectView::render(const EditorState *previous, const EditorState &current)
{
    // The categories are replaced only when the list itself changes, so open flags toggled here
    // survive unrelated state changes.
    if (!previous || previous->iconClassList != current.iconClassList) {
        // A new list brings its own open flags.
        m_categories = current.iconClassList;
    }
    // The tree is refreshed when the selection or the category list changes; a changed list may
    // change the row count.
    if (!previous || previous->selectIconClassData != current.selectIconClassData
        || previous->iconClassList != current.iconClassList) {
        m_selected = current.selectIconClassData;
        m_tree->refresh();
    }
    if (!previous || previous->iconList != current.iconList) {
        m_icons = current.iconList;
        // Each address is fetched at most once for the life of the view, even when the same icon
        // list returns.
        for (const IconListData &icon : m_icons) {
            if (m_pictures.contains(icon.url)) {
                continue;
            }
            // The null placeholder marks the address as requested before the load is started, so a
            // later render does not start it again.
            m_pictures.insert(icon.url, QImage());
            const QString url = icon.url;
            // Decoded for the inside of its cell, within the frame and a margin of 4.
            const int side = qCeil((kCell - 9) * devicePixelRatioF());
            NetworkImageLoader::instance().load(QUrl(url),
                                                QSize(side, side),
                                                this,
                                                [this, url](const QImage &picture) {
                                                    m_pictures.insert(url, picture);
                                                    m_grid->update();
                                                });
        }
        m_grid->refresh();
        // A new icon list always starts scrolled to the top.
        m_gridScroll->verticalScrollBar()->setValue(0);
    }
}

// Flattens the categories into the visible rows: a header for each, followed by its sub-categories
// when open. Category A open with 2 sub-categories and category B closed give A, A/0, A/1, B.
QList<IconSelectView::Row> IconSelectView::rows() const
{
    QList<Row> rows;
    for (int c = 0; c < m_categories.size(); ++c) {
        rows.append(Row{c, -1});
        if (m_categories.at(c).expanded) {
            for (int s = 0; s < m_categories.at(c).son.size(); ++s) {
                rows.append(Row{c, s});
            }
        }
    }
    return rows;
}

// Maps through the tree's current position, which shifts as its scroll area scrolls.
QRect IconSelectView::rowRect(int index) const
{
    const QPoint origin = m_tree->mapTo(this, QPoint(0, index * kRowHeight));
    return QRect(origin, QSize(m_tree->width(), kRowHeight));
}

QRect IconSelectView::cellRect(int index) const
{
    const QRect cell = Grid::cell(index);
    return QRect(m_grid->mapTo(this, cell.topLeft()), cell.size());
}

int IconSelectView::iconCount() const
{
    return int(m_icons.size());
}

// A header flips only this picker's open flag and changes nothing in the editor state; a
// sub-category sends a request for its icons, and the new selection and icon list come back
// through render.
void IconSelectView::pressRow(int index)
{
    const Row row = rows().at(index);
    if (row.sub < 0) {
        m_categories[row.category].expanded = !m_categories.at(row.category).expanded;
        m_tree->refresh();
        return;
    }
    m_bloc->add(EditorGetIconListEvent{m_categories.at(row.category).son.at(row.sub)});
}

void IconSelectView::pressIcon(int index)
{
    // The address, tag and callback are copied out first so the callback can still run after the
    // view is gone.
    const QString url = m_icons.at(index).url;
    const QString tag = m_tag;
    const auto onSelect = m_onSelect;
    // Closing deletes this view: nothing of it is touched afterwards.
    OverlayDialog::dismiss(tag);
    // An empty callback is skipped.
    if (onSelect) {
        onSelect(url);
    }
}

void IconSelectView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(card());
    // A light shadow: a few widening, fading outlines.
    for (int i = kShadow; i > 0; --i) {
        QPainterPath ring;
        ring.addRoundedRect(frame.adjusted(-i, -i + 2, i, i + 2), 3 + i, 3 + i);
        painter.fillPath(ring, QColor(20, 30, 60, int(8.0 * (kShadow - i + 1) / kShadow)));
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, 3, 3);
    painter.fillPath(shape, Qt::white);
    // Clipping to the card's shape keeps the pale tree column inside the rounded corners.
    painter.setClipPath(shape);
    painter.fillRect(QRectF(frame.left(), frame.top(), kTreeWidth, frame.height()), pale());
}

} // namespace editor

// ---- the dialog

EditorElementIconSelectDialog::EditorElementIconSelectDialog(OnSelect onSelect)
    : m_tag(OverlayDialog::newTag())
    , m_onSelect(std::move(onSelect))
{}

void EditorElementIconSelectDialog::show(QWidget *anchor) const
{
    // The view shares the editor bloc provided above the anchor.
    auto *view = new editor::IconSelectView(m_tag, m_onSelect, readShared<EditorBloc>(anchor));
    const QRect tile(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.backDismiss = true;
    // No visible dim: the mask stays transparent, but a click on it still closes the picker.
    options.maskColor = Qt::transparent;
    // The overlay hangs the view below and to the right of the target's corner: the corner is
    // put so that the card sits 8 beside the tile, centred on it.
    options.attachTarget = QRect(tile.right() + 1 + 8 - editor::IconSelectView::kShadow,
                                 tile.center().y() - view->height() / 2,
                                 0,
                                 0);
    // With the tile's right edge at x = 100, the corner goes to 100 + 1 + 8 − 12 = 97; the card
    // starts 12 into the view, at 109, which is 8 beyond the tile's last column, 101. The corner's
    // y is half of the 204-pixel view height above the tile's middle.
    options.attachAlignment = Qt::AlignRight;
    OverlayDialog::show(m_tag, view, options, anchor);
}

} // namespace tessivane
