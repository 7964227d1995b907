// Declares zuno::protocol::testing, which every test of this folder opens.
#include "print_job_decoder.h"

#include <zuno_protocol_handler/model/print_input_exception.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_job.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_job.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_job.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_job.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_job.h>

#include <lzo_processor/lzo_processor.h>

#include <QTest>

using namespace zuno::protocol;
using namespace zuno::protocol::testing;

// Names the five job builders for the data rows. Match says how a built job is compared with the
// expected bytes.
enum class CommandSet { Tspl, Zpl, Cpcl, Esc, Poli };
enum class Match { Whole, Starts, Ends, Contains };
// Registered so that QTest data columns can hold these types.
Q_DECLARE_METATYPE(CommandSet)
Q_DECLARE_METATYPE(Match)
Q_DECLARE_METATYPE(PrintInput)

namespace {

// Dispatches a CommandSet to its builder. Every enumerator has a case, so the rows here never
// reach the empty return after the switch.
QByteArray buildJob(CommandSet set, const PrintInput &input)
{
    switch (set) {
    case CommandSet::Tspl:
        return tsplPrintJob(input);
    case CommandSet::Zpl:
        return zplPrintJob(input);
    case CommandSet::Cpcl:
        return cpclPrintJob(input);
    case CommandSet::Esc:
        return escPrintJob(input);
    case CommandSet::Poli:
        return poliPrintJob(input);
    }
    return {};
}

// A black-and-white page whose dark pixels are the given (x, y) points.
PrintInput page(int width, int height, const QList<QPoint> &dots = {})
{
    // Four bytes per pixel, all 255, so every pixel starts white and opaque. A dot zeroes the
    // first three bytes and keeps the fourth.
    PrintInput input;
    input.data = QByteArray(qsizetype(width) * height * 4, char(255));
    for (const QPoint &p : dots) {
        char *pixel = input.data.data() + (qsizetype(p.y()) * width + p.x()) * 4;
        pixel[0] = pixel[1] = pixel[2] = 0;
    }
    input.width = width;
    input.height = height;
    // A 384-dot head and 203 dpi are the defaults every row starts from.
    input.printHeadWidth = 384;
    input.dpi = 203;
    return input;
}

// Takes the input by value, so each row gets its own modified copy and the shared constants below
// stay unchanged.
PrintInput with(PrintInput input, const std::function<void(PrintInput &)> &change)
{
    change(input);
    return input;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Four bytes, least significant first, which is the form the ESC/POS LZO header uses for the
// compressed length.
QByteArray le32(qsizetype n)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(char((n >> shift) & 0xFF));
    }
    return bytes;
}

// Compresses raster bytes, given as hex, with the same LzoProcessor the builders use, so rows can
// state compressed output without a literal.
QByteArray lzo(const char *rasterHex)
{
    return zuno::lzo::LzoProcessor::compress(hex(rasterHex));
}

// 9 x 2 dots: the first and the last pixel of the top row are dark.
const PrintInput nineByTwo = page(9, 2, {{0, 0}, {8, 0}});
// With invertedColor off, the TSPL raster has dark as 0 and white and padding bits as 1, giving 7f
// 7f ff ff.
const PrintInput tsplNineByTwo = with(nineByTwo, [](PrintInput &i) { i.invertedColor = false; });
// 16 x 3 dots with a diagonal.
const PrintInput sixteenByThree = page(16, 3, {{0, 0}, {9, 1}, {15, 2}});
// Dot (0, 0) sets the top bit of row 0's first byte. Dot (9, 1) sets bit 0x40 of row 1's second
// byte, and dot (15, 2) sets the lowest bit of row 2's second byte.
const QByteArray sixteenByThreeRaster = hex("8000" "0040" "0001");

} // namespace

class PrintJobsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void golden_data()
    {
        QTest::addColumn<CommandSet>("set");
        QTest::addColumn<PrintInput>("input");
        QTest::addColumn<Match>("match");
        QTest::addColumn<QByteArray>("expected");

        const auto narrow = [](PrintAlign align) {
            return with(page(100, 1), [align](PrintInput &i) { i.printAlign = align; });
        };
        const auto wide = [](PrintAlign align) {
            return with(page(400, 1), [align](PrintInput &i) { i.printAlign = align; });
        };
        // A 100-dot page is 13 bytes wide. On the 384-dot head the left offset is 0, the right
        // offset 384 - 100 = 284 and the centre offset 142.
        QTest::newRow("tspl offset left") << CommandSet::Tspl << narrow(PrintAlign::Left)
                                          << Match::Contains << QByteArray("BITMAP 0,0,13,1,0,");
        QTest::newRow("tspl offset right") << CommandSet::Tspl << narrow(PrintAlign::Right)
                                           << Match::Contains << QByteArray("BITMAP 284,0,13,1,0,");
        QTest::newRow("zpl offset centre") << CommandSet::Zpl << narrow(PrintAlign::Center)
                                           << Match::Contains << QByteArray("^FO142,0\r\n");
        QTest::newRow("cpcl offset centre") << CommandSet::Cpcl << narrow(PrintAlign::Center)
                                            << Match::Contains << QByteArray("CG 13 1 142 0 ");
        // A page wider than the head cannot be shifted, so right and centre alignment both give
        // offset 0. 400 dots make 50 bytes.
        QTest::newRow("wider than head, right") << CommandSet::Zpl << wide(PrintAlign::Right)
                                                << Match::Contains << QByteArray("^FO0,0\r\n");
        QTest::newRow("wider than head, centre") << CommandSet::Cpcl << wide(PrintAlign::Center)
                                                 << Match::Contains << QByteArray("CG 50 1 0 0 ");

        // The width is 48 mm for both the 10-dot and the 9-dot page, which matches the 384-dot
        // head at 203 dpi. 240 rows give a height of 30 mm, and the two-row page below gives 0.
        QTest::newRow("tspl size") << CommandSet::Tspl << page(10, 240) << Match::Starts
                                   << QByteArray("SIZE 48mm,30mm\r\nCLS \r\nBITMAP ");
        QTest::newRow("tspl 9x2 whole")
            << CommandSet::Tspl << tsplNineByTwo << Match::Whole
            << "SIZE 48mm,0mm\r\nCLS \r\nBITMAP 0,0,2,2,0," + hex("7f7fffff") + "PRINT 1,1\r\n";
        // The ZPL graphic is announced with its total bytes (4) and its bytes per row (2),
        // followed by the raster as hex. ^PQ carries the copy count, shown as 3 in the copies row.
        QTest::newRow("zpl 9x2 whole")
            << CommandSet::Zpl << nineByTwo << Match::Whole
            << QByteArray("^XA\r\n^LH0,0^FS\r\n^XZ\r\n"
                          "~DGR:iZPL.GRF,4,2,80800000\r\n"
                          "^XA\r\n^PQ1,1,1,Y\r\n^PW384\r\n^FO0,0\r\n^XGR:iZPL.GRF,1,1\r\n^FS\r\n^XZ\r\n"
                          "^XA\r\n^IDR:iZPL.GRF\r\n^XZ\r\n");
        // With this two-row image, both LZO modes produce the same output for ZPL and CPCL: the
        // compressed length in decimal, then the raw compressed bytes.
        for (auto mode : {CompressMode::Lzo, CompressMode::LzoSlice}) {
            const QByteArray compressed = lzo("80800000");
            QTest::addRow("zpl 9x2 %s", qPrintable(toString(mode)))
                << CommandSet::Zpl
                << with(nineByTwo, [mode](PrintInput &i) { i.compressMode = mode; })
                << Match::Contains
                << "~DGR:iZPL.GRF,4,2,:LZO:" + QByteArray::number(compressed.size()) + ','
                       + compressed + "^XA\r\n^PQ1,1,1,Y\r\n";
            QTest::addRow("cpcl 9x2 %s", qPrintable(toString(mode)))
                << CommandSet::Cpcl
                << with(nineByTwo, [mode](PrintInput &i) { i.compressMode = mode; })
                << Match::Whole
                << "! 0 200 200 2 1\r\nCGLZO 2 2 0 0 " + QByteArray::number(compressed.size())
                       + "\r\n" + compressed + "\r\nPRINT\r\n";
        }
        // Without compression, CPCL sends the raster as raw bytes after CG, the width in bytes,
        // the height and the two offsets. The copy count is the last number on the first line.
        QTest::newRow("cpcl 9x2 continuous")
            << CommandSet::Cpcl << nineByTwo << Match::Whole
            << "! 0 200 200 2 1\r\nCG 2 2 0 0 " + hex("80800000") + "\r\nPRINT\r\n";
        // Label or black-mark paper adds FORM before PRINT.
        QTest::newRow("cpcl label paper")
            << CommandSet::Cpcl
            << with(nineByTwo, [](PrintInput &i) { i.isLabelOrBlackMark = true; })
            << Match::Ends << QByteArray("\r\nFORM\r\nPRINT\r\n");

        const auto threeCopies = with(nineByTwo, [](PrintInput &i) { i.copies = 3; });
        QTest::newRow("tspl copies") << CommandSet::Tspl << threeCopies << Match::Ends
                                     << QByteArray("PRINT 1,3\r\n");
        QTest::newRow("zpl copies") << CommandSet::Zpl << threeCopies << Match::Contains
                                    << QByteArray("~DGR:iZPL.GRF,4,2,80800000\r\n^XA\r\n^PQ3,1,1,Y\r\n");
        QTest::newRow("cpcl copies")
            << CommandSet::Cpcl << threeCopies << Match::Whole
            << "! 0 200 200 2 3\r\nCG 2 2 0 0 " + hex("80800000") + "\r\nPRINT\r\n";

        // The block is an alignment command, then the raster header, then width 2 and height 3 as
        // little-endian 16-bit values, then the raw rows.
        const QByteArray escBlock = hex("1b6100" "1d763000" "0200" "0300") + sixteenByThreeRaster;
        QTest::newRow("esc 16x3 continuous")
            << CommandSet::Esc << sixteenByThree << Match::Whole << escBlock;
        QTest::newRow("esc 16x3 label paper")
            << CommandSet::Esc
            << with(sixteenByThree, [](PrintInput &i) { i.isLabelOrBlackMark = true; })
            << Match::Whole << escBlock + hex("0c");
        QTest::newRow("esc right")
            << CommandSet::Esc
            << with(sixteenByThree, [](PrintInput &i) { i.printAlign = PrintAlign::Right; })
            << Match::Starts << hex("1b6102" "1d763000");
        // ESC/POS has no copy count: each copy is sent in full, form feed included.
        QTest::newRow("esc copies")
            << CommandSet::Esc << with(sixteenByThree, [](PrintInput &i) {
                   i.copies = 3;
                   i.isLabelOrBlackMark = true;
               })
            << Match::Whole << (escBlock + hex("0c")).repeated(3);
        // LZO changes the header's last byte and inserts the compressed length as four
        // little-endian bytes before the data.
        QTest::newRow("esc lzo")
            << CommandSet::Esc
            << with(sixteenByThree, [](PrintInput &i) { i.compressMode = CompressMode::Lzo; })
            << Match::Whole
            << hex("1b6100" "1d763030" "0200" "0300") + le32(lzo("800000400001").size())
                   + lzo("800000400001");

        // POLI uses the same block. On label paper each copy repeats the block and ends with its
        // own feed bytes. On continuous paper the job ends with a five-byte trailer.
        const QByteArray poliCentre = hex("1b6101" "1d763000" "0200" "0300") + sixteenByThreeRaster;
        QTest::newRow("poli label paper, 2 copies")
            << CommandSet::Poli << with(sixteenByThree, [](PrintInput &i) {
                   i.printAlign = PrintAlign::Center;
                   i.isLabelOrBlackMark = true;
                   i.copies = 2;
               })
            << Match::Whole << (poliCentre + hex("1d66c003")).repeated(2);
        QTest::newRow("poli continuous")
            << CommandSet::Poli
            << with(sixteenByThree, [](PrintInput &i) { i.printAlign = PrintAlign::Center; })
            << Match::Whole << poliCentre + hex("1b1b015a00");
    }
    void golden()
    {
        QFETCH(CommandSet, set);
        QFETCH(PrintInput, input);
        QFETCH(Match, match);
        QFETCH(QByteArray, expected);
        const QByteArray job = buildJob(set, input);
        switch (match) {
        case Match::Whole:
            // Whole compares hex renderings, so a failure prints both jobs byte by byte. The other
            // modes print only 64 or 96 bytes of the job.
            QCOMPARE(job.toHex(' '), expected.toHex(' '));
            break;
        case Match::Starts:
            QVERIFY2(job.startsWith(expected), job.left(64).toHex(' '));
            break;
        case Match::Ends:
            QVERIFY2(job.endsWith(expected), job.right(64).toHex(' '));
            break;
        case Match::Contains:
            QVERIFY2(job.contains(expected), job.left(96).toHex(' '));
            break;
        }
    }

    // The rows of each GS v 0 0 slice of an ESC/POS or POLI job, read from the slice headers.
    void slices_data()
    {
        QTest::addColumn<CompressMode>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("rows");
        // Slicing holds 1024 / bytesPerRow rows per slice. 48 bytes give 21 rows, so 100 rows
        // split into four slices of 21 and one of 16.
        QTest::newRow("48 bytes per row, sliced") << CompressMode::LzoSlice << 384 << 100
                                                  << QList<int>{21, 21, 21, 21, 16};
        QTest::newRow("48 bytes per row, one block") << CompressMode::Lzo << 384 << 100
                                                     << QList<int>{100};
        QTest::newRow("1024 bytes per row") << CompressMode::LzoSlice << 8192 << 2
                                            << QList<int>{1, 1};
        // More than 1024 bytes per row: at least one row per slice, so slicing ends.
        QTest::newRow("1125 bytes per row") << CompressMode::LzoSlice << 9000 << 3
                                            << QList<int>{1, 1, 1};
        // Without slicing, blocks still split at 65535 rows, the largest count the 16-bit header
        // field can hold.
        QTest::newRow("more rows than one block holds") << CompressMode::Lzo << 8 << 70000
                                                        << QList<int>{65535, 4465};
    }
    void slices()
    {
        QFETCH(CompressMode, mode);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<int>, rows);
        PrintInput input = page(width, height);
        input.compressMode = mode;
        for (CommandSet set : {CommandSet::Esc, CommandSet::Poli}) {
            const QByteArray job = buildJob(set, input);
            QList<int> seen;
            // Skips the three-byte alignment command. Each compressed block header is followed by
            // the width, the rows and a 32-bit compressed length, all little-endian, and then that
            // many bytes.
            qsizetype at = 3;
            while (at + 12 <= job.size() && job.mid(at, 4) == hex("1d763030")) {
                const auto u16 = [&](qsizetype i) { return uchar(job[i]) | uchar(job[i + 1]) << 8; };
                QCOMPARE(u16(at + 4), (width + 7) / 8);
                seen << u16(at + 6);
                const qsizetype compressed = u16(at + 8) | qsizetype(u16(at + 10)) << 16;
                at += 12 + compressed;
            }
            QCOMPARE(seen, rows);
            // ESC/POS ends right after the last slice. POLI on continuous paper adds its five-byte
            // trailer.
            QCOMPARE(job.size() - at, set == CommandSet::Esc ? 0 : 5);
        }
    }

    void refused_data()
    {
        QTest::addColumn<PrintInput>("input");
        QTest::addColumn<QList<CommandSet>>("sets");
        QTest::addColumn<QString>("message");
        const QList<CommandSet> all{CommandSet::Tspl, CommandSet::Zpl, CommandSet::Cpcl,
                                    CommandSet::Esc, CommandSet::Poli};
        const QList<CommandSet> escLike{CommandSet::Esc, CommandSet::Poli};
        // The copy count, size and byte count rows apply to every builder. The dpi row is checked
        // for TSPL only. The size limits apply to ESC/POS and POLI, whose headers hold 16-bit
        // counts.
        QTest::newRow("no copies") << with(nineByTwo, [](PrintInput &i) { i.copies = 0; }) << all
                                   << QStringLiteral("copies must be at least 1, not 0");
        QTest::newRow("negative copies")
            << with(nineByTwo, [](PrintInput &i) { i.copies = -2; }) << all
            << QStringLiteral("copies must be at least 1, not -2");
        QTest::newRow("empty image") << page(0, 5) << all
                                     << QStringLiteral("empty print image: 0 x 5");
        // 9 x 2 pixels need 72 bytes, and dropping one leaves 71.
        QTest::newRow("short bytes")
            << with(nineByTwo, [](PrintInput &i) { i.data.chop(1); }) << all
            << QStringLiteral("print image bytes too short: 71 for 9 x 2");
        QTest::newRow("tspl without resolution")
            << with(nineByTwo, [](PrintInput &i) { i.dpi = 0; }) << QList<CommandSet>{CommandSet::Tspl}
            << QStringLiteral("printer resolution must be at least 1 dpi, not 0");
        // An uncompressed job is one block, so 65536 rows cannot be written. LZO splits the rows
        // instead, as the slices rows show.
        QTest::newRow("plain block taller than 65535 rows")
            << page(1, 65536) << escLike
            << QStringLiteral("print image too large for the job: 1 bytes per row, 65536 rows");
        for (auto mode : {CompressMode::No, CompressMode::Lzo, CompressMode::LzoSlice}) {
            // 65536 * 8 dots make 65536 bytes per row, which is above the 16-bit width field
            // whatever the mode.
            QTest::addRow("row wider than 65535 bytes, %s", qPrintable(toString(mode)))
                << with(page(65536 * 8, 1), [mode](PrintInput &i) { i.compressMode = mode; })
                << escLike
                << QStringLiteral("print image too large for the job: 65536 bytes per row, 1 rows");
        }
    }
    void refused()
    {
        QFETCH(PrintInput, input);
        QFETCH(QList<CommandSet>, sets);
        QFETCH(QString, message);
        for (CommandSet set : sets) {
            try {
                buildJob(set, input);
                // QFAIL ends the test if a builder accepts the input. A refusal must be a
                // PrintInputException with exactly the expected message.
                QFAIL("job built");
            } catch (const PrintInputException &e) {
                QCOMPARE(QString::fromUtf8(e.what()), message);
            }
        }
    }
};

QTEST_GUILESS_MAIN(PrintJobsTest)
#include "tst_print_jobs.moc"
