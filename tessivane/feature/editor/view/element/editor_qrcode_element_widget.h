#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QWidget>

namespace zuno::editor {
class LabelEditorConfigController;
class QRCodeElementController;
} // namespace zuno::editor

namespace tessivane {
class EditorElementComboBoxWidget;
} // namespace tessivane

namespace tessivane::editor {

/// The property panel of a two-dimensional code: its symbology (a PDF417 code keeps its width
/// and becomes 7.5 times lower, the others square), the error correction level of a QR code,
/// and its position. Symbology and level apply to every selected code in one undo step each.
class TESSIVANE_EXPORT EditorQrcodeElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorQrcodeElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorQrcodeElementWidget() override;

    EditorElementComboBoxWidget *typeField() const { return m_type; }
    EditorElementComboBoxWidget *levelField() const { return m_level; }
    /// The error level's caption and field, shown only for a QR code.
    QWidget *levelBlock() const { return m_levelBlock; }

    /// What picking a row of the symbology and level lists does.
    void chooseType(int position);
    void chooseLevel(int position);

    QSize sizeHint() const override;

private:
    zuno::editor::QRCodeElementController *primary() const;
    void refresh();

    zuno::editor::LabelEditorConfigController &m_controller;
    QWidget *m_content = nullptr;
    EditorElementComboBoxWidget *m_type = nullptr;
    EditorElementComboBoxWidget *m_level = nullptr;
    QWidget *m_levelBlock = nullptr;
};

} // namespace tessivane::editor
