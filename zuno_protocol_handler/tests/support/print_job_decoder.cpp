/*
 * Parses the bytes a print request wrote back into a DecodedJob, which holds the dot bitmap, its
 * geometry, the copies and some flags, for TSPL, ZPL, CPCL, ESC/POS and POLI. A Reader cursor
 * walks the buffer. Each language decoder expects its command text literally and reads the numbers
 * and data between them. Any mismatch throws JobDecodeError naming the offset and the next 24
 * bytes in hex. Compressed rasters go through liblzo2, which is initialised once before decoding.
 * decodeJob demands that the whole buffer is one job, decodeJobs splits it into consecutive jobs,
 * and addJobMatrixData builds the shared test rows.
 */
#include "print_job_decoder.h"

#include <QTest>

#include <lzo/lzo1x.h>

namespace zuno::protocol::testing {

namespace {

// A forward-only cursor: m_pos only grows, and every read checks that its bytes are there before
// moving, failing otherwise.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    bool startsWith(const QByteArray &text) const
    {
        return QByteArrayView(m_bytes).sliced(m_pos).startsWith(text);
    }

    // Never returns. The message gives what was expected, the current offset and up to 24
    // following bytes as spaced hex, so a failed decode points at the exact spot.
    [[noreturn]] void fail(const QString &what) const
    {
        throw JobDecodeError(
            QStringLiteral("%1 at byte %2: %3")
                .arg(what)
                .arg(m_pos)
                .arg(QString::fromLatin1(m_bytes.mid(m_pos, 24).toHex(' ')))
                .toStdString());
    }

    // Consumes text only when it appears verbatim at the cursor.
    void expect(const QByteArray &text)
    {
        if (!startsWith(text)) {
            fail(QStringLiteral("expected \"%1\"").arg(QString::fromLatin1(text.toHex(' '))));
        }
        m_pos += text.size();
    }

    QByteArray take(qint64 n)
    {
        // Rejects a negative count and any read past the end, e.g. take(36) with 30 bytes left.
        if (n < 0 || m_bytes.size() - m_pos < n) {
            fail(QStringLiteral("%1 bytes expected").arg(n));
        }
        const QByteArray part = m_bytes.mid(m_pos, n);
        m_pos += n;
        return part;
    }

    /// A decimal number without leading zeros (or a lone 0), then the terminator.
    qint64 number(char terminator)
    {
        // With no terminator ahead the digits are empty and the read fails. Example: "203,0" with
        // ',' gives 203 and leaves the cursor on "0", while "007," and "-1," fail. The
        // 12-character limit keeps toLongLong from overflowing.
        const qsizetype end = m_bytes.indexOf(terminator, m_pos);
        const QByteArray digits = end < 0 ? QByteArray() : m_bytes.mid(m_pos, end - m_pos);
        bool ok = !digits.isEmpty() && digits.size() < 12 && (digits == "0" || digits[0] != '0');
        for (char c : digits) {
            ok = ok && c >= '0' && c <= '9';
        }
        if (!ok) {
            fail(QStringLiteral("decimal number expected"));
        }
        // Skips the terminator too, so callers continue after it.
        m_pos = end + 1;
        return digits.toLongLong();
    }

    quint32 u8() { return uchar(take(1)[0]); }
    quint32 u16()
    {
        const QByteArray b = take(2);
        // Little-endian: bytes 80 01 give 0x0180 = 384.
        return uchar(b[0]) | quint32(uchar(b[1])) << 8;
    }
    quint32 u32()
    {
        // The low half is read in its own statement so the two u16 reads happen in byte order;
        // inside one expression their order would be unspecified.
        const quint32 low = u16();
        return low | u16() << 16;
    }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

QByteArray decompress(Reader &reader, const QByteArray &block, qint64 expectedSize)
{
    QByteArray out(expectedSize, '\0');
    lzo_uint outSize = lzo_uint(out.size());
    // The safe variant writes no more than out's size. The block must expand to exactly
    // expectedSize, so short blocks and overlong blocks both fail. The reader is used only to
    // report the offset.
    const int result = lzo1x_decompress_safe(
        reinterpret_cast<const unsigned char *>(block.constData()), lzo_uint(block.size()),
        reinterpret_cast<unsigned char *>(out.data()), &outSize, nullptr);
    if (result != LZO_E_OK || outSize != lzo_uint(expectedSize)) {
        reader.fail(QStringLiteral("LZO block does not decompress to %1 bytes (result %2, %3 bytes)")
                        .arg(expectedSize)
                        .arg(result)
                        .arg(outSize));
    }
    return out;
}

QByteArray inverted(QByteArray bytes)
{
    for (char &b : bytes) {
        // Flips every bit of the by-value argument, which is then returned.
        b = char(~b);
    }
    return bytes;
}

DecodedJob decodeTspl(Reader &r)
{
    // Expects "SIZE <w>mm,<h>mm", CLS, then BITMAP x,0,<bytes per row>,<height>,0, raw bitmap
    // bytes and "PRINT 1,<copies>". number('m') eats the first m of "mm", so the following literal
    // starts with the second.
    DecodedJob job;
    r.expect("SIZE ");
    job.labelWidthMm = int(r.number('m'));
    r.expect("m,");
    job.labelHeightMm = int(r.number('m'));
    r.expect("m\r\nCLS \r\nBITMAP ");
    job.xOffset = int(r.number(','));
    r.expect("0,");
    job.bytesPerRow = int(r.number(','));
    job.height = int(r.number(','));
    r.expect("0,");
    // TSPL burns a dot for a 0 bit.
    job.dots = inverted(r.take(qint64(job.bytesPerRow) * job.height));
    r.expect("PRINT 1,");
    job.copies = int(r.number('\r'));
    r.expect("\n");
    return job;
}

DecodedJob decodeZpl(Reader &r)
{
    DecodedJob job;
    // Expects a fixed preamble, then ~DG storing graphic R:iZPL.GRF with its total byte count,
    // bytes per row and data. A label follows with ^PQ copies, ^PW print width and ^FO x offset
    // that recalls the graphic, and a final ^ID deletes it.
    r.expect("^XA\r\n^LH0,0^FS\r\n^XZ\r\n~DGR:iZPL.GRF,");
    const qint64 total = r.number(',');
    job.bytesPerRow = int(r.number(','));
    // Height is derived: a total of 36 with 3 bytes per row gives 12 rows. A total of 37 fails,
    // and so does a row width of zero or less, which would otherwise divide by zero.
    if (job.bytesPerRow <= 0 || total % job.bytesPerRow) {
        r.fail(QStringLiteral("graphic size is not whole rows"));
    }
    job.height = int(total / job.bytesPerRow);
    // The ":LZO:<size>," form carries a binary block of size bytes that must expand to total.
    // Unlike the hex form, no line break follows it.
    if (r.startsWith(":LZO:")) {
        r.expect(":LZO:");
        const qint64 size = r.number(',');
        job.dots = decompress(r, r.take(size), total);
        job.compressed = true;
    } else {
        // Uncompressed data is two lower-case hex digits per byte, 72 characters for 36 bytes;
        // upper case is refused.
        const QByteArray hex = r.take(total * 2);
        for (char c : hex) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
                r.fail(QStringLiteral("lower-case hexadecimal expected"));
            }
        }
        job.dots = QByteArray::fromHex(hex);
        r.expect("\r\n");
    }
    r.expect("^XA\r\n^PQ");
    job.copies = int(r.number(','));
    r.expect("1,1,Y\r\n^PW");
    job.printWidth = int(r.number('\r'));
    r.expect("\n^FO");
    job.xOffset = int(r.number(','));
    r.expect("0\r\n^XGR:iZPL.GRF,1,1\r\n^FS\r\n^XZ\r\n^XA\r\n^IDR:iZPL.GRF\r\n^XZ\r\n");
    return job;
}

DecodedJob decodeCpcl(Reader &r)
{
    DecodedJob job;
    // Expects "! 0 200 200 <page height> <copies>", then a CG or CGLZO graphic with bytes per row,
    // height, x offset and y 0, and its data. An optional FORM follows, which marks label paper,
    // and then PRINT.
    r.expect("! 0 200 200 ");
    const qint64 pageHeight = r.number(' ');
    job.copies = int(r.number('\r'));
    r.expect("\n");
    const bool compressed = r.startsWith("CGLZO ");
    r.expect(compressed ? "CGLZO " : "CG ");
    job.bytesPerRow = int(r.number(' '));
    job.height = int(r.number(' '));
    // The page must be exactly as tall as the graphic.
    if (job.height != pageHeight) {
        r.fail(QStringLiteral("graphic height differs from the page height"));
    }
    job.xOffset = int(r.number(' '));
    r.expect("0 ");
    const qint64 total = qint64(job.bytesPerRow) * job.height;
    // CGLZO adds a byte count and a line break before the LZO block; plain CG data follows the y
    // field directly.
    if (compressed) {
        const qint64 size = r.number('\r');
        r.expect("\n");
        job.dots = decompress(r, r.take(size), total);
        job.compressed = true;
    } else {
        job.dots = r.take(total);
    }
    r.expect("\r\n");
    if (r.startsWith("FORM\r\n")) {
        r.expect("FORM\r\n");
        job.labelPaper = true;
    }
    r.expect("PRINT\r\n");
    return job;
}

// One copy of an ESC/POS or POLI job.
DecodedJob decodeEscCopy(Reader &r, JobLanguage language)
{
    DecodedJob job;
    // Each page starts with an alignment byte, which must be 0, 1 or 2.
    r.expect(QByteArray("\x1B\x61", 2));
    job.align = int(r.u8());
    if (job.align > 2) {
        r.fail(QStringLiteral("alignment 0..2 expected"));
    }
    const QByteArray plain("\x1D\x76\x30\x00", 4);
    const QByteArray slice("\x1D\x76\x30\x30", 4);
    // A plain raster is one block of uncompressed rows, preceded by its little-endian width in
    // bytes and height. Otherwise one or more sliced blocks must follow.
    if (r.startsWith(plain)) {
        r.expect(plain);
        job.bytesPerRow = int(r.u16());
        job.height = int(r.u16());
        job.dots = r.take(qint64(job.bytesPerRow) * job.height);
        job.blocks = 1;
    } else {
        job.compressed = true;
        // Slices stack vertically: 3-byte rows in slices of 8 and 4 rows give height 12, 36 bytes
        // of dots and blocks 2. Each slice carries a 32-bit compressed size, must share the first
        // slice's width and may not be empty.
        while (r.startsWith(slice)) {
            r.expect(slice);
            const int bytesPerRow = int(r.u16());
            const int rows = int(r.u16());
            const quint32 size = r.u32();
            if (job.blocks > 0 && bytesPerRow != job.bytesPerRow) {
                r.fail(QStringLiteral("slices of different widths"));
            }
            if (rows == 0) {
                r.fail(QStringLiteral("empty slice"));
            }
            job.bytesPerRow = bytesPerRow;
            job.dots += decompress(r, r.take(size), qint64(bytesPerRow) * rows);
            job.height += rows;
            ++job.blocks;
        }
        if (job.blocks == 0) {
            r.fail(QStringLiteral("raster block expected"));
        }
    }
    // The page ending sets labelPaper. ESC/POS may add a form feed. POLI has either 1D 66 with
    // argument 960, which marks label paper, or 1B 1B 01 with argument 90.
    if (language == JobLanguage::Esc) {
        if (r.startsWith("\x0C")) {
            r.expect("\x0C");
            job.labelPaper = true;
        }
    } else if (r.startsWith(QByteArray("\x1D\x66", 2))) {
        r.expect(QByteArray("\x1D\x66", 2));
        if (r.u16() != 960) {
            r.fail(QStringLiteral("feed of 960 expected"));
        }
        job.labelPaper = true;
    } else {
        r.expect(QByteArray("\x1B\x1B\x01", 3));
        if (r.u16() != 90) {
            r.fail(QStringLiteral("feed of 90 expected"));
        }
    }
    return job;
}

// ESC/POS and POLI repeat the whole page for each copy: `copies` copies, or (-1) all that follow.
DecodedJob decodeEsc(Reader &r, JobLanguage language, int copies = -1)
{
    // The first page is the reference; every later page must match it in dots, alignment, paper
    // and block count.
    DecodedJob first = decodeEscCopy(r, language);
    first.copies = 1;
    // Stops at the end of input or after copies pages. With copies 2 and three identical pages,
    // the third is left for decodeJobs to read as the next job. With -1, as decodeJob uses, every
    // remaining page must be a copy.
    while (!r.atEnd() && (copies < 0 || first.copies < copies)) {
        const DecodedJob copy = decodeEscCopy(r, language);
        if (copy.dots != first.dots || copy.align != first.align
            || copy.labelPaper != first.labelPaper || copy.blocks != first.blocks) {
            r.fail(QStringLiteral("copy %1 differs from the first").arg(first.copies + 1));
        }
        ++first.copies;
    }
    return first;
}

} // namespace

QImage DecodedJob::toImage() const
{
    // Draws every bit of each row, padding bits included, so the image is bytesPerRow × 8 wide:
    // black where isDot holds, white elsewhere.
    QImage image(bytesPerRow * 8, height, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < bytesPerRow * 8; ++x) {
            if (isDot(x, y)) {
                line[x] = 0;
            }
        }
    }
    return image;
}

namespace {

DecodedJob decodeOne(JobLanguage language, Reader &reader, int escCopies = -1)
{
    // ESC/POS, POLI and any value outside the enum fall through to decodeEsc; escCopies matters
    // only there.
    switch (language) {
    case JobLanguage::Tspl:
        return decodeTspl(reader);
    case JobLanguage::Zpl:
        return decodeZpl(reader);
    case JobLanguage::Cpcl:
        return decodeCpcl(reader);
    case JobLanguage::Esc:
    case JobLanguage::Poli:
        break;
    }
    return decodeEsc(reader, language, escCopies);
}

void initialiseLzo()
{
    // The local static runs lzo_init once, on the first call. A failure is remembered and rethrown
    // by every later call, since the lzo1x functions need a successful lzo_init first.
    static const bool ready = lzo_init() == LZO_E_OK;
    if (!ready) {
        throw JobDecodeError("liblzo2 did not initialise");
    }
}

} // namespace

// Decodes exactly one job. Empty input fails on the first expected command, and trailing bytes
// fail too.
DecodedJob decodeJob(JobLanguage language, const QByteArray &bytes)
{
    initialiseLzo();
    Reader reader(bytes);
    const DecodedJob job = decodeOne(language, reader);
    if (!reader.atEnd()) {
        reader.fail(QStringLiteral("bytes after the end of the job"));
    }
    return job;
}

// Reads jobs back to back until the input is used up; empty input yields an empty list. copies
// bounds the page count of each ESC/POS or POLI job and does not affect the other languages.
QList<DecodedJob> decodeJobs(JobLanguage language, const QByteArray &bytes, int copies)
{
    initialiseLzo();
    Reader reader(bytes);
    QList<DecodedJob> jobs;
    while (!reader.atEnd()) {
        jobs.append(decodeOne(language, reader, copies));
    }
    return jobs;
}

// Gives the row names for the test data; a value outside the enum gives an empty string.
QString toString(JobLanguage language)
{
    switch (language) {
    case JobLanguage::Tspl:
        return QStringLiteral("TSPL");
    case JobLanguage::Zpl:
        return QStringLiteral("ZPL");
    case JobLanguage::Cpcl:
        return QStringLiteral("CPCL");
    case JobLanguage::Esc:
        return QStringLiteral("ESC/POS");
    case JobLanguage::Poli:
        return QStringLiteral("POLI");
    }
    return {};
}

// Adds the language, mode and turned columns with 5 × 3 × 2 = 30 rows, named e.g. "CPCL
// CompressMode.lzoSlice centred", where centred stands for turned being false.
void addJobMatrixData()
{
    QTest::addColumn<JobLanguage>("language");
    QTest::addColumn<CompressMode>("mode");
    QTest::addColumn<bool>("turned");
    for (auto language : {JobLanguage::Tspl, JobLanguage::Zpl, JobLanguage::Cpcl,
                          JobLanguage::Esc, JobLanguage::Poli}) {
        for (auto mode : {CompressMode::No, CompressMode::Lzo, CompressMode::LzoSlice}) {
            for (bool turned : {false, true}) {
                QTest::addRow("%s %s %s", qPrintable(toString(language)),
                              qPrintable(toString(mode)), turned ? "turned" : "centred")
                    << language << mode << turned;
            }
        }
    }
}

} // namespace zuno::protocol::testing
