/*
 * Builds a ZPL job in three formats. The first stores the raster as a graphic, the second prints
 * it with the copy count, head width and offset, and the third removes it again.
 */
#include "zuno_protocol_handler/protocol/zpl/zpl_print_job.h"

#include "util/print_job_p.h"
#include "zuno_protocol_handler/util/image_helper.h"

#include <lzo_processor/lzo_processor.h>

namespace zuno::protocol {

QByteArray zplPrintJob(const PrintInput &input)
{
    const QByteArray raster = detail::packedRaster(input);
    const int bytesPerRow = ImageHelper::bytesPerRow(input.width);
    QByteArray job = "^XA\r\n^LH0,0^FS\r\n^XZ\r\n";
    job += "~DGR:iZPL.GRF," + detail::number(raster.size()) + ',' + detail::number(bytesPerRow)
           + ',';
    if (input.compressMode == CompressMode::No) {
        // Uncompressed data goes as hex text, two characters per raster byte, while the declared
        // size stays the raster's byte count.
        job += raster.toHex() + "\r\n";
    } else {
        // Lzo and LzoSlice both send the raster as one compressed block, preceded by its length.
        const QByteArray compressed = lzo::LzoProcessor::compress(raster);
        job += ":LZO:" + detail::number(compressed.size()) + ',' + compressed;
    }
    job += "^XA\r\n^PQ" + detail::number(input.copies) + ",1,1,Y\r\n^PW"
           + detail::number(input.printHeadWidth) + "\r\n^FO"
           + detail::number(horizontalOffset(input))
           + ",0\r\n^XGR:iZPL.GRF,1,1\r\n^FS\r\n^XZ\r\n";
    job += "^XA\r\n^IDR:iZPL.GRF\r\n^XZ\r\n";
    return job;
}

} // namespace zuno::protocol
