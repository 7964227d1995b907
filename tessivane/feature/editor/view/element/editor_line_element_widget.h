#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "tessivane_export.h"

#include <zuno_editor/public/element_enums.h>

#include <QWidget>

namespace tessivane {
class EditorElementPositionBlock;
} // namespace tessivane

namespace tessivane::editor {

class EditorStrokeRows;

/// The property panel of a line: a header by its direction, the line type and the line width in
/// millimetres for every selected line (one undo step each), and the line's position.
class TESSIVANE_EXPORT EditorLineElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorLineElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorLineElementWidget() override;

    EditorStrokeRows *strokeRows() const { return m_stroke; }
    EditorElementPositionBlock *positionBlock() const { return m_position; }

    /// The header icon and title of a line running in `direction`.
    static std::pair<QString, QString> headerFor(zuno::editor::LineDirection direction);

private:
    bool isCurrent() const;
    void load(bool all);

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    zuno::editor::ElementWidgetPtr m_element;
    double m_ratio = 1;
    PanelLoadGuard m_guard;
    EditorStrokeRows *m_stroke = nullptr;
    EditorElementPositionBlock *m_position = nullptr;
};

} // namespace tessivane::editor
