#pragma once

#include "tessivane_export.h"

#include <QAbstractButton>

#include <functional>

namespace tessivane {

/// What the application's buttons share: a callback instead of a signal, a hand cursor, no focus
/// taken from the field being edited when clicked (the keyboard still reaches them with Tab),
/// and a hover flag for the kinds that change their look under the pointer.
class TESSIVANE_EXPORT ButtonBase : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ButtonBase(std::function<void()> onPressed, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    /// Whether the caption had to be cut with an ellipsis when the button was last painted.
    bool isTextElided() const { return m_textElided; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    /// Draws `text` on one line, centred in `rect`, cut with an ellipsis when too long.
    void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text);

private:
    std::function<void()> m_onPressed;
    bool m_hovered = false;
    bool m_textElided = false;
};

} // namespace tessivane
