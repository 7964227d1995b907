#pragma once

#include "tessivane_export.h"

#include <QObject>

#include <functional>

class QWidget;

namespace tessivane {

/// Makes any widget tappable: a primary-button press released inside the widget calls the
/// callback. Owned by the widget.
class TESSIVANE_EXPORT TapFilter final : public QObject
{
    Q_OBJECT

public:
    TapFilter(QWidget *widget, std::function<void()> onTap);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

/// Installs a `TapFilter` on `widget` and gives it a hand cursor.
TESSIVANE_EXPORT void onTap(QWidget *widget, std::function<void()> callback);

} // namespace tessivane
