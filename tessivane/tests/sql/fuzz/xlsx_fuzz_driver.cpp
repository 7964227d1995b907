// A mutation driver for the .xlsx reader's fuzz target, for compilers without libFuzzer (the
// sanitizer build runs it briefly as a test). It starts from hand-built workbooks and changes
// either one XML part before zipping (so the archive stays valid and the parsers are reached)
// or the archive bytes themselves. Deterministic: the same seed gives the same inputs.
//
//   xlsx_fuzz_driver [iterations] [seed]      run
//   xlsx_fuzz_driver --write-seeds DIR        write the starting workbooks (a libFuzzer corpus)
#include "../xlsx_builder.h"

#include <QDir>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using XlsxBuilder::Book;

QList<Book> seeds()
{
    QList<Book> books;
    Book shared;
    shared.sheets = {{QStringLiteral("价格表"),
                      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"C2\" s=\"1\"><v>45293.5</v></c></row>"
                      "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"e\"><v>#N/A</v></c>"
                      "<c r=\"C3\"><f>C2*2</f><v>90587</v></c></row>"},
                     {QStringLiteral("two"), "<row><c t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>"}};
    shared.sharedStrings = {"<t>name</t>", "<r><t>pr</t></r><r><t>ice</t></r>",
                            "<t>茶</t><rPh sb=\"0\" eb=\"1\"><t>cha</t></rPh>"};
    shared.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd h:mm:ss\"/>";
    shared.cellXfs = {0, 164, 14, 21};
    books.append(shared);
    Book mac;
    mac.date1904 = true;
    mac.sheets = {{QStringLiteral("S"),
                   "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02T03:04:05</v></c>"
                   "<c r=\"B1\" s=\"0\"><v>1.25E+2</v></c></row><row r=\"4\"><c r=\"D4\" t=\"str\"><v>x_x000D_y</v></c></row>"}};
    mac.cellXfs = {14};
    books.append(mac);
    // Nesting: a rich-text run nested to the reader's deepest level (the worksheet is the
    // first); mutations that repeat a slice of it go past.
    Book deep;
    deep.sheets = {{QStringLiteral("deep"),
                    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + QByteArray("<r>").repeated(26)
                        + "<t>x</t>" + QByteArray("</r>").repeated(26) + "</is></c></row>"}};
    books.append(deep);
    // Repetition: a cell of each of two rows written again and again, together once more than
    // the target's cell limit allows (each row alone stays within what a row holds).
    Book repeated;
    repeated.sheets = {{QStringLiteral("again"),
                        "<row r=\"1\">" + QByteArray("<c r=\"A1\"><v>1</v></c>").repeated(10'001)
                            + "</row><row r=\"2\">"
                            + QByteArray("<c r=\"A2\"><v>2</v></c>").repeated(10'000) + "</row>"}};
    books.append(repeated);
    return books;
}

const QList<QByteArray> &tokens()
{
    static const QList<QByteArray> list = {
        "<", ">", "/>", "\"", "&amp;", "&#0;", "&#xFFFF;", "<!DOCTYPE x [<!ENTITY a \"b\">]>",
        "<row r=\"0\">", "<row r=\"1048577\">", "<c r=\"XFD1048576\"><v>1</v></c>", "<c r=\"A\">",
        "<v>1e999</v>", "<v>-1</v>", "<v>99999999</v>", " t=\"s\"", " t=\"d\"", " s=\"99999\"",
        "<si><t>x</t></si>", "<is><t>", "</is>", "<rPh>", "_x00", "../", "Target=\"../../x\"",
        "TargetMode=\"External\"", "<sheet name=\"S\" r:id=\"rId1\"/>", "x:", "\xff\xfe", "]]>",
        "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>", "<row r=\"2147483648\">",
        "<v>9223372036854775807</v>", "<c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c>",
    };
    return list;
}

QByteArray mutateText(QByteArray text, QRandomGenerator &rng)
{
    const int steps = 1 + int(rng.bounded(4));
    for (int i = 0; i < steps && !text.isEmpty(); ++i) {
        const qsizetype at = rng.bounded(int(text.size()));
        switch (rng.bounded(5)) {
        case 0:
            text[at] = char(rng.bounded(256));
            break;
        case 1:
            text.insert(at, tokens().at(rng.bounded(int(tokens().size()))));
            break;
        case 2:
            text.remove(at, rng.bounded(1, 16));
            break;
        case 3: {
            const qsizetype len = rng.bounded(1, 64);
            text.insert(at, text.mid(at, len).repeated(int(rng.bounded(1, 50))));
            break;
        }
        default:
            text.truncate(at);
            break;
        }
    }
    return text;
}

QByteArray nextInput(QRandomGenerator &rng, const QList<Book> &books)
{
    const Book &book = books.at(rng.bounded(int(books.size())));
    XlsxBuilder::Parts parts = XlsxBuilder::parts(book);
    if (rng.bounded(3) != 0) {
        auto &part = parts[rng.bounded(int(parts.size()))];
        part.second = mutateText(part.second, rng);
        return XlsxBuilder::zip(parts);
    }
    return mutateText(XlsxBuilder::zip(parts), rng);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        int n = 0;
        for (const Book &book : seeds()) {
            XlsxBuilder::write(QStringLiteral("%1/seed%2.xlsx").arg(QString::fromLocal8Bit(argv[2])).arg(++n),
                               XlsxBuilder::workbook(book));
        }
        return 0;
    }
    const int iterations = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const quint32 seed = argc > 2 ? QByteArray(argv[2]).toUInt() : 1;
    QRandomGenerator rng(seed);
    const QList<Book> books = seeds();
    for (const Book &book : books) {
        const QByteArray whole = XlsxBuilder::workbook(book);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(whole.constData()),
                               std::size_t(whole.size()));
    }
    for (int i = 0; i < iterations; ++i) {
        const QByteArray input = nextInput(rng, books);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                               std::size_t(input.size()));
    }
    std::printf("%d inputs read, seed %u\n", iterations + int(books.size()), seed);
    return 0;
}
