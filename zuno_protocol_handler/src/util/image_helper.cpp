#include "zuno_protocol_handler/util/image_helper.h"

#include <QString>

#include <array>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuno::protocol::ImageHelper {

namespace {

// The byte with its bits in the opposite order: a mask gathers pixels first-in-lowest, the
// raster wants the first pixel in the highest bit.
constexpr std::array<uchar, 256> reversedBits = [] {
    std::array<uchar, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int i = 0; i < 8; ++i) {
            r |= ((b >> i) & 1) << (7 - i);
        }
        table[std::size_t(b)] = uchar(r);
    }
    return table;
}();

uchar packEight(const uchar *red)
{
    uchar bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = uchar(bits << 1) | uchar(red[i * 4] >= 128);
    }
    return bits;
}

} // namespace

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
        int k = 0;
#if defined(__SSE2__)
        // Sixteen pixels at a time: a red byte of 128 or more is one with its top bit set, which
        // is what the byte mask collects once the red bytes are packed side by side.
        const __m128i redOnly = _mm_set1_epi32(0xFF);
        for (; k + 2 <= fullBytes; k += 2, red += 64) {
            const auto *in = reinterpret_cast<const __m128i *>(red);
            const __m128i a = _mm_and_si128(_mm_loadu_si128(in), redOnly);
            const __m128i b = _mm_and_si128(_mm_loadu_si128(in + 1), redOnly);
            const __m128i c = _mm_and_si128(_mm_loadu_si128(in + 2), redOnly);
            const __m128i d = _mm_and_si128(_mm_loadu_si128(in + 3), redOnly);
            const __m128i reds = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
            const int dark = _mm_movemask_epi8(reds);
            row[k] = reversedBits[std::size_t(dark & 0xFF)] ^ mask;
            row[k + 1] = reversedBits[std::size_t((dark >> 8) & 0xFF)] ^ mask;
        }
#endif
        for (; k < fullBytes; ++k, red += 32) {
            row[k] = packEight(red) ^ mask;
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
