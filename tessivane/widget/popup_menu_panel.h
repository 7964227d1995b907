#pragma once

#include "tessivane_export.h"
#include "widget/overlay_dialog.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessivane {

/// The white pop-up of the menus and choosers: a list of rows 30 high in a panel of the given
/// width, 5 pixels of room above and below the rows, a light shadow around it. Each row draws
/// its own caption and background from what the chooser tells it.
class TESSIVANE_EXPORT PopupMenuPanel : public QWidget
{
    Q_OBJECT

public:
    /// How one row looks at this moment.
    struct RowLook
    {
        QColor background;
        QColor caption;
    };

    /// `width` is the panel's width unless a caption needs more. With `maxVisibleRows` above 0
    /// the panel is at most that many rows tall and its rows scroll.
    PopupMenuPanel(int width, QStringList captions, QWidget *parent = nullptr, int maxVisibleRows = 0);

    /// Asked for each row whenever rows repaint.
    void setRowLook(std::function<RowLook(int row)> look) { m_look = std::move(look); }
    /// Told when the pointer enters a row (its index) or leaves any row (-1).
    void setOnHover(std::function<void(int row)> onHover) { m_onHover = std::move(onHover); }
    /// Told when a row is tapped.
    void setOnTap(std::function<void(int row)> onTap) { m_onTap = std::move(onTap); }

    QWidget *row(int index) const;
    /// The scrolling area of a panel with more rows than it shows, else nullptr.
    QScrollArea *scrollArea() const { return m_scroll; }
    int rowCount() const { return int(m_rows.size()); }
    void refresh();

    /// The attach target that puts the visible panel (not its shadow) below `target`.
    static QRect shadowCompensated(const QRect &target, Qt::Alignment alignment);
    /// How a chooser drops down under `anchor`: centred below it, over a clear mask that closes
    /// it when clicked.
    static OverlayOptions dropDownBelow(const QWidget *anchor);

    static constexpr int kRowHeight = 30;
    static constexpr double kFontSize = 12;
    static constexpr int kCaptionPadding = 10;
    static constexpr int kShadow = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class PopupMenuRow;
    QList<QWidget *> m_rows;
    QScrollArea *m_scroll = nullptr;
    std::function<RowLook(int)> m_look;
    std::function<void(int)> m_onHover;
    std::function<void(int)> m_onTap;
};

} // namespace tessivane
