/*
 * Turns a design and a list of records into label and page images, both for the preview screen and
 * for prints. LabelRenderer writes one record's column and serial-number values into the design's
 * elements and then draws at once, either at the preview's canvas pixels or at a print raster.
 * PreviewJob holds a copy of the preview's records, selection and column cache. For each page it
 * asks its renderer for each record's label and lays out either one label or a row × column grid
 * with gaps, then turns the page by the print direction. A print's renderer and job reuse their
 * last label and page buffers once nothing else holds them.
 */
#include "feature/print/print/preview_job.h"

#include "feature/print/print/print_preview_state.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/public/barcode_utils.h>
#include <zuno_editor/utils/text_content_utils.h>
#include <zuno_image_processor/zuno_image_processor.h>

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessivane::print {

using zuno::editor::DataSource;
using zuno::editor::TextDataSourceType;

namespace {

// The colour between the labels of a page.
constexpr QRgb pageGapColour = 0xFFF5F8FC;

// The value a source shows on the record at `position`, or none when it keeps its own.
std::optional<QString> recordValue(const DataSource &source,
                                   int position,
                                   const QHash<QString, QStringList> &cache)
{
    // Only Sql and SerialNumber sources give a per-record value. Normal and ElementValue sources
    // keep what the design shows, and so does an Sql source whose column is not cached or is too
    // short. For example, a cached column of 3 values asked for position 3 gives none, so the
    // element keeps its current text.
    switch (source.type) {
    case TextDataSourceType::Sql: {
        // A key that comes back empty counts as no cached column, even if the hash holds an entry
        // under it.
        const QString key = PrintPreviewState::buildCacheKey(source);
        const auto column = cache.constFind(key);
        if (!key.isEmpty() && column != cache.cend() && position < column->size()) {
            return column->at(position);
        }
        return std::nullopt;
    }
    case TextDataSourceType::SerialNumber:
        // Serial numbers are computed from the position on each call and are never cached.
        return PrintPreviewState::getSerialNumber(position, source);
    case TextDataSourceType::Normal:
    case TextDataSourceType::ElementValue:
        break;
    }
    return std::nullopt;
}

// Only text, barcode and QR code controllers take a source value; any other element is left as it
// is. `index` is the source's place in the element's list, so an element with several sources
// receives each value in its own slot.
void showValue(zuno::editor::BaseElementController &element, const QString &value, int index)
{
    using namespace zuno::editor;
    if (auto *text = dynamic_cast<TextElementController *>(&element)) {
        text->updateDataSourceContent(value, index);
    } else if (auto *barcode = dynamic_cast<BarCodeConfigController *>(&element)) {
        barcode->updateDataSourceContent(value, index);
    } else if (auto *code = dynamic_cast<QRCodeElementController *>(&element)) {
        code->updateDataSourceContent(value, index);
    }
}

} // namespace

// An empty clock is replaced by the wall clock, so `m_clock` is always callable; `render` and
// `now` call it without a check.
LabelRenderer::LabelRenderer(std::shared_ptr<zuno::editor::LabelEditorConfigController> controller,
                             Clock clock)
    : m_controller(std::move(controller))
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentMSecsSinceEpoch))
{}

void LabelRenderer::writeRecord(int position, const QHash<QString, QStringList> &cache)
{
    using namespace zuno::editor;
    const QList<ElementWidgetPtr> elements = m_controller->getElementList();
    for (const ElementWidgetPtr &view : elements) {
        BaseElementController &element = view->controller();
        // A table's cells carry their own source lists, so a table is written cell by cell through
        // its controller and skips the element-wide path below.
        if (auto *table = dynamic_cast<TableElementController *>(&element)) {
            // A cell shows the value of its first source (the only one a cell is given).
            const QList<TextElementConfigPtr> cells = table->config()->textList;
            for (const TextElementConfigPtr &cell : cells) {
                if (cell->dataSourceList.isEmpty()) {
                    continue;
                }
                if (const auto value = recordValue(cell->dataSourceList.first(), position, cache)) {
                    table->updateDataSourceContent(*cell, *value);
                }
            }
            continue;
        }
        const QList<DataSource> sources = PrintPreviewState::getElementDataSourceList(element);
        // Set only when at least one source of this element took a value; associated elements are
        // refreshed only then, and only for an element with an id.
        bool changed = false;
        for (int s = 0; s < sources.size(); ++s) {
            if (const auto value = recordValue(sources.at(s), position, cache)) {
                showValue(element, *value, s);
                changed = true;
            }
        }
        // Elements that show this one's value are measured for it again; what they show is
        // read from this element when the label is drawn.
        const QString id = element.value()->elementId;
        if (changed && !id.isEmpty()) {
            m_controller->updateAssociatedElement(id);
        }
    }
}

QCoro::Task<QImage> LabelRenderer::render(int position,
                                          QHash<QString, QStringList> cache,
                                          std::optional<qint64> at)
{
    // The canvas picture is fetched once per renderer, on its first render, and this is the only
    // suspension point. `forPrint` copies the picture as it is at that moment, so a print renderer
    // made after the first render never fetches again.
    if (!m_picture) {
        auto fetching = zuno::editor::FileReadWriteUtils::fetchCanvasPicture(m_controller.get());
        const QImage picture = co_await fetching;
        m_picture = picture;
    }
    // From here on nothing waits: the values written are the ones drawn.
    writeRecord(position, cache);
    // A print job passes `at`, so every label it draws shows the same time. The screen passes
    // none, so the clock is read again for each label.
    m_controller->refreshSystemDateElements(at.value_or(m_clock()));
    co_return draw();
}

// The copy shares the controller and the clock, so records it writes change the same design the
// preview's renderer draws. The picture is copied as it stands, which may still be none;
// `m_lastLabel` is not copied, so the copy starts without a buffer.
std::shared_ptr<LabelRenderer> LabelRenderer::forPrint(PrintRaster raster) const
{
    auto renderer = std::make_shared<LabelRenderer>(m_controller, m_clock);
    renderer->m_picture = m_picture;
    renderer->m_raster = raster;
    return renderer;
}

QImage LabelRenderer::draw()
{
    using namespace zuno::editor::FileReadWriteUtils;
    // `m_raster` is set only through `forPrint`, so the preview's own renderer always takes the
    // canvas branch below.
    if (m_raster) {
        // Drawn at the printer's dots: symbols keep whole dots, nothing is scaled afterwards.
        // The label drawn before is drawn over once its page is done with it.
        m_lastLabel = renderPrintImage(*m_controller, fetchedPicture(m_picture.value_or(QImage())),
                                       m_raster->pxPerMm(), m_raster->symbolDpi,
                                       std::exchange(m_lastLabel, QImage()));
        return m_lastLabel;
    }
    // Screen labels are drawn at the canvas pixels and not kept by the renderer.
    return renderCanvasImage(*m_controller, fetchedPicture(m_picture.value_or(QImage())));
}

// Copies the state's records, selection, cache and page count, so later state changes do not reach
// the job. Without a controller the label size stays 0 and the grid 1 × 1. Row and column are
// clamped to at least 1 so `perPage` and the grid loops are never zero; for example, a design with
// row 0 and column 3 gives a 1 × 3 grid.
std::shared_ptr<PreviewJob> PreviewJob::of(const PrintPreviewState &state,
                                           std::shared_ptr<LabelRenderer> renderer)
{
    auto job = std::make_shared<PreviewJob>();
    job->renderer = std::move(renderer);
    job->dataList = state.dataList;
    job->selectDataList = state.selectDataList;
    job->cacheMap = state.cacheMap;
    job->totalPage = state.totalPage;
    job->hasRecordValues = state.isContainSqlAndSerialNumber();
    if (state.editorConfigController) {
        const auto &design = *state.editorConfigController->value();
        job->labelWidth = design.width;
        job->labelHeight = design.height;
        job->row = qMax(1, design.row);
        job->column = qMax(1, design.column);
        job->rowSpace = design.rowSpace;
        job->columnSpace = design.columnSpace;
    }
    return job;
}

std::shared_ptr<PreviewJob> PreviewJob::forPrint(const PrintPreviewState &state,
                                                 const std::shared_ptr<LabelRenderer> &renderer,
                                                 PrintRaster raster)
{
    // A null renderer gives a job without one, and `pageImage` then returns none for every page.
    auto job = of(state, renderer ? renderer->forPrint(raster) : nullptr);
    job->raster = raster;
    // Pages are made one after the other, some later (Bluetooth tasks): all show this time.
    job->printTime = renderer ? std::optional(renderer->now()) : std::nullopt;
    return job;
}

QCoro::Task<std::optional<QImage>> PreviewJob::pageImage(int page, PrintDirectionType direction)
{
    if (page < 0 || page >= totalPage || !renderer) {
        co_return std::nullopt;
    }
    QImage image;
    // With one label per page, the page number is the position in the selection. For example, page
    // 4 shows `selectDataList[4]`, whose `index` may be 12 if records were left out.
    if (row == 1 && column == 1) {
        // `totalPage` comes from the state and can be larger than the selection; a page past the
        // selection gives none.
        if (page >= selectDataList.size()) {
            co_return std::nullopt;
        }
        auto making = labelImage(selectDataList.at(page));
        image = co_await making;
        // Only prints pad a single label to the page box; the screen shows the label at its own
        // size.
        if (raster) {
            image = onPrintPage(image);
        }
    } else {
        // The product is taken in `qsizetype` before slicing. For a 2 × 3 grid, page 1 takes
        // selection entries 6 to 11; the last page may hold fewer, and its empty cells are painted
        // white.
        const qsizetype perPage = qsizetype(row) * column;
        QList<PrintDataModel> records = selectDataList.mid(page * perPage, perPage);
        // A label without changing data fills the whole sheet.
        if (!hasRecordValues && selectDataList.size() == 1) {
            records = QList<PrintDataModel>(perPage, selectDataList.first());
        }
        auto making = buildGroupImage(records);
        image = co_await making;
    }
    // The turn comes last, after any print padding, so padding is done in the unturned page box.
    co_return turnImage(image, direction);
}

QCoro::Task<QImage> PreviewJob::labelImage(PrintDataModel record)
{
    // Record numbers count from 1, while positions in `dataList` and in the cache columns count
    // from 0.
    const int position = record.index - 1;
    // The labels kept for the screen are at the preview's pixels, and show the time they were
    // drawn at: a print draws its own, at its dots and its time.
    if (!raster && position >= 0 && position < dataList.size()
        && !dataList.at(position).imageBytes.isNull()) {
        co_return dataList.at(position).imageBytes;
    }
    // `printTime` is none for the screen, so the renderer reads its clock now; a print passes the
    // time taken when the job was made.
    auto rendering = renderer->render(position, cacheMap, printTime);
    const QImage label = co_await rendering;
    // Only screen jobs set this callback; print jobs leave it empty and keep no label.
    if (onLabelRendered) {
        onLabelRendered(record.index, label);
    }
    co_return label;
}

// Even though the job is const, each record of the page is written into the design the renderer
// shares, so afterwards the design shows the page's last record. Duplicates, matched on both
// content and needed width, are listed once.
QList<NarrowBarcode> PreviewJob::tooNarrowBarcodes(int page, double dpi) const
{
    using namespace zuno::editor;
    if (page < 0 || page >= totalPage || !renderer) {
        return {};
    }
    // The grid slice is used even for 1 × 1, where `perPage` of 1 gives the page's single record.
    const qsizetype perPage = qsizetype(row) * column;
    const QList<PrintDataModel> records = selectDataList.mid(page * perPage, perPage);
    const LabelEditorConfigController &design = *renderer->controller();
    QList<NarrowBarcode> found;
    for (const PrintDataModel &record : records) {
        renderer->writeRecord(record.index - 1, cacheMap);
        for (const ElementWidgetPtr &view : design.getElementList()) {
            // `valueAs` gives null for elements that are not barcodes; those are skipped.
            const auto barcode = view->controller().valueAs<BarCodeElementConfig>();
            if (!barcode) {
                continue;
            }
            // A barcode whose modules fit the `dpi` printer gives none and is not listed.
            const auto needed = BarcodeUtils::tooNarrowToScan(*barcode, design.getCanvasRatio(), dpi);
            if (!needed) {
                continue;
            }
            const NarrowBarcode narrow{TextContentUtils::getElementContent(*barcode), *needed};
            if (!found.contains(narrow)) {
                found.append(narrow);
            }
        }
    }
    return found;
}

QSize PreviewJob::printPageSize() const
{
    // Without a raster the size is empty, and `onPrintPage` then leaves images as they are. The
    // `1e-9` keeps a product that is a whole number in exact arithmetic from flooring one short.
    // For example, 50 mm at 203 dpi gives 50 × 7.9921 = 399.6, which becomes 399 dots.
    if (!raster) {
        return {};
    }
    // A whole number of pixels a millimetre gives whole pixels for whole millimetres, whatever
    // the rounding of the last bit.
    return {int(std::floor(pageWidthMm() * raster->pxPerMm() + 1e-9)),
            int(std::floor(pageHeightMm() * raster->pxPerMm() + 1e-9))};
}

QImage PreviewJob::onPrintPage(const QImage &image) const
{
    const QSize size = printPageSize();
    // A label that is already the page size, or any label when there is no raster size, passes
    // through unchanged.
    if (image.size() == size || size.isEmpty()) {
        return image;
    }
    // A label a dot off the page box is placed, not stretched: stretching would smear the bars.
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Placed at the top-left on white; a label larger than the box is cut at the right and bottom
    // edges.
    painter.drawImage(QPoint(0, 0), image);
    painter.end();
    return page;
}

// Called only from `buildGroupImage` when `raster` is set, so the dereferences below rely on that.
// Corners are rounded from exact real positions, so gaps do not drift across a row. For example,
// at 203 dpi a 40 mm label with a 2 mm gap gives w = 319.68 and gx = 15.98, so column 1 starts at
// round(335.67) = 336.
QCoro::Task<QImage> PreviewJob::buildPrintGroupImage(QList<PrintDataModel> records)
{
    const double ppm = raster->pxPerMm();
    const double w = labelWidth * ppm;
    const double h = labelHeight * ppm;
    const double gx = columnSpace * ppm;
    const double gy = rowSpace * ppm;
    // Clamped to 1 so the image stays valid when the page box is empty, such as a job without a
    // design size.
    const QSize size(qMax(1, printPageSize().width()), qMax(1, printPageSize().height()));
    // The page made before is filled anew once nothing holds it any more: the pages of a job
    // reuse one block of memory.
    QImage page = std::exchange(m_lastPage, QImage());
    // The old page is reused only if it matches in size and format and nothing else shares it; a
    // page still held by the print stream forces a new allocation.
    if (page.size() != size || page.format() != QImage::Format_ARGB32_Premultiplied
        || !page.isDetached()) {
        page = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    // The whole page takes the gap colour first; labels and empty cells are then painted over it.
    page.fill(pageGapColour);
    QHash<int, QImage> drawn;
    for (int i = 0; i < row; ++i) {
        for (int j = 0; j < column; ++j) {
            // Each label stands on whole dots and is drawn dot for dot.
            const QPoint corner(qRound((w + gx) * j), qRound((h + gy) * i));
            const qsizetype position = qsizetype(column) * i + j;
            if (position >= records.size()) {
                QPainter painter(&page);
                // Empty cells are truncated to whole dots (`int(w)` × `int(h)`), while labels are
                // drawn at their own rendered size.
                painter.fillRect(QRect(corner, QSize(int(w), int(h))), Qt::white);
                continue;
            }
            const PrintDataModel &record = records.at(position);
            // Each record index is rendered once per page, even when several cells show it.
            if (!drawn.contains(record.index)) {
                auto making = labelImage(record);
                const QImage label = co_await making;
                drawn.insert(record.index, label);
            }
            QPainter painter(&page);
            // Drawn unscaled, so one label pixel lands on one page pixel.
            painter.drawImage(corner, drawn.value(record.index));
        }
    }
    // The member shares the returned page; the next call can reuse it only after every caller has
    // let go of it.
    m_lastPage = page;
    co_return page;
}

QCoro::Task<QImage> PreviewJob::buildGroupImage(QList<PrintDataModel> records)
{
    if (raster) {
        auto making = buildPrintGroupImage(std::move(records));
        const QImage page = co_await making;
        co_return page;
    }
    // The screen uses a fixed 10 px per mm. For example, 40 × 30 mm labels in a 2 × 3 grid with 2
    // mm gaps give 400·3 + 20·2 = 1240 by 300·2 + 20 = 620 pixels.
    const double w = labelWidth * 10;
    const double h = labelHeight * 10;
    const double gx = columnSpace * 10;
    const double gy = rowSpace * 10;
    const int pageWidth = int(w * column + gx * (column - 1));
    const int pageHeight = int(h * row + gy * (row - 1));
    QImage page(qMax(1, pageWidth), qMax(1, pageHeight), QImage::Format_ARGB32_Premultiplied);
    page.fill(pageGapColour);
    // Labels are stretched to the rounded cell size, ignoring their aspect ratio, so the preview
    // grid stays regular even when a rendered label is a pixel off.
    const QSize cell(qRound(w), qRound(h));
    // A record shown in several cells (a label without changing data) is drawn once.
    QHash<int, QImage> drawn;
    for (int i = 0; i < row; ++i) {
        for (int j = 0; j < column; ++j) {
            // Screen corners stay fractional; unlike the print grid, they are not snapped to whole
            // pixels.
            const QPointF corner((w + gx) * j, (h + gy) * i);
            const qsizetype position = qsizetype(column) * i + j;
            if (position >= records.size()) {
                QPainter painter(&page);
                painter.fillRect(QRectF(corner, QSizeF(w, h)), Qt::white);
                continue;
            }
            const PrintDataModel &record = records.at(position);
            if (!drawn.contains(record.index)) {
                auto making = labelImage(record);
                const QImage label = co_await making;
                drawn.insert(record.index,
                             label.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
            QPainter painter(&page);
            painter.drawImage(corner, drawn.value(record.index));
        }
    }
    co_return page;
}

// `Rotate0`, and any value outside the four cases, returns the same image; the other three are
// rotated by the image processor.
QImage turnImage(const QImage &image, PrintDirectionType direction)
{
    using zuno::image::RotateType;
    switch (direction) {
    case PrintDirectionType::Rotate0:
        return image;
    case PrintDirectionType::Rotate90:
        return zuno::image::ZUNOImageProcessor::rotateImage(image, RotateType::Rotate90);
    case PrintDirectionType::Rotate180:
        return zuno::image::ZUNOImageProcessor::rotateImage(image, RotateType::Rotate180);
    case PrintDirectionType::Rotate270:
        return zuno::image::ZUNOImageProcessor::rotateImage(image, RotateType::Rotate270);
    }
    return image;
}

} // namespace tessivane::print
