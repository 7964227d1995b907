/*
 * Builds changed copies of a table element's settings: copyWith applies the shared fields, then
 * line width, cells, multiple mode and background flag. The two selection queries scan the cell
 * list in order for cells flagged isSelected.
 */
#include "zuno_editor/element/table/table_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

TableElementConfigPtr TableElementConfig::copyWith(const TableElementPatch &p) const
{
    auto c = std::make_shared<TableElementConfig>(*this);
    detail::applyCommonPatch(*c, p);
    detail::assign(c->lineWidth, p.lineWidth);
    detail::assign(c->textList, p.textList);
    detail::assign(c->isMultiple, p.isMultiple);
    detail::assign(c->isShowBackground, p.isShowBackground);
    return c;
}

ElementConfigPtr TableElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    return copyWith(detail::kindPatch<TableElementPatch>(patch));
}

QList<TextElementConfigPtr> TableElementConfig::getSelectTextElement() const
{
    QList<TextElementConfigPtr> selected;
    for (const TextElementConfigPtr &cell : textList) {
        // Every selected cell is returned in list order, and the result is empty if none is
        // selected.
        if (cell->isSelected) {
            selected.append(cell);
        }
    }
    return selected;
}

// Returns the first selected cell in list order, or nullptr when no cell is selected.
TextElementConfigPtr TableElementConfig::selectTextElementConfig() const
{
    for (const TextElementConfigPtr &cell : textList) {
        if (cell->isSelected) {
            return cell;
        }
    }
    return nullptr;
}

} // namespace zuno::editor
