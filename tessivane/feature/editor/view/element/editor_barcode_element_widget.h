#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QLabel>
#include <QList>
#include <QWidget>

namespace zuno::editor {
class BarCodeConfigController;
class LabelEditorConfigController;
} // namespace zuno::editor

namespace tessivane {
class EditorElementComboBoxWidget;
class EditorElementPositionBlock;
class InputCountWidget;
class InputValueNotifier;
} // namespace tessivane

namespace tessivane::editor {

/// The property panel of a one-dimensional barcode: its symbology (refused with a notice when
/// the primary barcode's content cannot be encoded in it), where its human-readable text goes,
/// the text's font, size (in quarter millimetres) and alignment, its rotation and position.
/// Symbology, text position, alignment and size apply to every selected barcode in one undo
/// step each; the panel shows the primary barcode.
class TESSIVANE_EXPORT EditorBarcodeElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorBarcodeElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorBarcodeElementWidget() override;

    EditorElementComboBoxWidget *typeField() const { return m_type; }
    /// Says that the primary barcode prints too narrow to scan and how wide it must be; hidden
    /// while it is wide enough.
    QLabel *scanHint() const { return m_scanHint; }
    EditorElementComboBoxWidget *positionField() const { return m_position; }
    EditorElementComboBoxWidget *fontField() const { return m_font; }
    InputCountWidget *fontSizeField() const { return m_fontSizeField; }
    InputValueNotifier *fontSizeValue() const { return m_fontSize; }
    /// The alignment segment at `index` (left, centre, right).
    QWidget *alignSegment(int index) const { return m_alignSegments.value(index); }

    /// What picking a row of the symbology, text-position and alignment lists does.
    void chooseType(int position);
    void choosePosition(int position);
    void chooseAlign(int position);

    QSize sizeHint() const override;

private:
    zuno::editor::BarCodeConfigController *primary() const;
    void refresh();
    void onFontSize(const QString &text);

    zuno::editor::LabelEditorConfigController &m_controller;
    double m_canvasRatio = 1;
    PanelLoadGuard m_guard;
    InputValueNotifier *m_fontSize = nullptr;
    QWidget *m_content = nullptr;
    EditorElementComboBoxWidget *m_type = nullptr;
    QLabel *m_scanHint = nullptr;
    EditorElementComboBoxWidget *m_position = nullptr;
    EditorElementComboBoxWidget *m_font = nullptr;
    InputCountWidget *m_fontSizeField = nullptr;
    QList<QWidget *> m_alignSegments;
    QWidget *m_alignRow = nullptr;
};

} // namespace tessivane::editor
