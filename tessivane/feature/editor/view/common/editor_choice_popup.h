#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QPainter;
class QRectF;
class QWidget;

namespace tessivane::editor {

/// One row of the palette's shape or line pop-up: its icon, its text and what it adds.
struct EditorChoiceRow
{
    QString icon;
    QString text;
    std::function<void()> action;
};

/// The small pop-up list beside the element palette (shapes, lines): one row per choice with its
/// icon and text, the row under the pointer highlighted. It opens to the right of `anchor`
/// (global coordinates) under a new tag; a tapped row runs its action, then the pop-up closes.
/// A click beside it closes it without a choice. Returns the tag.
TESSIVANE_EXPORT QString showEditorChoicePopup(QWidget *context,
                                               const QPoint &anchor,
                                               QList<EditorChoiceRow> rows,
                                               const QString &objectName);

/// Paints the white card of the editor's pop-ups with its soft shadow: the card fills `area`
/// less `shadow` on every side, the shadow the margin around it.
TESSIVANE_EXPORT void paintEditorPopupCard(QPainter &painter, const QRectF &area, int shadow);

} // namespace tessivane::editor
