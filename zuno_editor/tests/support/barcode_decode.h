#pragma once

#include <QImage>
#include <QString>

#include <ZXing/BarcodeFormat.h>

namespace zuno::editor::testsupport {

struct DecodedSymbol
{
    bool found = false;
    QString text;
    QString ecLevel;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
};

/// Reads one symbol of the given formats from an image (any format; it is read as grey levels).
DecodedSymbol decodeSymbol(const QImage &image, ZXing::BarcodeFormats formats,
                           bool returnCodabarStartEnd = false);

} // namespace zuno::editor::testsupport
