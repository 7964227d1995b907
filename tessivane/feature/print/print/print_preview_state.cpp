/*
 * Implements the value logic of the print preview state. copyWith builds a changed copy from a
 * Patch, and the loading and error helpers are copyWith calls that set or clear the two transient
 * texts. The other helpers answer questions about the design and its sources: how many pages a
 * record list fills, whether any source needs column data or serial numbers, which sources an
 * element carries, and the cache key of a column. Each returns a new value and leaves the state it
 * is called on unchanged.
 */
#include "feature/print/print/print_preview_state.h"

#include "model/sql/data_base_model.h"
#include "model/sql/database_util.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/utils/string_ext.h>

namespace tessivane::print {

using zuno::editor::DataSource;
using zuno::editor::TextDataSourceType;

PrintPreviewState PrintPreviewState::copyWith(const Patch &patch) const
{
    // The copy starts as the whole current state, so the controller keeps its current value unless
    // the patch holds one.
    PrintPreviewState next = *this;
    // The patch field is an optional around a shared pointer, so a set but empty pointer drops the
    // controller.
    if (patch.editorConfigController) {
        next.editorConfigController = *patch.editorConfigController;
    }
    next.indexPage = zuno::applyValue(indexPage, patch.indexPage);
    next.totalPage = zuno::applyValue(totalPage, patch.totalPage);
    next.printDataRange = zuno::applyValue(printDataRange, patch.printDataRange);
    next.pageType = zuno::applyValue(pageType, patch.pageType);
    next.pageRange = zuno::applyValue(pageRange, patch.pageRange);
    next.cacheMap = zuno::applyValue(cacheMap, patch.cacheMap);
    next.dataList = zuno::applyValue(dataList, patch.dataList);
    next.selectDataList = zuno::applyValue(selectDataList, patch.selectDataList);
    next.currentImage = zuno::applyValue(currentImage, patch.currentImage);
    next.columnNameList = zuno::applyValue(columnNameList, patch.columnNameList);
    next.scanHints = zuno::applyValue(scanHints, patch.scanHints);
    next.context = zuno::applyValue(context, patch.context);
    // The two transient texts go through applyOptional with zuno::OptionalArg, so a patch can
    // clear them as well as set them.
    next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
    next.printCancellable = zuno::applyValue(printCancellable, patch.printCancellable);
    next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
    return next;
}

PrintPreviewState PrintPreviewState::loadingMsgState(const std::optional<QString> &text) const
{
    // A none text is still wrapped as the argument's value, so it reaches copyWith as a request to
    // take the overlay away.
    zuno::Optional<QString> load;
    load.value = text;
    return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
}

PrintPreviewState PrintPreviewState::errorMsgState(const QString &text) const
{
    return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
}

int PrintPreviewState::getTotalPage(const QList<PrintDataModel> &records) const
{
    // Without a loaded design there is no page layout, so the count is 0, just as it is for no
    // records.
    if (records.isEmpty() || !editorConfigController) {
        return 0;
    }
    const auto &design = *editorConfigController->value();
    // Rows and columns below 1 count as 1, so perPage is at least 1 and the division below cannot
    // be by zero.
    const qsizetype perPage = qMax(1, design.row) * qMax(1, design.column);
    // This is ceiling division in integers. With 7 records on a 2 × 2 design, (7 + 4 − 1) / 4 = 2
    // pages; 9 records give 3.
    return int((records.size() + perPage - 1) / perPage);
}

bool PrintPreviewState::isContainSqlAndSerialNumber() const
{
    if (!editorConfigController) {
        return false;
    }
    const QList<DataSource> sources = editorConfigController->getEditorAllDataSource();
    // A single Sql or SerialNumber source is enough to make the answer true.
    return std::any_of(sources.cbegin(), sources.cend(), [](const DataSource &s) {
        return s.type == TextDataSourceType::Sql || s.type == TextDataSourceType::SerialNumber;
    });
}

QList<DataSource> PrintPreviewState::getElementDataSourceList(
    const zuno::editor::BaseElementController &controller)
{
    using namespace zuno::editor;
    // The casts are tried in turn and the first match wins; any other controller kind falls
    // through to an empty list.
    if (const auto *text = dynamic_cast<const TextElementController *>(&controller)) {
        return text->config()->dataSourceList;
    }
    if (const auto *barcode = dynamic_cast<const BarCodeConfigController *>(&controller)) {
        return barcode->config()->dataSourceList;
    }
    if (const auto *code = dynamic_cast<const QRCodeElementController *>(&controller)) {
        return code->config()->dataSourceList;
    }
    return {};
}

QString PrintPreviewState::buildCacheKey(const DataSource &source)
{
    // The whole place a column is read from goes into the key: two servers with a database of
    // the same name, or two workbooks of the same file name, never share their values.
    switch (sql::DatabaseUtil::getSqlType(source)) {
    case sql::SQLType::Sql: {
        // The connection string is parsed so that host, port and database all enter the key. With
        // host h, port 3306, no database, table t and column c, the key is "h:3306/_t_c".
        const sql::DataBaseModel model = sql::DataBaseModel::fromConnectionString(
            source.connectionStr);
        return model.host + u':' + model.port + u'/' + model.database.value_or(QString()) + u'_'
               + source.tableName + u'_' + source.columnName;
    }
    case sql::SQLType::Excel: {
        // The connection string is used when it is set, and the local path otherwise.
        const QString &place = source.connectionStr.isEmpty() ? source.excelLocalPath
                                                              : source.connectionStr;
        return place + u'_' + source.tableName + u'_' + source.columnName;
    }
    // Unknown sources yield an empty key.
    case sql::SQLType::Unknown:
        break;
    }
    return {};
}

QString PrintPreviewState::getSerialNumber(qint64 position, const DataSource &source)
{
    // The text comes entirely from the editor engine's serialTextAt.
    return zuno::editor::StringExt::serialTextAt(source, position);
}

} // namespace tessivane::print
