#pragma once

#include "feature/print/print/print_data_model.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>
#include <zuno_optional/optional.h>

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zuno::editor {
class BaseElementController;
class LabelEditorConfigController;
} // namespace zuno::editor

namespace tessivane::print {

/// Which pages a print takes.
enum class PageType {
    All,
    CurrentPage,
    PageRange
};

/// The print preview: the design loaded into the preview's own document controller, its data
/// records (one per label) and the selected ones, the page on show with its image, the page
/// choice of the dialog, the column cache and the transient loading and error texts.
struct TESSIVANE_EXPORT PrintPreviewState
{
    /// The preview's own document controller holding the loaded design; none before the first
    /// opening. Replaced at each opening.
    std::shared_ptr<zuno::editor::LabelEditorConfigController> editorConfigController;
    /// The page on show, from 0; -1 until the first page image is made.
    int indexPage = -1;
    /// Pages of the selected records.
    int totalPage = 0;
    /// The selected record numbers as ranges ("1-3,5,7-8").
    QString printDataRange;
    PageType pageType = PageType::All;
    /// The page-range input as typed.
    QString pageRange;
    /// The values of each bound column by cache key (`buildCacheKey`), header row left out. Only
    /// ever replaced by a new map; lives as long as the state machine.
    QHash<QString, QStringList> cacheMap;
    /// All records, in record order.
    QList<PrintDataModel> dataList;
    /// The selected records, in record order.
    QList<PrintDataModel> selectDataList;
    /// The image of the page on show, turned by the print direction; null when there is none.
    QImage currentImage;
    /// One title per record value: the column name of a bound column, "Text" for a serial number.
    QStringList columnNameList;
    /// One notice per barcode of the page on show that cannot be scanned once printed: its box
    /// is too narrow for one printer dot per module (with the width it needs).
    QStringList scanHints;
    /// The dialog showing this preview; once it is gone, a Bluetooth print is not sent.
    QPointer<QObject> context;
    /// While set, the dialog shows its progress overlay with this text (empty: the mark alone).
    std::optional<QString> loadMsg;
    /// While a system print makes its pages: the progress overlay offers to cancel it.
    bool printCancellable = false;
    /// When set, the dialog shows it in a tip dialog.
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<std::shared_ptr<zuno::editor::LabelEditorConfigController>>
            editorConfigController;
        std::optional<int> indexPage;
        std::optional<int> totalPage;
        std::optional<QString> printDataRange;
        std::optional<PageType> pageType;
        std::optional<QString> pageRange;
        std::optional<QHash<QString, QStringList>> cacheMap;
        std::optional<QList<PrintDataModel>> dataList;
        std::optional<QList<PrintDataModel>> selectDataList;
        std::optional<QImage> currentImage;
        std::optional<QStringList> columnNameList;
        std::optional<QStringList> scanHints;
        std::optional<QPointer<QObject>> context;
        zuno::OptionalArg<QString> loadMsg;
        std::optional<bool> printCancellable;
        zuno::OptionalArg<QString> errorMsg;
    };

    PrintPreviewState copyWith(const Patch &patch) const;

    /// `text` none takes the progress overlay away; the error text goes either way.
    PrintPreviewState loadingMsgState(const std::optional<QString> &text) const;
    /// The overlay goes and the tip dialog shows `text`.
    PrintPreviewState errorMsgState(const QString &text) const;

    /// Pages the records fill: their number divided by the labels of one page (rows × columns of
    /// the loaded design), rounded up; 0 records give 0 pages.
    int getTotalPage(const QList<PrintDataModel> &records) const;
    /// Whether any data source of the design (elements and table cells) reads a column or counts
    /// a serial number.
    bool isContainSqlAndSerialNumber() const;

    /// The data sources of a text or date, barcode or two-dimensional code element; none for
    /// other elements.
    static QList<zuno::editor::DataSource>
    getElementDataSourceList(const zuno::editor::BaseElementController &controller);
    /// The column cache key of a bound source: "<database>_<table>_<column>" for MySQL,
    /// "<file name>_<sheet>_<column>" for a spreadsheet (the file name without folders and
    /// without anything from its first "."), "" for anything else.
    static QString buildCacheKey(const zuno::editor::DataSource &source);
    /// The text of a serial source for the record at `position` (from 0): the start value plus
    /// position × step in the source's base, padded and cased after the start value. Throws
    /// the engine's FormatError or RangeError when the start or step is not a number of its base.
    static QString getSerialNumber(qint64 position, const zuno::editor::DataSource &source);

    friend bool operator==(const PrintPreviewState &, const PrintPreviewState &) = default;
};

} // namespace tessivane::print
