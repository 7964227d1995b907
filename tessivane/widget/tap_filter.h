#pragma once

#include "tessivane_export.h"

#include <QObject>

#include <functional>

class QWidget;

namespace tessivane {

/// Whether the second click of a quick pair taps again. The window system reports it as a
/// double click instead of a press; most tappable widgets take it as nothing more, so that a
/// double click opens one dialog, not two. Steppers (page arrows) take every click.
enum class TapRepeat { FirstOfPair, EveryClick };

/// Makes any widget tappable: a primary-button press released inside the widget calls the
/// callback. Owned by the widget.
class TESSIVANE_EXPORT TapFilter final : public QObject
{
    Q_OBJECT

public:
    TapFilter(QWidget *widget, std::function<void()> onTap, TapRepeat repeat = TapRepeat::FirstOfPair);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    std::function<void()> m_onTap;
    TapRepeat m_repeat;
    bool m_pressed = false;
};

/// Installs a `TapFilter` on `widget` and gives it a hand cursor.
TESSIVANE_EXPORT void onTap(QWidget *widget,
                            std::function<void()> callback,
                            TapRepeat repeat = TapRepeat::FirstOfPair);

} // namespace tessivane
