#include "zuno_protocol_handler/util/image_helper.h"

#include <QString>

#include <stdexcept>

namespace zuno::protocol::ImageHelper {

int bytesPerRow(int width)
{
    return ((width + 7) & ~7) / 8;
}

QByteArray convertPrinterBinary(const QByteArray &rgba, int height, bool invertedColor, int width)
{
    if (width < 0 || height < 0 || qint64(rgba.size()) < qint64(width) * height * 4) {
        throw std::invalid_argument(QStringLiteral("page bytes too short: %1 bytes for %2 x %3")
                                        .arg(rgba.size())
                                        .arg(width)
                                        .arg(height)
                                        .toStdString());
    }
    const int rowBytes = bytesPerRow(width);
    const int fullBytes = width / 8;
    const int tailPixels = width % 8;
    const uchar mask = invertedColor ? 0xFF : 0x00;
    QByteArray raster(qsizetype(rowBytes) * height, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(raster.data());
    const auto *pixels = reinterpret_cast<const uchar *>(rgba.constData());
    for (int y = 0; y < height; ++y) {
        const uchar *red = pixels + qsizetype(y) * width * 4;
        uchar *row = out + qsizetype(y) * rowBytes;
        for (int k = 0; k < fullBytes; ++k, red += 32) {
            uchar bits = 0;
            for (int i = 0; i < 8; ++i) {
                bits = uchar(bits << 1) | uchar(red[i * 4] >= 128);
            }
            row[k] = bits ^ mask;
        }
        if (tailPixels) {
            uchar bits = 0xFF >> tailPixels; // padding columns read as light
            for (int i = 0; i < tailPixels; ++i) {
                bits |= uchar((red[i * 4] >= 128) << (7 - i));
            }
            row[fullBytes] = bits ^ mask;
        }
    }
    return raster;
}

} // namespace zuno::protocol::ImageHelper
