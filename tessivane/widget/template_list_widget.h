#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"
#include "widget/network_image_loader.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QSet>
#include <QTimer>

#include <functional>

namespace tessivane {

class TemplateListModel;

/// Where a press on a template card happened: in window (global) and in card coordinates, and
/// the card's place in the view, for placing a menu beside it.
struct TemplateTapDetails
{
    QPointF globalPosition;
    QPointF localPosition;
    /// In the coordinates of the view passed with the press.
    QRect cardRect;
};

/// A press on card `index`; `view` is the widget the cards are drawn in.
using TemplateTapCallback
    = std::function<void(int index, const TemplateTapDetails &details, QWidget *view)>;

/// The grid of template cards of the home page and the template pages: as many columns as 210
/// pixels fit into the window's width (at least one), cells 5 apart in the proportion 200 : 245,
/// each card a preview, the name and the size in the template's unit. The card under the pointer
/// grows to fill its cell. A press is reported as the button goes down; what it does is the
/// owner's. The cards are drawn, not made of widgets, so long lists stay cheap; previews load
/// through `NetworkImageLoader` only for the cards in view, at the size they are drawn, and a
/// card that scrolls away before its preview came stops waiting for it. Each card in view is
/// kept as a picture and drawn from it while nothing it shows has changed, so scrolling and
/// repainting only copy pictures.
class TESSIVANE_EXPORT TemplateListWidget : public QAbstractItemView
{
    Q_OBJECT

public:
    /// What the grid's model gives besides the name (`Qt::DisplayRole`).
    enum Role {
        /// The size text, e.g. "40mm × 30mm" or "1.575' × 1.181'".
        SizeTextRole = Qt::UserRole + 1,
        /// The preview picture as loaded (a null image while there is none).
        PreviewRole,
    };

    TemplateListWidget(QList<TemplateData> templates,
                       TemplateTapCallback onTap,
                       TemplateTapCallback onSecondaryTap,
                       QWidget *parent = nullptr);
    ~TemplateListWidget() override;

    /// Shows another list (the owner's state changed); the scroll position stays where it can.
    void setTemplates(QList<TemplateData> templates);
    const QList<TemplateData> &templates() const;

    int columnCount() const;
    /// The columns of a grid in a window `windowWidth` pixels wide.
    static int columnsFor(int windowWidth);
    /// The card under the pointer, -1 when none.
    int hoveredIndex() const { return m_hovered; }
    /// Card `index` in viewport coordinates (the hovered card fills its cell).
    QRect cardRect(int index) const;
    /// The cards at least partly in view, first to last (empty when none).
    std::pair<int, int> visibleRange() const;
    /// How many card pictures have been drawn anew, rather than taken from the kept ones.
    int cardPicturesDrawn() const { return m_cardPicturesDrawn; }
    /// How many card pictures are kept now.
    int cardPicturesKept() const { return int(m_cardPictures.size()); }

    static constexpr int kSpacing = 5;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }

    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Everything a card's picture depends on: when any of it changes, the picture is drawn anew.
    struct CardLook
    {
        QSize size;
        qreal pixelRatio = 1;
        bool hovered = false;
        qint64 preview = 0;
        QString name;
        QString sizeText;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QString language;

        friend bool operator==(const CardLook &, const CardLook &) = default;
    };
    struct CardPicture
    {
        CardLook look;
        QPixmap pixmap;
    };
    /// The kept picture of card `index` as `option` draws it (of the card's size at the origin),
    /// drawn anew when something it shows changed.
    const QPixmap &cardPicture(int index, const QStyleOptionViewItem &option);

    struct Layout
    {
        int columns = 1;
        double cellWidth = 0;
        double cellHeight = 0;
        int rows = 0;
        int contentHeight = 0;
    };
    Layout layout() const;
    /// Paints `region` of the viewport as the widgets behind it would show there.
    void paintBackdrop(QPainter &painter, const QRegion &region) const;
    QRect cellRect(int index, const Layout &layout) const;
    void watchWindow();
    void setHovered(int index);
    /// The preview side in device pixels for the present card size.
    QSize previewPixels() const;
    /// Loads the previews of the cards in view and lets go of the others (after `delayMs`).
    void schedulePreviews(int delayMs = 0);
    void refreshPreviews();
    void cancelPreviews();

    TemplateListModel *m_model;
    TemplateTapCallback m_onTap;
    TemplateTapCallback m_onSecondaryTap;
    QWidget *m_watchedWindow = nullptr;
    int m_hovered = -1;
    QTimer m_previewTimer;
    /// Previews on their way, by card.
    QHash<int, NetworkImageLoader::Ticket> m_loading;
    /// Cards whose preview could not be had: they keep the placeholder.
    QSet<int> m_failed;
    /// The pictures of the cards in view and a row around them, by card.
    QHash<int, CardPicture> m_cardPictures;
    int m_cardPicturesDrawn = 0;
};

} // namespace tessivane
