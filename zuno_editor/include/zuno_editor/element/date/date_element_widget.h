#pragma once

#include "zuno_editor/element/text/text_element_widget.h"

namespace zuno::editor {

/// The view of a date element: painted exactly as a text element.
class DateElementWidget : public TextElementWidget
{
public:
    using TextElementWidget::TextElementWidget;
};

} // namespace zuno::editor
