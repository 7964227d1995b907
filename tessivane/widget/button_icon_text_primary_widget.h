#pragma once

#include "widget/button_base.h"

namespace tessivane {

/// A filled button with an icon and a white caption: the primary colour at 90 %, full under
/// the pointer.
class TESSIVANE_EXPORT ButtonIconTextPrimaryWidget : public ButtonBase
{
    Q_OBJECT

public:
    ButtonIconTextPrimaryWidget(const QString &icon,
                                const QString &text,
                                QSize iconSize,
                                double fontSize,
                                std::function<void()> onTap,
                                QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QSize m_iconSize;
};

} // namespace tessivane
