/*
 * Decodes one barcode symbol from a Qt image with ZXing. The image is turned into 8-bit grey and
 * wrapped as a luminance view. It is then searched with harder scanning and rotation, and the
 * result is copied into Qt types.
 */
#include "barcode_decode.h"

#include <ZXing/ReadBarcode.h>

namespace zuno::editor::testsupport {

DecodedSymbol decodeSymbol(const QImage &image, ZXing::BarcodeFormats formats,
                           bool returnCodabarStartEnd)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows grey's bytes, so grey must outlive ReadBarcode. bytesPerLine is passed
    // because Qt pads each scanline to a 4-byte boundary.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setReturnCodabarStartEnd(returnCodabarStartEnd);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    DecodedSymbol out;
    // When nothing is found, found is false, but the other fields are still copied from the
    // result.
    out.found = result.isValid();
    out.text = QString::fromStdString(result.text());
    out.format = result.format();
    out.ecLevel = QString::fromStdString(result.ecLevel());
    return out;
}

} // namespace zuno::editor::testsupport
