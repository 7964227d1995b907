#pragma once

#include "zuno_editor/editor/label_editor_mouse_box_config.h"

#include <QColor>
#include <QWidget>

namespace zuno::editor {

/// The layer that draws the rubber-band selection box over the canvas area, in area pixels and
/// without the canvas transform: a 1-pixel outline and a light fill in the selection colour. It
/// follows a `BoxValueNotifier`, repaints only when the box's corners move, and takes no pointer
/// input.
class LabelEditorMouseBoxWidget final : public QWidget
{
    Q_OBJECT
public:
    static QColor boxColor() { return QColor::fromRgba(0xFF003591); }

    LabelEditorMouseBoxWidget(const BoxValueNotifier &notifier, QWidget *parent = nullptr);
    ~LabelEditorMouseBoxWidget() override;
    /// The notifier is going away: keep the last box and never touch the notifier again.
    void detach() { m_notifier = nullptr; }

    /// Paints a box as the layer does, onto any painter.
    static void paintBox(QPainter &painter, const LabelEditorMouseBoxConfig &box);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void boxChanged();

    const BoxValueNotifier *m_notifier;
    BoxValueNotifier::ListenerId m_listenerId = 0;
    LabelEditorMouseBoxConfig m_painted;
};

} // namespace zuno::editor
