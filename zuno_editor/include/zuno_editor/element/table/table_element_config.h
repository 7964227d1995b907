#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/element/text/text_element_config.h"

#include <QList>

namespace zuno::editor {

class TableElementConfig;
using TableElementConfigPtr = std::shared_ptr<const TableElementConfig>;

/// Fields a table copy may replace.
struct TableElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<double> lineWidth;
    std::optional<QList<TextElementConfigPtr>> textList;
    std::optional<bool> isMultiple;
    std::optional<bool> isShowBackground;
};

/// A grid of text cells: `textList` holds every cell, covered cells of merges included.
class TableElementConfig : public BaseElementConfig
{
public:
    TableElementConfig() = default;

    double lineWidth = 1;
    QList<TextElementConfigPtr> textList;
    bool isMultiple = false;
    bool isShowBackground = false;
    /// The document that holds the element; not owned.
    DocumentRef editorConfigController;

    TableElementConfigPtr copyWith(const TableElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;

    /// The selected cells, in list order.
    QList<TextElementConfigPtr> getSelectTextElement() const;
    /// The first selected cell, or nullptr when none is selected.
    TextElementConfigPtr selectTextElementConfig() const;
};

} // namespace zuno::editor
