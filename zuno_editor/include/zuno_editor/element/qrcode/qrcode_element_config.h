#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/public/data_source.h"

#include <QList>

namespace zuno::editor {

class QRCodeElementConfig;
using QRCodeElementConfigPtr = std::shared_ptr<const QRCodeElementConfig>;

/// Fields a two-dimensional code copy may replace.
struct QRCodeElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<QString> content;
    std::optional<QRCodeType> qrCodeType;
    std::optional<QRCodeErrorLevel> errorCorrectLevel;
    std::optional<QList<DataSource>> dataSourceList;
};

/// A QR Code, PDF417, Data Matrix or Aztec symbol.
class QRCodeElementConfig : public BaseElementConfig
{
public:
    QRCodeElementConfig() = default;

    QString content;
    QRCodeType qrCodeType = QRCodeType::QrCode;
    QRCodeErrorLevel errorCorrectLevel = QRCodeErrorLevel::Low;
    QList<DataSource> dataSourceList;
    /// The document that holds the element; not owned.
    DocumentRef editorConfigController;

    QRCodeElementConfigPtr copyWith(const QRCodeElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;
};

} // namespace zuno::editor
