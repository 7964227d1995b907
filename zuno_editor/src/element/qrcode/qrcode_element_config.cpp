/*
 * Builds changed copies of a QR code element's settings: copyWith copies the config, applies the
 * shared fields, then content, code type, error level and data sources; copyWithBase narrows a
 * generic patch first.
 */
#include "zuno_editor/element/qrcode/qrcode_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

QRCodeElementConfigPtr QRCodeElementConfig::copyWith(const QRCodeElementPatch &p) const
{
    auto c = std::make_shared<QRCodeElementConfig>(*this);
    detail::applyCommonPatch(*c, p);
    detail::assign(c->content, p.content);
    detail::assign(c->qrCodeType, p.qrCodeType);
    detail::assign(c->errorCorrectLevel, p.errorCorrectLevel);
    detail::assign(c->dataSourceList, p.dataSourceList);
    return c;
}

ElementConfigPtr QRCodeElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    return copyWith(detail::kindPatch<QRCodeElementPatch>(patch));
}

} // namespace zuno::editor
