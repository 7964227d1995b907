/*
 * Builds a TSPL job: the page size in millimetres, a clear, the bitmap at its aligned offset, then
 * a print of the given number of copies.
 */
#include "zuno_protocol_handler/protocol/tspl/tspl_print_job.h"

#include "util/print_job_p.h"
#include "zuno_protocol_handler/model/print_input_exception.h"
#include "zuno_protocol_handler/util/image_helper.h"

namespace zuno::protocol {

QByteArray tsplPrintJob(const PrintInput &input)
{
    // The resolution is checked before anything divides by it.
    if (input.dpi < 1) {
        throw PrintInputException(QStringLiteral("printer resolution must be at least 1 dpi, not %1")
                                      .arg(input.dpi));
    }
    const QByteArray raster = detail::packedRaster(input);
    const double dotsPerMm = input.dpi / 25.4;
    // Millimetres are truncated: at 203 dpi, about 8 dots per mm, a 384-dot head gives 48 mm and
    // 240 rows give 30 mm.
    const auto widthMm = qint64(input.printHeadWidth / dotsPerMm);
    const auto heightMm = qint64(input.height / dotsPerMm);
    QByteArray job;
    job.reserve(raster.size() + 96);
    job += "SIZE " + detail::number(widthMm) + "mm," + detail::number(heightMm) + "mm\r\n";
    job += "CLS \r\n";
    job += "BITMAP " + detail::number(horizontalOffset(input)) + ",0,"
           + detail::number(ImageHelper::bytesPerRow(input.width)) + ','
           + detail::number(input.height) + ",0,";
    job += raster;
    job += "PRINT 1," + detail::number(input.copies) + "\r\n";
    return job;
}

} // namespace zuno::protocol
