/*
 * Builds changed copies of a shape element's settings: copyWith copies the config, applies the
 * shared fields, then line width, line type and corner radius; copyWithBase narrows a generic
 * patch first.
 */
#include "zuno_editor/element/shape/shape_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

ShapeElementConfigPtr ShapeElementConfig::copyWith(const ShapeElementPatch &p) const
{
    auto c = std::make_shared<ShapeElementConfig>(*this);
    detail::applyCommonPatch(*c, p);
    detail::assign(c->lineWidth, p.lineWidth);
    detail::assign(c->lineType, p.lineType);
    detail::assign(c->radius, p.radius);
    return c;
}

ElementConfigPtr ShapeElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    return copyWith(detail::kindPatch<ShapeElementPatch>(patch));
}

} // namespace zuno::editor
