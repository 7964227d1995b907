/*
 * Turns a checked RGBA image into printer commands. Every builder first validates the input and
 * packs it into a one-bit raster of whole bytes per row. The CPCL builder wraps the raster in a
 * page header and lets hooks add commands. The ESC builder writes it as one plain block or as LZO
 * blocks sized by the compress mode, and the alignment prefix is a separate three-byte command.
 */
#include "zuno_protocol_handler/util/general_print_cmd_generator.h"

#include "print_job_p.h"
#include "zuno_protocol_handler/model/print_input_exception.h"
#include "zuno_protocol_handler/util/image_helper.h"

#include <lzo_processor/lzo_processor.h>

#include <algorithm>

namespace zuno::protocol {

namespace {

constexpr int MaxUint16 = 0xFFFF;
constexpr int SliceBytes = 1024;

} // namespace

void GeneralPrintCmdGenerator::checkPrintInput(const PrintInput &input)
{
    if (input.copies < 1) {
        throw PrintInputException(
            QStringLiteral("copies must be at least 1, not %1").arg(input.copies));
    }
    if (input.width < 1 || input.height < 1) {
        throw PrintInputException(
            QStringLiteral("empty print image: %1 x %2").arg(input.width).arg(input.height));
    }
    // Each pixel takes four bytes, and the product is taken in 64 bits so it cannot overflow int.
    if (qint64(input.data.size()) < qint64(input.width) * input.height * 4) {
        throw PrintInputException(QStringLiteral("print image bytes too short: %1 for %2 x %3")
                                      .arg(input.data.size())
                                      .arg(input.width)
                                      .arg(input.height));
    }
}

QByteArray detail::packedRaster(const PrintInput &input)
{
    GeneralPrintCmdGenerator::checkPrintInput(input);
    return ImageHelper::convertPrinterBinary(input.data, input.height, input.invertedColor,
                                             input.width);
}

QByteArray GeneralPrintCmdGenerator::cpclPrintCmd(const PrintInput &input,
                                                  const CmdHook &endHook,
                                                  const CmdHook &headerHook)
{
    const QByteArray raster = detail::packedRaster(input);
    const int bytesPerRow = ImageHelper::bytesPerRow(input.width);
    // Placement as text: a 384-dot image with 240 rows, centred on a 576-dot head, gives "48 240
    // 96 0 ".
    const QByteArray place = detail::number(bytesPerRow) + ' ' + detail::number(input.height) + ' '
                             + detail::number(horizontalOffset(input)) + " 0 ";
    QByteArray job = "! 0 200 200 " + detail::number(input.height) + ' '
                     + detail::number(input.copies) + "\r\n";
    // An empty hook is skipped, so callers may pass {}.
    if (headerHook) {
        headerHook(job, input);
    }
    if (input.compressMode == CompressMode::No) {
        job += "CG " + place + raster + "\r\n";
    } else {
        const QByteArray compressed = lzo::LzoProcessor::compress(raster);
        // The compressed form states its byte count on the command line and sends the data on a
        // line of its own.
        job += "CGLZO " + place + detail::number(compressed.size()) + "\r\n" + compressed + "\r\n";
    }
    if (endHook) {
        endHook(job, input);
    }
    return job;
}

QByteArray GeneralPrintCmdGenerator::escAlignPrefix(const PrintInput &input)
{
    // Stays 0, meaning left, for any value outside the listed cases.
    char n = 0;
    switch (input.printAlign) {
    case PrintAlign::Left:
        n = 0;
        break;
    case PrintAlign::Center:
        n = 1;
        break;
    case PrintAlign::Right:
        n = 2;
        break;
    }
    return QByteArray("\x1B\x61", 2) + n;
}

QByteArray GeneralPrintCmdGenerator::escPrintCmd(const PrintInput &input)
{
    checkPrintInput(input);
    const int bytesPerRow = ImageHelper::bytesPerRow(input.width);
    // The row width goes into a 16-bit field in every form; so does the height of a plain block.
    if (bytesPerRow > MaxUint16
        || (input.compressMode == CompressMode::No && input.height > MaxUint16)) {
        throw PrintInputException(
            QStringLiteral("print image too large for the job: %1 bytes per row, %2 rows")
                .arg(bytesPerRow)
                .arg(input.height));
    }
    // Packing comes after the size check, so an oversized image fails before its raster is built.
    const QByteArray raster = detail::packedRaster(input);
    QByteArray job;
    if (input.compressMode == CompressMode::No) {
        job.reserve(8 + raster.size());
        job.append("\x1D\x76\x30\x00", 4);
        // Width and height go low byte first.
        detail::addUint16(job, quint32(bytesPerRow));
        detail::addUint16(job, quint32(input.height));
        job += raster;
        return job;
    }
    // A row wider than a slice still makes a slice of one row, so slicing always advances.
    const int rowsPerSlice = input.compressMode == CompressMode::Lzo
                                 ? MaxUint16
                                 : std::max(1, SliceBytes / bytesPerRow);
    // Worked slices for LzoSlice: 384 dots give 48 bytes per row and 1024 / 48 gives 21 rows, so
    // 100 rows go out as 21, 21, 21, 21 and 16. Lzo takes up to 65535 rows per block, so the rows
    // field always fits 16 bits.
    for (int top = 0; top < input.height; top += rowsPerSlice) {
        const int rows = std::min(rowsPerSlice, input.height - top);
        const QByteArray compressed = lzo::LzoProcessor::compress(
            raster.constData() + qsizetype(top) * bytesPerRow, qsizetype(rows) * bytesPerRow);
        job.append("\x1D\x76\x30\x30", 4);
        detail::addUint16(job, quint32(bytesPerRow));
        detail::addUint16(job, quint32(rows));
        // Each block gives its compressed length as a 32-bit low-byte-first count before the data.
        detail::addUint32(job, quint32(compressed.size()));
        job += compressed;
    }
    return job;
}

} // namespace zuno::protocol
