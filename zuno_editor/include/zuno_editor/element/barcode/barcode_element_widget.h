#pragma once

#include "zuno_editor/element/barcode/barcode_painter.h"
#include "zuno_editor/element/base/base_element_widget.h"

#include <optional>

namespace zuno::editor {

/// The view of a barcode. It remembers the last symbol it could draw (`fallbackConfig`), which
/// stands in, crossed out in red, while the content is refused.
class BarCodeElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;

    /// The last drawable barcode, or the substitute for refused content.
    const std::optional<BarcodePaintParams> &fallbackConfig() const { return m_fallbackConfig; }

private:
    std::optional<BarcodePaintParams> m_fallbackConfig;
};

} // namespace zuno::editor
