#pragma once

#include "tessivane_export.h"

#include <QWidget>

class QSlider;

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane::editor {

/// The zoom control in the lower right corner of the canvas: the standard zoom, one step out, a
/// per-cent slider and one step in. The value (0 to 100) is read from the document once; the
/// document's zoom is the value / 100, which the document keeps within 0.1 to 1.
class TESSIVANE_EXPORT EditorScaleWidget final : public QWidget
{
    Q_OBJECT

public:
    /// The zoom a fresh editor starts with, in per cent.
    static constexpr int kStandard = 70;

    EditorScaleWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);

    int value() const { return m_value; }
    QSlider *slider() const { return m_slider; }

    void standard();
    void zoomOut();
    void zoomIn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setValue(int value);

    zuno::editor::LabelEditorConfigController &m_controller;
    QSlider *m_slider = nullptr;
    int m_value = kStandard;
};

} // namespace tessivane::editor
