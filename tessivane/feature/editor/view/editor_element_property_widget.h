#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QString>
#include <QWidget>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane::editor {

struct EditorState;

/// The column on the right of the editor: the panel of the primary selection (the last entry of
/// the editor state's selection), or an empty white column when nothing is selected. It is
/// rebuilt only when the primary selection changes, not when the selected element changes.
class TESSIVANE_EXPORT EditorElementPropertyWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorElementPropertyWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);

    /// The kind's panel shown, or nullptr for the empty column.
    QWidget *panel() const { return m_panel; }
    const zuno::editor::ElementWidgetPtr &shownElement() const { return m_shown; }

    /// The header of the panel that `element` gets: its icon asset and title; an empty icon for
    /// a view no panel belongs to.
    struct Header
    {
        QString icon;
        QString title;
    };
    static Header headerFor(const zuno::editor::BaseElementWidget &element);

    static constexpr int kWidth = 300;

private:
    void onState(const EditorState &previous, const EditorState &current);
    void show(const zuno::editor::ElementWidgetPtr &element);
    /// The panel of `element`'s kind, or nullptr for a kind without one.
    QWidget *panelFor(const zuno::editor::BaseElementWidget &element);

    zuno::editor::LabelEditorConfigController &m_editorConfigController;
    zuno::editor::ElementWidgetPtr m_shown;
    QWidget *m_panel = nullptr;
};

} // namespace tessivane::editor
