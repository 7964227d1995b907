#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/public/decoded_picture_cache.h"

namespace zuno::editor {

class ImageElementConfig;
using ImageElementConfigPtr = std::shared_ptr<const ImageElementConfig>;

/// Fields an image copy may replace.
struct ImageElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<QString> imageData;
    std::optional<DecodedPicture> uiImage;
    std::optional<bool> isRatioScale;
};

/// A bitmap picture or a library icon.
class ImageElementConfig : public BaseElementConfig
{
public:
    ImageElementConfig() = default;

    /// The picture's encoded bytes in base64 (PNG for pictures added in the editor).
    QString imageData;
    /// The picture drawn in the box: the encoded text and the size it is decoded at (the box's
    /// own size once the image controller has caught up with a resize). Its pixels live in the
    /// shared decoded-picture cache, not in the model.
    DecodedPicture uiImage;
    /// Added from the icon library; fixed when the element is built.
    bool isIcon = false;
    bool isRatioScale = false;

    ImageElementConfigPtr copyWith(const ImageElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;
};

} // namespace zuno::editor
