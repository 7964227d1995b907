/*
 * Copies an image config with a patch: shared fields via applyCommonPatch, then picture data,
 * decoded picture and ratio flag; a base patch takes the same path.
 */
#include "zuno_editor/element/image/image_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

ImageElementConfigPtr ImageElementConfig::copyWith(const ImageElementPatch &p) const
{
    auto c = std::make_shared<ImageElementConfig>(*this);
    detail::applyCommonPatch(*c, p);
    detail::assign(c->imageData, p.imageData);
    detail::assign(c->uiImage, p.uiImage);
    detail::assign(c->isRatioScale, p.isRatioScale);
    return c;
}

ElementConfigPtr ImageElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    return copyWith(detail::kindPatch<ImageElementPatch>(patch));
}

} // namespace zuno::editor
