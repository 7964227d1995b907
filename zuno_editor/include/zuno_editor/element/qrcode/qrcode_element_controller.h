#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"

namespace zuno::editor {

/// The controller of one two-dimensional code element: holds its current model and applies its
/// edits. Resizing keeps the code's proportions; a PDF417 symbol is 7.5 times as wide as tall.
class QRCodeElementController : public BaseElementController
{
public:
    explicit QRCodeElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const QRCodeElementConfig> config() const { return valueAs<QRCodeElementConfig>(); }
    /// As the barcode's; the size stays.
    void updateDataSourceContent(const QString &text, int index);

    /// Sets the symbol type; the height becomes the width (PDF417: the width / 7.5).
    void updateQRCodeType(QRCodeType type);

    // Data sources, as the barcode's; the size never changes through them.
    void addDataSource(const DataSource &source);
    void moveDataSource(int from, int to);
    void deleteDataSource(int index);
    void updateDataSourceType(TextDataSourceType type,
                              int index,
                              const QString &textValue = {},
                              const QString &cellValue = {},
                              const QString &startValue = {},
                              const QString &addedValue = {},
                              const QString &quantity = {},
                              const QString &elementValue = {});
    void updateDataSourceToNormal(int index, const QString &text);
    void updateDatabaseLinkValue(const QString &connectionStr, const QString &excelLocalPath, int index);
    void updateDatabaseLinkFirstValue(const QString &connectionStr,
                                      const QString &excelLocalPath,
                                      const QString &tableName,
                                      const QString &columnName,
                                      const QString &firstValue,
                                      int index);
    void updateDatabaseColumnNameValue(const QString &columnName, const QString &firstValue, int index);
    void updateElementValueContent(const QString &elementId, const QString &elementValue, int index);
    void updateSerialSequenceType(SequenceType type, const QString &startValue, int index);
    void updateSerialFirstValue(const QString &startValue, int index);
    void updateSerialStepValue(const QString &addedValue, int index);
    void updateSerialCountValue(const QString &quantity, int index);

    /// The new width with a height in proportion; the given height is not used.
    void updateSize(double width, double height) override;
    /// As `updateSize`, moving the element so that the corner opposite `type` keeps its place
    /// (for a square code; the move follows the change of the height).
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

private:
    void publishSources(const QList<DataSource> &list);
    double proportionalHeight(double width) const;
};

} // namespace zuno::editor
