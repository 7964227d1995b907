#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QList>
#include <QWidget>

namespace tessivane {

/// The rotation picker of a panel: "Rotate" over a bordered row of 0°, 90°, 180° and 270°. The
/// angle the element stands at exactly is drawn in the accent colour (an element at another angle
/// marks none). A tap turns only this element, also when others are selected with it; a locked
/// element stays; no undo step is taken.
class TESSIVANE_EXPORT EditorElementRotateWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit EditorElementRotateWidget(zuno::editor::ElementWidgetPtr element, QWidget *parent = nullptr);
    ~EditorElementRotateWidget() override;

    const QList<double> &angles() const { return m_angles; }
    /// The cell of `angle`'s position in `angles()`.
    QWidget *cell(int index) const { return m_cells.value(index); }
    /// The position of the marked cell, or -1.
    int markedIndex() const;

    static constexpr int kCellWidth = 46;
    static constexpr int kRowHeight = 30;

private:
    zuno::editor::ElementWidgetPtr m_element;
    zuno::editor::BaseElementController::ListenerId m_listener{};
    QList<double> m_angles{0, 90, 180, 270};
    QList<QWidget *> m_cells;
};

} // namespace tessivane
