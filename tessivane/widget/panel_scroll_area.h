#pragma once

#include "tessivane_export.h"

#include <QScrollArea>

namespace tessivane {

/// The scrolling column of a settings panel. The mouse wheel over it scrolls it, also where the
/// pointer rests on a slider, a spin box or a drop-down of the column: such a control takes the
/// wheel only while it has the keyboard focus, and the wheel never gives it the focus. So
/// scrolling through a panel never changes a value on the way. Its scroll bar is the program's
/// thin one.
class TESSIVANE_EXPORT PanelScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit PanelScrollArea(QWidget *parent = nullptr);

    /// The control that a wheel over `widget` would change (a slider, a spin box or a
    /// drop-down, or `widget` inside one), when it lies in a panel column and has no focus; else
    /// null. A scroll bar and anything inside a scrolling view of its own are no such control.
    static QWidget *guardedControl(QWidget *widget);
};

} // namespace tessivane
