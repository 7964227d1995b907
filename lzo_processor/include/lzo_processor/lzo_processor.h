#pragma once

#include <QByteArray>

#include <stdexcept>

namespace zuno::lzo {

/// Compression of a printer raster failed; the message is "lzo compress error".
class LzoCompressException : public std::runtime_error
{
public:
    LzoCompressException();
};

/// LZO1X-1 compression of printer rasters, the form the printers decompress.
namespace LzoProcessor {

/// The destination size LZO1X may need in the worst case: floor(n + n / 16 + 64 + 3).
qsizetype compressBound(qsizetype n);

/// The LZO1X-1 compressed form of the bytes; throws LzoCompressException on failure.
QByteArray compress(const QByteArray &bytes);

/// The same for a raw range (a slice of a raster) without copying it first.
QByteArray compress(const char *data, qsizetype size);

} // namespace LzoProcessor

} // namespace zuno::lzo
