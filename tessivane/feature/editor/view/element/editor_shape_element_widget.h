#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "tessivane_export.h"

#include <QWidget>

#include <optional>

namespace tessivane {
class EditorElementPositionBlock;
} // namespace tessivane

namespace tessivane::editor {

class EditorStrokeRows;

/// The property panel of a shape: the line type and line width (in millimetres) of every
/// selected shape, the corner radius (canvas pixels) while the shape is a rounded rectangle,
/// and the shape's position. Each edit takes one undo step.
class TESSIVANE_EXPORT EditorShapeElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorShapeElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorShapeElementWidget() override;

    EditorStrokeRows *strokeRows() const { return m_stroke; }
    /// The corner radius row, shown only for a rounded rectangle.
    QWidget *radiusRow() const { return m_radiusRow; }
    InputCountWidget *radiusField() const { return m_radiusField; }
    EditorElementPositionBlock *positionBlock() const { return m_position; }

private:
    bool isCurrent() const;
    void load(bool all);
    void refresh();
    void onRadius(const QString &text);

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    zuno::editor::ElementWidgetPtr m_element;
    double m_ratio = 1;
    PanelLoadGuard m_guard;
    InputValueNotifier *m_radius = nullptr;
    std::optional<PanelFieldSync> m_radiusSync;
    EditorStrokeRows *m_stroke = nullptr;
    QWidget *m_radiusRow = nullptr;
    InputCountWidget *m_radiusField = nullptr;
    EditorElementPositionBlock *m_position = nullptr;
};

} // namespace tessivane::editor
