/*
 * The barcode element's immutable model and the patch that edits it. Nothing changes a model in
 * place: copyWith takes any patch field, copyWithBase only the shared ones, and each returns a new
 * shared model. toElementWidget turns a model into its controller and view.
 */
#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/public/data_source.h"

#include <QList>

namespace zuno::editor {

class BarCodeElementConfig;
using BarCodeElementConfigPtr = std::shared_ptr<const BarCodeElementConfig>;

/// Fields a barcode copy may replace.
struct BarCodeElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<QString> content;
    std::optional<BarCodeEnumType> barCodeType;
    std::optional<double> fontSize;
    std::optional<QString> fontFamily;
    std::optional<BarcodeTextPositionType> textPositionType;
    std::optional<TextAlignType> alignType;
    // Replaces the whole source list at once, not single entries.
    std::optional<QList<DataSource>> dataSourceList;
};

/// A one-dimensional barcode with its human-readable text.
class BarCodeElementConfig : public BaseElementConfig
{
public:
    BarCodeElementConfig() = default;

    QString content;
    BarCodeEnumType barCodeType = BarCodeEnumType::Code128;
    // The controller refuses sizes below 0 and sizes whose text would be taller than the barcode.
    double fontSize = 20;
    QString fontFamily = defaultFontFamily();
    BarcodeTextPositionType textPositionType = BarcodeTextPositionType::Bottom;
    TextAlignType alignType = TextAlignType::Center;
    // An element without sources takes its text as content directly. Adding a source first turns
    // that content into a fixed-text source.
    QList<DataSource> dataSourceList;
    /// The document that holds the element; not owned.
    DocumentRef editorConfigController;

    BarCodeElementConfigPtr copyWith(const BarCodeElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;
    QString toString() const override;
};

} // namespace zuno::editor
