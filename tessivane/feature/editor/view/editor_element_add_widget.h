#pragma once

#include "model/enums/enum.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane::editor {

/// One tile of the palette.
struct EditorElementModel
{
    QString text;
    QString icon;
    EditorElementType type;
};

/// The column on the left of the editor: the logo and one tile per element kind. A tile adds its
/// element at once, or opens the shape or line pop-up or the icon library, from which the final
/// choice adds it.
class TESSIVANE_EXPORT EditorElementAddWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 176;

    EditorElementAddWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);

    /// The tiles, in palette order (built once, in the language of that moment).
    static QList<EditorElementModel> tiles();
    /// The tile of `type`.
    QWidget *tile(EditorElementType type) const;
    /// What a press on the tile of `type` does; `anchor` (global) is where a pop-up opens.
    void press(EditorElementType type, const QPoint &anchor);

private:
    zuno::editor::LabelEditorConfigController &m_controller;
    QList<QWidget *> m_tiles;
};

} // namespace tessivane::editor
