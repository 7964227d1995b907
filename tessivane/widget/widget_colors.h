#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

/// The fixed colours of the shared widgets. Screens take the same values from here so that a
/// button, a field and a menu look alike everywhere.
namespace tessivane::WidgetColors {

inline QColor primary()
{
    return QColor(0xFF003591u);
}
/// Captions of unselected menu rows and outlined buttons.
inline QColor grey()
{
    return QColor(0xFF535D6Cu);
}
inline QColor danger()
{
    return QColor(0xFFF73E3Eu);
}
/// Background of a selected list or menu row.
inline QColor selected()
{
    return QColor(0xFFE1E7F2u);
}
/// Background of a hovered action-menu row.
inline QColor hover()
{
    return QColor(0xFFF5F8FCu);
}
/// Background of an icon button under the pointer.
inline QColor iconButtonHover()
{
    return QColor(0xFFE5EAF4u);
}
/// Thin borders of fields, boxes and cards.
inline QColor border()
{
    return QColor(0xFFDCDFE6u);
}
/// Body text of fields and dialogs.
inline QColor text()
{
    return QColor(0xFF1F2329u);
}
/// Hints, placeholders and secondary lines.
inline QColor hint()
{
    return QColor(0xFFA8ABB2u);
}
/// Background of read-only fields.
inline QColor readOnlyFill()
{
    return QColor(0xFFF2F3F5u);
}

/// Background of whole pages (splash, portal, the pages behind the portal's menu).
inline QColor pageBackground()
{
    return QColor(0xFFF1F2F7u);
}

/// Fills `widget` with `color` behind its children.
inline void fillBackground(QWidget &widget, const QColor &color)
{
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
}

} // namespace tessivane::WidgetColors
