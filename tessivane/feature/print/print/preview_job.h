#pragma once

#include "feature/print/print/print_data_model.h"
#include "model/enums/print_enums.h"
#include "tessivane_export.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane::print {

struct PrintPreviewState;

/// What a print draws its labels at: `dpi` image pixels per inch (the printer's dots, or the
/// print resolution of a PDF), with every symbol module a whole number of the dots of a
/// `symbolDpi` printer. Nothing drawn for a printer is resampled afterwards.
struct TESSIVANE_EXPORT PrintRaster
{
    double dpi = 203;
    double symbolDpi = 203;
    double pxPerMm() const { return dpi / 25.4; }
};

/// Renders the labels of one loaded design: writes a record's values into the design's elements
/// and draws the label at once, so the label shows that record's values only, also what other
/// elements take from them. The canvas picture is fetched once, before the first label; every
/// render after it runs without waiting, so renders never interleave.
class TESSIVANE_EXPORT LabelRenderer
{
public:
    /// The time date elements showing the current time take (milliseconds since the epoch).
    using Clock = std::function<qint64()>;

    /// `clock`: the wall clock when none is given.
    explicit LabelRenderer(std::shared_ptr<zuno::editor::LabelEditorConfigController> controller,
                           Clock clock = {});

    /// A renderer of the same design that draws its labels for a printer at `raster` (label size
    /// times its dots per millimetre) instead of the preview's pixels.
    std::shared_ptr<LabelRenderer> forPrint(PrintRaster raster) const;

    const std::shared_ptr<zuno::editor::LabelEditorConfigController> &controller() const
    {
        return m_controller;
    }

    /// The label of the record at `position` (from 0) with the values of `cache`; date
    /// elements showing the current time show `at`, or the clock's time when it is drawn.
    /// Throws when the canvas picture cannot be had or the label cannot be drawn.
    QCoro::Task<QImage> render(int position,
                               QHash<QString, QStringList> cache,
                               std::optional<qint64> at = std::nullopt);

    /// The clock's time now.
    qint64 now() const { return m_clock(); }

    /// Writes the record's values into the elements (no drawing).
    void writeRecord(int position, const QHash<QString, QStringList> &cache);

private:
    QImage draw();

    std::shared_ptr<zuno::editor::LabelEditorConfigController> m_controller;
    Clock m_clock;
    std::optional<QImage> m_picture;
    std::optional<PrintRaster> m_raster;
    /// A print's label drawn last, shared with its page: the next label is drawn into it once
    /// the page has let go of it, so the labels of a job reuse one block of memory.
    QImage m_lastLabel;
};

/// A barcode that prints too narrow to scan: what it shows and the box width it needs.
struct NarrowBarcode
{
    QString content;
    double neededMm = 0;
    friend bool operator==(const NarrowBarcode &, const NarrowBarcode &) = default;
};

/// What page images are made from: the preview's design, records, selection and column cache as
/// they were when it was taken. A page image needs nothing else, so a print job made from one
/// prints what the user saw when pressing print, whatever the preview does meanwhile.
struct TESSIVANE_EXPORT PreviewJob
{
    std::shared_ptr<LabelRenderer> renderer;
    QList<PrintDataModel> dataList;
    QList<PrintDataModel> selectDataList;
    QHash<QString, QStringList> cacheMap;
    int totalPage = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    int row = 1;
    int column = 1;
    double rowSpace = 0;
    double columnSpace = 0;
    /// The design reads columns or counts serial numbers.
    bool hasRecordValues = false;
    /// The time every label of a print job shows, taken once when the job is made; none for the
    /// screen, whose labels show the time they are drawn at.
    std::optional<qint64> printTime;
    /// Set for a print: pages are drawn at the printer's resolution, each exactly the page box in
    /// its dots (floor(W × dots per mm) × floor(H × dots per mm)), from labels rendered for it;
    /// the labels kept for the screen are not used.
    std::optional<PrintRaster> raster;
    /// Called with the record number and its label image when one is rendered (the preview
    /// keeps them); none for print jobs, which keep no label.
    std::function<void(int index, const QImage &label)> onLabelRendered;

    static std::shared_ptr<PreviewJob> of(const PrintPreviewState &state,
                                          std::shared_ptr<LabelRenderer> renderer);
    /// The same for a print at `raster`; every label of it shows the time of now, taken once.
    static std::shared_ptr<PreviewJob> forPrint(const PrintPreviewState &state,
                                                const std::shared_ptr<LabelRenderer> &renderer,
                                                PrintRaster raster);

    /// The page box W × H in millimetres: one sheet of the layout, unturned.
    double pageWidthMm() const { return labelWidth * column + columnSpace * (column - 1); }
    double pageHeightMm() const { return labelHeight * row + rowSpace * (row - 1); }

    /// The page's image turned by `direction`; none for a page outside 0 .. totalPage - 1.
    QCoro::Task<std::optional<QImage>> pageImage(int page, PrintDirectionType direction);
    /// The label of a record: its kept image, else rendered now.
    QCoro::Task<QImage> labelImage(PrintDataModel record);
    /// The page grid of `records` at 10 px/mm (at the print raster for a print): gaps in
    /// 0xFFF5F8FC, a white cell without record.
    QCoro::Task<QImage> buildGroupImage(QList<PrintDataModel> records);
    /// The barcodes of page `page`'s labels whose boxes give their modules less than one dot of
    /// a `dpi` printer, each once. Writes the records' values into the design, as a render does.
    QList<NarrowBarcode> tooNarrowBarcodes(int page, double dpi) const;
    /// The page box in the print raster's dots (empty without a raster).
    QSize printPageSize() const;

private:
    QCoro::Task<QImage> buildPrintGroupImage(QList<PrintDataModel> records);
    QImage onPrintPage(const QImage &image) const;

    /// A print's page of several labels made last, drawn over by the next once nothing holds it.
    QImage m_lastPage;
};

/// The image turned by `direction` (unchanged for `Rotate0`).
TESSIVANE_EXPORT QImage turnImage(const QImage &image, PrintDirectionType direction);

} // namespace tessivane::print
