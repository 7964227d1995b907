#include "lzo_processor/lzo_processor.h"

#include <lzo/lzo1x.h>

#include <limits>
#include <memory>

namespace zuno::lzo {

LzoCompressException::LzoCompressException()
    : std::runtime_error("lzo compress error")
{}

namespace LzoProcessor {

namespace {

bool initialised()
{
    static const bool ok = lzo_init() == LZO_E_OK;
    return ok;
}

// LZO1X-1's dictionary; kept per thread so slices of one raster do not allocate it each time.
lzo_voidp workMemory()
{
    thread_local std::unique_ptr<unsigned char[]> memory(
        new unsigned char[LZO1X_1_MEM_COMPRESS]);
    return memory.get();
}

} // namespace

qsizetype compressBound(qsizetype n)
{
    // n / 16 is taken as a real number and the sum rounded down: n + floor(n / 16) + 67.
    return n + n / 16 + 64 + 3;
}

QByteArray compress(const char *data, qsizetype size)
{
    if (!initialised() || size < 0
        || quint64(size) > quint64(std::numeric_limits<lzo_uint>::max() / 2)) {
        throw LzoCompressException();
    }
    QByteArray out(compressBound(size), Qt::Uninitialized);
    lzo_uint outSize = 0;
    const int result = lzo1x_1_compress(reinterpret_cast<const unsigned char *>(data),
                                        lzo_uint(size),
                                        reinterpret_cast<unsigned char *>(out.data()),
                                        &outSize,
                                        workMemory());
    if (result != LZO_E_OK || outSize > lzo_uint(out.size())) {
        throw LzoCompressException();
    }
    out.truncate(qsizetype(outSize));
    return out;
}

QByteArray compress(const QByteArray &bytes)
{
    return compress(bytes.constData(), bytes.size());
}

} // namespace LzoProcessor

} // namespace zuno::lzo
