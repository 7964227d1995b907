/*
 * Builds modified copies of a barcode config and formats it for logs. copyWith copies the whole
 * config into a new shared object and applies a patch to the copy, so the original is never
 * changed. copyWithBase lets code that knows only the base patch still get a barcode config back.
 */
#include "zuno_editor/element/barcode/barcode_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

BarCodeElementConfigPtr BarCodeElementConfig::copyWith(const BarCodeElementPatch &p) const
{
    auto c = std::make_shared<BarCodeElementConfig>(*this);
    // The common geometry and state fields are applied first, then the barcode's own fields from
    // the same patch.
    detail::applyCommonPatch(*c, p);
    detail::assign(c->content, p.content);
    detail::assign(c->barCodeType, p.barCodeType);
    detail::assign(c->fontSize, p.fontSize);
    detail::assign(c->fontFamily, p.fontFamily);
    detail::assign(c->textPositionType, p.textPositionType);
    detail::assign(c->alignType, p.alignType);
    detail::assign(c->dataSourceList, p.dataSourceList);
    return c;
}

ElementConfigPtr BarCodeElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    // The base patch is converted to the barcode patch type, so the result is still a
    // BarCodeElementConfig rather than a plain base config.
    return copyWith(detail::kindPatch<BarCodeElementPatch>(patch));
}

QString BarCodeElementConfig::toString() const
{
    return QStringLiteral("BarcodeElementConfig{") + baseFieldsText()
           + QStringLiteral(", content: ") + content + QStringLiteral(", barCodeType: ")
           + editor::toText(barCodeType) + QStringLiteral(", fontSize: ") + doubleText(fontSize)
           + QStringLiteral(", fontFamily: ") + fontFamily
           + QStringLiteral(", textPositionType: ") + editor::toText(textPositionType)
           + QStringLiteral(", alignType: ") + editor::toText(alignType) + u'}';
}

} // namespace zuno::editor
