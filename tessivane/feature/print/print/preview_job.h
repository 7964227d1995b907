#pragma once

#include "feature/print/print/print_data_model.h"
#include "feature/print/print_enums.h"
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
    /// True when a date element of the design shows the current time.
    bool showsCurrentTime() const;

    /// Writes the record's values into the elements (no drawing).
    void writeRecord(int position, const QHash<QString, QStringList> &cache);

private:
    std::shared_ptr<zuno::editor::LabelEditorConfigController> m_controller;
    Clock m_clock;
    std::optional<QImage> m_picture;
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
    /// screen, whose labels show the time they are drawn at. A job with a time does not reuse
    /// the screen's labels of a design that shows the current time: they show an older one.
    std::optional<qint64> printTime;
    /// Called with the record number and its label image when one is rendered (the preview
    /// keeps them); none for print jobs, which keep no label.
    std::function<void(int index, const QImage &label)> onLabelRendered;

    static std::shared_ptr<PreviewJob> of(const PrintPreviewState &state,
                                          std::shared_ptr<LabelRenderer> renderer);

    /// The page box W × H in millimetres: one sheet of the layout, unturned.
    double pageWidthMm() const { return labelWidth * column + columnSpace * (column - 1); }
    double pageHeightMm() const { return labelHeight * row + rowSpace * (row - 1); }

    /// The page's image turned by `direction`; none for a page outside 0 .. totalPage - 1.
    QCoro::Task<std::optional<QImage>> pageImage(int page, PrintDirectionType direction);
    /// The label of a record: its kept image, else rendered now.
    QCoro::Task<QImage> labelImage(PrintDataModel record);
    /// The page grid of `records` at 10 px/mm: gaps in 0xFFF5F8FC, a white cell without record.
    QCoro::Task<QImage> buildGroupImage(QList<PrintDataModel> records);
};

/// The image turned by `direction` (unchanged for `Rotate0`).
TESSIVANE_EXPORT QImage turnImage(const QImage &image, PrintDirectionType direction);

} // namespace tessivane::print
