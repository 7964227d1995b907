#pragma once

#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/base/base_element_controller.h"

#include <QSizeF>

namespace zuno::editor {

/// The controller of one barcode element: holds its current model and applies its edits. It
/// keeps the barcode wider and taller than its human-readable text, measured whether the text is
/// shown or not.
class BarCodeConfigController : public BaseElementController
{
public:
    explicit BarCodeConfigController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const BarCodeElementConfig> config() const { return valueAs<BarCodeElementConfig>(); }
    /// Gives the source at `index` the value a printed label shows (a serial number's value, a
    /// fixed text, a column's cell) and widens the barcode to its text; an element without
    /// sources takes `text` as its content. A linked source keeps its link. No undo record.
    void updateDataSourceContent(const QString &text, int index);

    /// Size of the human-readable text of a barcode: its element content on one line, in its
    /// font family and size, without letter spacing.
    static QSizeF getBarcodeTextSize(const BarCodeElementConfig &config);

    /// Draws the element again after the element it shows has changed, widening it to its text.
    void updateController();
    /// Refused below 0 and when the text would be taller than the barcode; widens the barcode
    /// when the text would be wider.
    void updateFontSize(double fontSize);

    // Data sources. An index outside the list throws RangeError before anything is published.
    /// The source at `index` becomes a fixed text; the barcode widens to its text. Nothing
    /// happens on an empty list.
    void updateDataSourceToNormal(int index, const QString &text);
    /// Sets the connection text and the spreadsheet copy of the source at `index` (an empty
    /// path clears the copy); the size stays.
    void updateDatabaseLinkValue(const QString &connectionStr, const QString &excelLocalPath, int index);

    // Published only when the new width and height clear the text (strictly).
    void updateSize(double width, double height) override;
    void updateWidth(double width) override;
    void updateHeight(double height) override;
    void updateXW(double x, double width) override;
    void updateYH(double y, double height) override;
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

private:
    bool widthClearsText(double width) const;
    bool heightClearsText(double height) const;
};

} // namespace zuno::editor
