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

    // Data sources, with the list rules of the text element's. An index outside the list throws
    // RangeError before anything is published. Where a change can lengthen the human-readable
    // text the barcode widens to it; it never narrows. No operation takes an undo record.
    /// Appends `source`; an element without sources first gets a fixed text of its content.
    void addDataSource(const DataSource &source);
    /// Moves the source at `from` to `to` of the shortened list; the size stays.
    void moveDataSource(int from, int to);
    void deleteDataSource(int index);
    /// Switches the source at `index` to `type` with that type's values; an element without
    /// sources gets one new source of the type.
    void updateDataSourceType(TextDataSourceType type,
                              int index,
                              const QString &textValue = {},
                              const QString &cellValue = {},
                              const QString &startValue = {},
                              const QString &addedValue = {},
                              const QString &quantity = {},
                              const QString &elementValue = {});
    /// The source at `index` becomes a fixed text. Nothing happens on an empty list.
    void updateDataSourceToNormal(int index, const QString &text);
    /// Sets the connection text and the spreadsheet copy of the source at `index` (an empty
    /// path clears the copy); the size stays.
    void updateDatabaseLinkValue(const QString &connectionStr, const QString &excelLocalPath, int index);
    /// Binds the source at `index` to a table or sheet column and shows its first value (an
    /// empty path keeps the copy); the size stays.
    void updateDatabaseLinkFirstValue(const QString &connectionStr,
                                      const QString &excelLocalPath,
                                      const QString &tableName,
                                      const QString &columnName,
                                      const QString &firstValue,
                                      int index);
    /// Another column of the source's connection, with its first value.
    void updateDatabaseColumnNameValue(const QString &columnName, const QString &firstValue, int index);
    void updateElementValueContent(const QString &elementId, const QString &elementValue, int index);
    void updateSerialSequenceType(SequenceType type, const QString &startValue, int index);
    void updateSerialFirstValue(const QString &startValue, int index);
    /// Nothing happens on an empty list; the size stays.
    void updateSerialStepValue(const QString &addedValue, int index);
    /// The size stays.
    void updateSerialCountValue(const QString &quantity, int index);

    // Published only when the new width and height clear the text (strictly).
    void updateSize(double width, double height) override;
    void updateWidth(double width) override;
    void updateHeight(double height) override;
    void updateXW(double x, double width) override;
    void updateYH(double y, double height) override;
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

private:
    /// Publishes the sources, widened to their text when asked.
    void publishSources(const QList<DataSource> &list, bool widen);
    bool widthClearsText(double width) const;
    bool heightClearsText(double height) const;
};

} // namespace zuno::editor
