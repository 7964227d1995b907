#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/public/element_enums.h>

#include <QList>
#include <QWidget>

#include <optional>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane {

struct TextAlignTypeModel;

/// The text alignment picker of the text, date and table panels: "Align" over a bordered row of
/// the five alignment icons (left, centre, right, tile, stretch), the current one shown selected.
/// For a text or date element a tap aligns every selected text and date element in one undo
/// step; for a table it aligns the selected cells; other kinds are left alone.
class TESSIVANE_EXPORT EditorElementAlignTextWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorElementAlignTextWidget(zuno::editor::ElementWidgetPtr element,
                                 zuno::editor::LabelEditorConfigController &controller,
                                 QWidget *parent = nullptr);
    ~EditorElementAlignTextWidget() override;

    /// The alignment the picker marks: the element's, or the first selected cell's of a table.
    std::optional<zuno::editor::TextAlignType> currentAlign() const;
    QWidget *option(int index) const { return m_options.value(index); }

    static constexpr int kIcon = 15;
    static constexpr int kGap = 19;
    static constexpr int kRowHeight = 30;

private:
    void choose(zuno::editor::TextAlignType type);

    zuno::editor::ElementWidgetPtr m_element;
    zuno::editor::LabelEditorConfigController &m_controller;
    zuno::editor::BaseElementController::ListenerId m_listener{};
    QList<QWidget *> m_options;
};

} // namespace tessivane
