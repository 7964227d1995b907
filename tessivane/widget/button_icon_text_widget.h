#pragma once

#include "widget/button_base.h"

#include <QColor>

namespace tessivane {

/// A bordered button with a 14 × 14 icon and a 9-point caption in the primary colour; its
/// background turns light blue-grey under the pointer.
class TESSIVANE_EXPORT ButtonIconTextWidget : public ButtonBase
{
    Q_OBJECT

public:
    ButtonIconTextWidget(const QString &icon,
                         const QString &text,
                         QColor backgroundColor,
                         std::function<void()> onTap,
                         QWidget *parent = nullptr);

    QSize sizeHint() const override;

    /// Lays out icon, gap and caption of an icon button centred in `rect`.
    static void paintContent(QPainter &painter,
                             const QRect &rect,
                             const QString &icon,
                             QSize iconSize,
                             const QString &text,
                             const QColor &textColor);
    /// The size of icon, gap and caption with the icon buttons' padding.
    static QSize contentSize(const QFont &font, QSize iconSize, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_background;
};

} // namespace tessivane
