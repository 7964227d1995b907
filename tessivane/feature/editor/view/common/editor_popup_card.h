#pragma once

#include "widget/popup_menu_panel.h"
#include "widget/widget_colors.h"

#include <QPainter>
#include <QWidget>

namespace tessivane {

/// The white card of the editor's small pop-ups (date and time pickers), with the soft shadow
/// of the drop-down lists around it and, when asked, a thin grey border. Its content lies inside
/// `kShadow` on every side, so that the overlay's drop-down placement puts the card itself under
/// the field.
class EditorPopupCard : public QWidget
{
public:
    EditorPopupCard(QSize card, bool bordered, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_bordered(bordered)
    {
        setFixedSize(card.width() + 2 * kShadow, card.height() + 2 * kShadow);
    }

    /// Where the card lies inside the widget.
    QRect cardRect() const { return rect().adjusted(kShadow, kShadow, -kShadow, -kShadow); }

    static constexpr int kShadow = PopupMenuPanel::kShadow;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF card = QRectF(cardRect());
        for (int i = kShadow; i > 0; --i) {
            painter.setBrush(QColor(0, 0, 0, 4 + (kShadow - i)));
            painter.drawRoundedRect(card.adjusted(-i, -i + 1, i, i + 1), 3 + i, 3 + i);
        }
        painter.setBrush(Qt::white);
        if (m_bordered) {
            painter.setPen(QPen(WidgetColors::border(), 1));
        }
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    bool m_bordered;
};

} // namespace tessivane
