#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QWidget>

namespace zuno::editor {
class ImageElementController;
class LabelEditorConfigController;
} // namespace zuno::editor

namespace tessivane {
class ButtonLineWidget;
} // namespace tessivane

namespace tessivane::editor {

class PanelCheckRow;

/// The property panel of a picture: a new picture from a local file or from the user's cloud,
/// proportional resizing, stretching the pictures over the whole label, the rotation and the
/// position. The picture, the proportion flag and the fit apply to every selected picture in one
/// undo step each.
class TESSIVANE_EXPORT EditorImageElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorImageElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorImageElementWidget() override;

    ButtonLineWidget *localButton() const { return m_local; }
    ButtonLineWidget *cloudButton() const { return m_cloud; }
    ButtonLineWidget *fitButton() const { return m_fit; }
    PanelCheckRow *ratioRow() const { return m_ratio; }

    /// What the buttons do.
    void addLocalImage();
    void openCloudImages();
    void toggleRatioScale();
    void fitCanvas();

    QSize sizeHint() const override;

private:
    zuno::editor::ImageElementController *primary() const;
    void refresh();

    zuno::editor::LabelEditorConfigController &m_controller;
    QWidget *m_content = nullptr;
    ButtonLineWidget *m_local = nullptr;
    ButtonLineWidget *m_cloud = nullptr;
    ButtonLineWidget *m_fit = nullptr;
    PanelCheckRow *m_ratio = nullptr;
};

} // namespace tessivane::editor
