#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/text/text_element_config.h"

#include <QSizeF>

namespace zuno::editor {

/// The controller of one text element (and, through DateElementController, of a date element).
/// It is where a text's box follows its text: every change of what the text looks like measures
/// it again and publishes the new size with the change. Publishes never take an undo record.
class TextElementController : public BaseElementController
{
public:
    explicit TextElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    TextElementConfigPtr config() const { return valueAs<TextElementConfig>(); }

    /// The size of `config` laid out in its arrangement, raised to its minimum size, in the
    /// text's own direction.
    QSizeF getTextSize(const TextElementConfig &config) const;

    void updateContent(const QString &text);
    void updatePrefixContent(const QString &text);
    void updateSuffixContent(const QString &text);
    /// Measures again after the element this one shows has changed.
    void updateController();
    /// Replaces the sources by one fixed text holding the value shown now.
    void resetController();
    void updateFontSize(double size);
    void updateFontFamily(const QString &family);
    void updateBold(bool bold);
    void updateTextAlign(TextAlignType type);
    void updateIsWordWrap(bool wrap);
    void updateLineSpace(double space);
    void updateWordSpace(double space);

    void updateSize(double width, double height) override;
    void updateWidth(double width) override;
    void updateHeight(double height) override;
    void updateXW(double x, double width) override;
    void updateYH(double y, double height) override;
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

    // Data sources. An index outside the list throws RangeError before anything is published.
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
    void updateDataSourceContent(const QString &text, int index);
    void updateDataSourceToNormal(int index, const QString &text);
    void updateDatabaseLinkValue(const QString &connectionStr, const QString &excelLocalPath, int index);
    void updateDatabaseLinkFirstValue(const QString &connectionStr,
                                      const QString &excelLocalPath,
                                      const QString &tableName,
                                      const QString &columnName,
                                      const QString &firstValue,
                                      int index);
    void updateSheetColumnValue(const QString &tableName,
                                const QString &columnName,
                                const QString &firstValue,
                                const QString &querySql,
                                int index);
    void updateElementValueContent(const QString &elementId, const QString &elementValue, int index);
    void updateSerialSequenceType(SequenceType type, const QString &startValue, int index);
    void updateSerialFirstValue(const QString &startValue, int index);
    void updateSerialStepValue(const QString &addedValue, int index);
    void updateSerialCountValue(const QString &quantity, int index);

protected:
    /// Publishes `patch` on the current model (never with an undo record).
    void publish(TextElementPatch patch);
    /// The measured size put on the canvas: swapped for a turned element.
    static QSizeF onCanvas(const QSizeF &size, const TextElementConfig &config);

private:
    QSizeF measureByArrangement(const TextElementConfig &config) const;
    void applyRuleA(TextElementPatch patch);
    void applyRuleB(TextElementPatch patch);
    void applyRuleC(TextElementPatch patch);
    TextElementConfigPtr candidate(const TextElementPatch &patch) const;
    /// Replaces the source at `index` (checked) with `change` applied, re-measures when asked,
    /// and publishes.
    void changeSource(int index, bool remeasure, const std::function<DataSource(const DataSource &)> &change);
    void publishSources(QList<DataSource> list, bool remeasure);
    void refreshContent();
};

} // namespace zuno::editor
