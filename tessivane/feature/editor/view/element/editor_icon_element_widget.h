#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QWidget>

namespace tessivane {
class EditorElementPositionBlock;
}

namespace tessivane::editor {

/// The property panel of an icon placed from the icon library: its position only (the picture
/// of an icon is not replaced, turned or fitted). It finds its element through the editor state.
class TESSIVANE_EXPORT EditorIconElementWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit EditorIconElementWidget(QWidget *parent);
    ~EditorIconElementWidget() override;

    const zuno::editor::ElementWidgetPtr &element() const { return m_element; }
    EditorElementPositionBlock *positionBlock() const { return m_position; }

private:
    zuno::editor::ElementWidgetPtr m_element;
    EditorElementPositionBlock *m_position = nullptr;
};

} // namespace tessivane::editor
