#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "tessivane_export.h"

#include <QWidget>

#include <optional>

namespace tessivane {
class EditorElementPositionBlock;
class InputTextFormWidget;
} // namespace tessivane

namespace tessivane::editor {

class EditorTextStyleBlock;

/// The property panel of a text element: its data sources, prefix and suffix, then the shared
/// font and layout rows and its position. Edits go to every selected text and date element in
/// one undo step each; position and rotation move only this element.
class TESSIVANE_EXPORT EditorTextElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorTextElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorTextElementWidget() override;

    const zuno::editor::ElementWidgetPtr &element() const { return m_element; }
    InputTextFormWidget *prefixField() const { return m_prefixField; }
    InputTextFormWidget *suffixField() const { return m_suffixField; }
    EditorTextStyleBlock *styleBlock() const { return m_style; }
    EditorElementPositionBlock *positionBlock() const { return m_position; }
    /// Where the element's data-source block goes.
    QWidget *dataSourceSlot() const { return m_dataSourceSlot; }

private:
    bool isCurrent() const;
    void load(bool all);
    void onState(const EditorState &previous, const EditorState &current);
    void onAffix(bool prefix, const QString &text);

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    zuno::editor::ElementWidgetPtr m_element;
    double m_ratio = 1;
    PanelLoadGuard m_guard;
    QString m_resetKey;
    InputValueNotifier *m_prefix = nullptr;
    InputValueNotifier *m_suffix = nullptr;
    std::optional<PanelFieldSync> m_prefixSync;
    std::optional<PanelFieldSync> m_suffixSync;
    QWidget *m_dataSourceSlot = nullptr;
    InputTextFormWidget *m_prefixField = nullptr;
    InputTextFormWidget *m_suffixField = nullptr;
    EditorTextStyleBlock *m_style = nullptr;
    EditorElementPositionBlock *m_position = nullptr;
};

} // namespace tessivane::editor
