/*
 * Builds changed copies of a line element's settings: copyWith copies the whole config, applies
 * the fields every element shares, then line width and line type; copyWithBase first narrows a
 * generic patch.
 */
#include "zuno_editor/element/line/line_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

LineElementConfigPtr LineElementConfig::copyWith(const LineElementPatch &p) const
{
    auto c = std::make_shared<LineElementConfig>(*this);
    detail::applyCommonPatch(*c, p);
    detail::assign(c->lineWidth, p.lineWidth);
    detail::assign(c->lineType, p.lineType);
    return c;
}

ElementConfigPtr LineElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    return copyWith(detail::kindPatch<LineElementPatch>(patch));
}

} // namespace zuno::editor
