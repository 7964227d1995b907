#pragma once

#include "widget/button_base.h"

#include <QColor>

namespace tessivane {

/// The filled button of every form and dialog: exactly the given size, corner radius 3, the
/// label centred on one line; when disabled it ignores presses and shows its colour at 40 %.
class TESSIVANE_EXPORT ButtonPrimaryWidget : public ButtonBase
{
    Q_OBJECT

public:
    ButtonPrimaryWidget(const QString &text,
                        std::function<void()> onPressed,
                        int width,
                        int height,
                        double fontSize = 10,
                        bool enabled = true,
                        QColor backgroundColor = QColor(0xFF003591u),
                        QColor textColor = Qt::white,
                        QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_textColor;
};

} // namespace tessivane
