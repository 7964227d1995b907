#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

/// Encoded pictures for the tests of picture loading.
namespace testsupport {

/// `image` encoded as PNG.
inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A tiny PNG whose header claims `claimed` pixels, with a valid header checksum: a decoder that
/// trusts it would try to allocate the whole claimed picture.
inline QByteArray pngClaiming(QSize claimed)
{
    QImage tiny(2, 2, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    QByteArray png = pngBytes(tiny);
    QByteArray header = png.mid(12, 17); // "IHDR" and its 13 bytes of fields
    auto put32 = [](QByteArray &bytes, int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
        }
    };
    put32(header, 4, quint32(claimed.width()));
    put32(header, 8, quint32(claimed.height()));
    png.replace(12, 17, header);
    quint32 crc = 0xFFFFFFFFu;
    for (char c : std::as_const(header)) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    put32(png, 29, ~crc);
    return png;
}

} // namespace testsupport
