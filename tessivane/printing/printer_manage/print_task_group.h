#pragma once

#include "model/enums/print_enums.h"
#include "tessivane_export.h"

#include <zuno_protocol_handler/model/print_input.h>

#include <QImage>
#include <QList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tessivane {

/// How the pages of one print job become printer data: where the image sits across the print
/// head, whether the paper is label or black-mark paper (a form feed after each page), the
/// raster compression, how the image is reduced to black and white, and the copies of each page.
struct PrintSettings
{
    zuno::protocol::PrintAlign position = zuno::protocol::PrintAlign::Center;
    bool isLabelOrBlackMark = true;
    zuno::protocol::CompressMode compressMode = zuno::protocol::CompressMode::Lzo;
    ImageProcess imageProcess = ImageProcess::Binary;
    /// At least 1; a job with fewer fails before anything is sent.
    int copies = 1;

    friend bool operator==(const PrintSettings &, const PrintSettings &) = default;
};

/// Memory the pages of one job pass on to each other: the black-and-white bytes of the page made
/// last, which the next page is written into once nothing else holds them (that page was sent).
/// A page-sized block taken anew for every page would be mapped and faulted in afresh each time.
struct PageStorage
{
    QByteArray bytes;
};

/// One page of a print job: the function that makes its image (a raster whose pixels are printer
/// dots), called once when the printer reaches the page, and the settings of the page.
struct PrintTask
{
    using ImageSupplier = std::function<QCoro::Task<QImage>()>;

    ImageSupplier imageSupplier;
    PrintSettings settings;
    /// Shared by the pages of one job; none: the page takes new memory.
    std::shared_ptr<PageStorage> storage;
};

/// A print job for the dispatcher: its pages in print order. No page image is made ahead of
/// time, so a job holds one page image at a time.
struct TESSIVANE_EXPORT PrintTaskGroup
{
    QList<PrintTask> tasks;

    /// One task per supplier, in the suppliers' order, all with `settings` and one page storage.
    static PrintTaskGroup commonSettings(const QList<PrintTask::ImageSupplier> &imageSuppliers,
                                         const PrintSettings &settings);
};

} // namespace tessivane
