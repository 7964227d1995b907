/*
 * Drives XlsxReader against workbooks built in memory by XlsxBuilder. Each test builds a Book and
 * turns it into zip bytes, sometimes after editing the XML of one part. It then compares what
 * rows, column or sheetNames return, or the cause carried by the XlsxError that is thrown. Each
 * data-driven slot pairs a _data table with a runner that fetches the columns in the order they
 * were added. Refusals are checked against XlsxLimits, either the defaults or one small limit set
 * per row, and XlsxUsage reports how many cell elements the reader met. Sheets are looked up by
 * exact name, so most tests read the single sheet "S" that oneSheet makes.
 */
#include "sql_test_support.h"
#include "xlsx_builder.h"

#include <model/sql/xlsx_reader.h>

#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
using XlsxBuilder::Book;

namespace {

/// Rows as one text: cells joined by "|", rows by ";".
QString flat(const QList<QStringList> &rows)
{
    // An empty row joins to nothing, so a gap row shows as two adjacent semicolons, and an empty
    // list gives "".
    QStringList out;
    for (const QStringList &row : rows) {
        out.append(row.join(u'|'));
    }
    return out.join(u';');
}

// Every single-sheet test names its sheet "S"; rows is the raw row XML of that sheet, with no
// strings, formats or styles set.
Book oneSheet(const QByteArray &rows)
{
    Book book;
    book.sheets = {{QStringLiteral("S"), rows}};
    return book;
}

// Only XlsxError is caught; any other exception propagates out of the test function, so a row
// expecting "<no error>" cannot pass on a different kind of failure.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const XlsxError &e) {
        return e.cause();
    }
    return QStringLiteral("<no error>");
}

// bytes is taken by value, so the in-place replace changes a copy and the caller's part stays as
// built; every occurrence of from is replaced, not just the first.
QByteArray replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    return bytes.replace(from, to);
}

} // namespace

// QTest runs each private slot as a test; a slot with a matching _data slot runs once for each row
// added there.
class XlsxReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One cell per row: how each kind of stored value reads as text.
    void cellText_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QList<QByteArray>>("shared");
        QTest::addColumn<QByteArray>("numFmts");
        QTest::addColumn<QList<int>>("xfs");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        // A t="s" cell with value n reads entry n of this table, so the rows below use indexes 0
        // to 4, and 9 lies past the end.
        const QList<QByteArray> none;
        const QList<QByteArray> strings = {"<t>tea</t>",
                                           "<r><t>gre</t></r><r><rPr><b/></rPr><t>en</t></r>",
                                           "<t>漢字</t><rPh sb=\"0\" eb=\"1\"><t>かんじ</t></rPh>",
                                           "<t>a_x000D_b_x0041_</t>",
                                           "<t xml:space=\"preserve\"> two  blanks </t>"};
        // 164 to 169 are custom codes, and 14 is redefined as a plain number code. Whether a
        // serial prints as a date follows the code text, not the id: 165 (elapsed hours), 166, 167
        // and 168 all read as plain numbers.
        const QByteArray fmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd h:mm:ss\"/>"
                                "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
                                "<numFmt numFmtId=\"166\" formatCode=\"[$&#165;-804]#,##0.00\"/>"
                                "<numFmt numFmtId=\"167\" formatCode=\"0.00E+00\"/>"
                                "<numFmt numFmtId=\"168\" formatCode=\"&quot;day&quot; 0\"/>"
                                "<numFmt numFmtId=\"169\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                                "<numFmt numFmtId=\"14\" formatCode=\"0.0\"/>";
        // Style indexes: 0 general, 1 builtin date 14 (overridden by a number code above),
        // 2 date 15, 3 date-time 22, 4 time 21, 5 custom date-time, 6 elapsed, 7 currency,
        // 8 scientific, 9 quoted "day", 10 Chinese date, 11 general again.
        const QList<int> xfs = {0, 14, 15, 22, 21, 164, 165, 166, 167, 168, 169, 0};
        // All rows share the same format and style tables; only the cell, its shared strings and
        // mac change, and mac selects the 1904 date system.
        auto row = [&](const char *name, const QByteArray &cell, const QString &text,
                       const QList<QByteArray> &shared = {}, bool mac = false) {
            QTest::newRow(name) << cell << shared << fmts << xfs << mac << text;
        };
        row("shared", "<c r=\"A1\" t=\"s\"><v>0</v></c>", "tea", strings);
        row("shared rich runs joined", "<c r=\"A1\" t=\"s\"><v>1</v></c>", "green", strings);
        row("shared phonetic left out", "<c r=\"A1\" t=\"s\"><v>2</v></c>", "漢字", strings);
        // _x000D_ and _x0041_ are escapes for a carriage return and the letter A, giving a, CR, b,
        // A.
        row("shared escapes", "<c r=\"A1\" t=\"s\"><v>3</v></c>", "a\rbA", strings);
        row("shared blanks kept", "<c r=\"A1\" t=\"s\"><v>4</v></c>", " two  blanks ", strings);
        // An index past the five strings reads as empty here instead of being refused.
        row("shared index out of range", "<c r=\"A1\" t=\"s\"><v>9</v></c>", "", strings);
        row("inline", "<c r=\"A1\" t=\"inlineStr\"><is><t>绿茶 🍵</t></is></c>", "绿茶 🍵");
        row("inline runs", "<c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>",
            "ab");
        row("integer", "<c r=\"A1\"><v>12</v></c>", "12");
        row("fraction", "<c r=\"A1\" t=\"n\"><v>1.25</v></c>", "1.25");
        // Numbers are written back in their shortest form: 12.50 drops its trailing zero, 1.25E+2
        // becomes 125 and -0 becomes 0, while 1E+21 and 1.5E-7 keep a lower-case exponent.
        row("trailing zero", "<c r=\"A1\"><v>12.50</v></c>", "12.5");
        row("exponent", "<c r=\"A1\"><v>1.25E+2</v></c>", "125");
        row("binary fraction", "<c r=\"A1\"><v>0.30000000000000004</v></c>", "0.30000000000000004");
        row("negative zero", "<c r=\"A1\"><v>-0</v></c>", "0");
        row("negative", "<c r=\"A1\"><v>-0.5</v></c>", "-0.5");
        row("huge", "<c r=\"A1\"><v>1E+21</v></c>", "1e+21");
        row("tiny", "<c r=\"A1\"><v>1.5E-7</v></c>", "1.5e-07");
        row("large integer", "<c r=\"A1\"><v>123456789012</v></c>", "123456789012");
        // A value that does not parse as a number is passed through as written.
        row("not a number", "<c r=\"A1\"><v>abc</v></c>", "abc");
        row("boolean true", "<c r=\"A1\" t=\"b\"><v>1</v></c>", "TRUE");
        row("boolean false", "<c r=\"A1\" t=\"b\"><v>0</v></c>", "FALSE");
        row("error value", "<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", "#DIV/0!");
        row("formula cached text", "<c r=\"A1\" t=\"str\"><f>A2&amp;\"x\"</f><v>abc</v></c>", "abc");
        row("formula cached number", "<c r=\"A1\"><f>1+1</f><v>2</v></c>", "2");
        // A formula with an empty or absent cached value reads as ""; the formula text itself is
        // never shown.
        row("formula without value", "<c r=\"A1\"><f>C3*2</f><v></v></c>", "");
        row("formula only", "<c r=\"A1\"><f>C3*2</f></c>", "");
        // Style 1 points at id 14, but numFmts redefines 14 as "0.0", so the serial stays a
        // number.
        row("number code overrides builtin 14", "<c r=\"A1\" s=\"1\"><v>45293</v></c>", "45293");
        row("builtin date", "<c r=\"A1\" s=\"2\"><v>45293</v></c>", "2024-01-02");
        // The fraction is the time of day: 0.12783564815 × 86400 = 11045 seconds, which is 3 h 4
        // min 5 s.
        row("date with a time", "<c r=\"A1\" s=\"2\"><v>45293.12783564815</v></c>",
            "2024-01-02 03:04:05");
        row("builtin date-time", "<c r=\"A1\" s=\"3\"><v>45293</v></c>", "2024-01-02 00:00:00");
        row("builtin time", "<c r=\"A1\" s=\"4\"><v>0.5</v></c>", "12:00:00");
        // Under a time-only code, a value below one day prints only the time. 1.75 spans a day, so
        // it prints day 1 plus 0.75 × 86400 s, which is 18:00:00.
        row("time past a day", "<c r=\"A1\" s=\"4\"><v>1.75</v></c>", "1900-01-01 18:00:00");
        row("custom date-time", "<c r=\"A1\" s=\"5\"><v>36525.99998842592</v></c>",
            "1999-12-31 23:59:59");
        // 0.9999999 of a day is 86399.99 seconds, which rounds up to midnight of the next day.
        row("rounds to the next day", "<c r=\"A1\" s=\"5\"><v>45293.9999999</v></c>",
            "2024-01-03 00:00:00");
        row("day 1", "<c r=\"A1\" s=\"2\"><v>1</v></c>", "1900-01-01");
        row("day 59", "<c r=\"A1\" s=\"2\"><v>59</v></c>", "1900-02-28");
        // Serial 60 reads as 29 February 1900, a day the calendar lacks; counting it keeps day 61
        // on 1 March.
        row("day 60 never was", "<c r=\"A1\" s=\"2\"><v>60</v></c>", "1900-02-29");
        row("day 61", "<c r=\"A1\" s=\"2\"><v>61</v></c>", "1900-03-01");
        // Serials below zero or past the year 9999 have no date and fall back to the number text.
        row("negative date", "<c r=\"A1\" s=\"2\"><v>-1</v></c>", "-1");
        row("beyond 9999", "<c r=\"A1\" s=\"2\"><v>2958466</v></c>", "2958466");
        // In the 1904 system serial 0 is 1 January 1904, and 42428 days later is 29 February 2020.
        row("1904 system", "<c r=\"A1\" s=\"2\"><v>0</v></c>", "1904-01-01", none, true);
        row("1904 system later", "<c r=\"A1\" s=\"2\"><v>42428</v></c>", "2020-02-29", none, true);
        row("elapsed hours are a number", "<c r=\"A1\" s=\"6\"><v>1.5</v></c>", "1.5");
        row("currency", "<c r=\"A1\" s=\"7\"><v>3.5</v></c>", "3.5");
        row("scientific", "<c r=\"A1\" s=\"8\"><v>1200</v></c>", "1200");
        row("quoted letters", "<c r=\"A1\" s=\"9\"><v>7</v></c>", "7");
        row("Chinese date", "<c r=\"A1\" s=\"10\"><v>45293</v></c>", "2024-01-02");
        // A style index past the xfs list counts as general, so the serial stays a number.
        row("style past the list", "<c r=\"A1\" s=\"40\"><v>45293</v></c>", "45293");
        // A t="d" cell holds ISO text; a trailing Z is dropped, and a midnight time leaves only
        // the date.
        row("date type", "<c r=\"A1\" t=\"d\"><v>2024-01-02T03:04:05Z</v></c>", "2024-01-02 03:04:05");
        row("date type, day only", "<c r=\"A1\" t=\"d\"><v>2024-01-02T00:00:00</v></c>", "2024-01-02");
        // Element names bound to the main namespace through a prefix read the same; cellText
        // declares that prefix on the worksheet.
        row("prefixed names", "<x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c>", "p");
    }
    void cellText()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QList<QByteArray>, shared);
        QFETCH(QByteArray, numFmts);
        QFETCH(QList<int>, xfs);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        // The trailing B1 cell keeps the row two cells wide. Without it, a tested cell that reads
        // as "" would be an empty trailing cell and would be trimmed away instead of showing as a
        // column.
        Book book = oneSheet("<row r=\"1\">" + cell + "<c r=\"B1\" t=\"inlineStr\"><is><t>end</t></is></c></row>");
        book.sharedStrings = shared;
        book.numFmts = numFmts;
        book.cellXfs = xfs;
        book.date1904 = date1904;
        // parts lists each archive entry as a path and its bytes; the tests treat index 2 as the
        // workbook, 3 as its relationships and 4 as the worksheet, matching the part names in the
        // refusal causes.
        XlsxBuilder::Parts parts = XlsxBuilder::parts(book);
        // A prefixed cell needs its prefix declared.
        parts[4].second.replace("<worksheet ", "<worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ");
        XlsxReader reader(XlsxBuilder::zip(parts));
        const QList<QStringList> rows = reader.rows(QStringLiteral("S"));
        // Exactly one row is expected: the tested cell followed by "end".
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first(), QStringList({text, QStringLiteral("end")}));
    }

    // Where cells land: references place them, gaps and empty cells read as "".
    void layout_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<int>("rowLimit");
        QTest::addColumn<QString>("grid");
        // Builds an inline-string cell at a given reference.
        auto s = [](const char *ref, const char *text) {
            return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
        };
        // Row 2 is absent, yet it appears as an empty row padded to the sheet's width of three
        // columns.
        QTest::newRow("gaps by reference")
            << QByteArray("<row r=\"1\">" + s("A1", "a") + s("C1", "c") + "</row><row r=\"3\">"
                          + s("B3", "b") + "</row>")
            << 0 << "a||c;||;|b|";
        // Without r attributes each cell takes the next column and each row the next row; an empty
        // <c/> still takes a place.
        QTest::newRow("no references: one after the other")
            << QByteArray("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c></row>"
                          "<row><c/><c><v>2</v></c></row>")
            << 0 << "a|1;|2";
        QTest::newRow("cells out of order")
            << QByteArray("<row r=\"1\">" + s("C1", "c") + s("A1", "a") + "</row>") << 0 << "a||c";
        // A styled cell without a value, a cell with an empty v and a row without cells all add
        // nothing, so the grid ends at A1.
        QTest::newRow("styled empty cells and empty trailing rows do not count")
            << QByteArray("<row r=\"1\">" + s("A1", "a") + "<c r=\"D1\" s=\"1\"/></row>"
                          "<row r=\"2\"><c r=\"A2\"><v></v></c></row><row r=\"9\"/>")
            << 0 << "a";
        QTest::newRow("empty shared or inline text is a gap")
            << QByteArray("<row r=\"1\">" + s("A1", "") + s("B1", "b") + "</row>") << 0 << "|b";
        // A rowLimit of 1 reads the first row only, and the width is that of the rows read, so B2
        // does not widen it.
        QTest::newRow("first row only")
            << QByteArray("<row r=\"1\">" + s("A1", "h") + "</row><row r=\"2\">" + s("B2", "v")
                          + "</row>")
            << 1 << "h";
        // Reading stops once two rows are done, so the broken tag in row 3 is never parsed and
        // raises no error.
        QTest::newRow("two rows, the third never read")
            << QByteArray("<row r=\"1\">" + s("A1", "h") + "</row><row r=\"2\">" + s("A2", "v")
                          + "</row><row r=\"3\">" + s("A3", "w") + "<broken></row>")
            << 2 << "h;v";
        // A missing first row is kept as an empty row in front.
        QTest::newRow("a header row missing")
            << QByteArray("<row r=\"2\">" + s("A2", "v") + "</row>") << 0 << ";v";
        QTest::newRow("no rows") << QByteArray() << 0 << "";
    }
    void layout()
    {
        QFETCH(QByteArray, rows);
        // A rowLimit of 0 reads every row, as the rows above built with 0 show.
        QFETCH(int, rowLimit);
        QFETCH(QString, grid);
        XlsxReader reader(XlsxBuilder::workbook(oneSheet(rows)));
        QCOMPARE(flat(reader.rows(QStringLiteral("S"), rowLimit)), grid);
    }

    // A column by its header: every row of the sheet, "" where the column has no value.
    void column_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("values");
        // The sheet in column() has name in A, nothing in B, price in C and E, and qty (by shared
        // string) in D, across rows 1 to 5 with row 4 absent. C wins over E, giving price, 1, ";",
        // "" for row 4, and 2; E's 9 is never used.
        QTest::newRow("first of two equal headers") << "price" << "price|1|;||2";
        // A has a value in row 2 only, so rows 3 to 5 read as empty, keeping one entry per sheet
        // row.
        QTest::newRow("column shorter than the sheet") << "name" << "name|tea|||";
        QTest::newRow("header by shared string") << "qty" << "qty|5|6||";
        QTest::newRow("case counts") << "Price" << "<none>";
        // B1 is empty, yet asking for an empty header finds nothing.
        QTest::newRow("empty header never matches") << "" << "<none>";
    }
    void column()
    {
        QFETCH(QString, header);
        QFETCH(QString, values);
        Book book = oneSheet(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>price</t></is></c>"
            "<c r=\"D1\" t=\"s\"><v>0</v></c>"
            "<c r=\"E1\" t=\"inlineStr\"><is><t>price</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>tea</t></is></c><c r=\"C2\"><v>1</v></c>"
            "<c r=\"D2\"><v>5</v></c></row>"
            "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>;</t></is></c><c r=\"D3\"><v>6</v></c></row>"
            "<row r=\"5\"><c r=\"C5\"><v>2</v></c><c r=\"E5\"><v>9</v></c></row>");
        book.sharedStrings = {"<t>qty</t>"};
        XlsxReader reader(XlsxBuilder::workbook(book));
        // column is tested as a boolean and then dereferenced, so it is false when no header
        // matches.
        const auto column = reader.column(QStringLiteral("S"), header);
        QCOMPARE(column ? column->join(u'|') : QStringLiteral("<none>"), values);
    }

    // Sheet names keep workbook order and their characters, including non-Latin text and an
    // ampersand. A sheet without rows reads as an empty list, and a name that differs by one blank
    // is refused.
    void sheetsInWorkbookOrder()
    {
        Book book;
        book.sheets = {{QStringLiteral("价格表"), {}}, {QStringLiteral("A & B"), {}},
                       {QStringLiteral("Sheet 2"), {}}};
        XlsxReader reader(XlsxBuilder::workbook(book));
        QCOMPARE(reader.sheetNames(), QStringList({"价格表", "A & B", "Sheet 2"}));
        QCOMPARE(reader.rows(QStringLiteral("A & B")), QList<QStringList>());
        QCOMPARE(errorOf([&] { reader.rows(QStringLiteral("Sheet2")); }),
                 QStringLiteral("no sheet named \"Sheet2\""));
    }

    // Hostile and broken archives are refused with a cause, within the limits.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("limitKind");
        QTest::addColumn<QString>("cause");
        // Each case below starts from this one-cell workbook and changes at most one part by text
        // replacement.
        const Book plain = oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        const XlsxBuilder::Parts parts = XlsxBuilder::parts(plain);
        // with copies the parts first, so every row edits the untouched original.
        auto with = [&](int index, const QByteArray &from, const QByteArray &to) {
            XlsxBuilder::Parts p = parts;
            p[index].second = replaced(p[index].second, from, to);
            return XlsxBuilder::zip(p);
        };
        // Declares two internal entities, one built from the other; the causes below show that any
        // document type declaration is refused.
        const QByteArray doctype =
            "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>";
        // Bytes that are not a readable zip archive.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 not really") << 0
                                   << "the file is not an .xlsx workbook";
        // Bytes of another file format are refused with the same cause as a broken zip.
        QTest::newRow("an .xls file")
            << QByteArray::fromHex("d0cf11e0a1b11ae1000000000000000000000000000000003e000300")
            << 0 << "the file is not an .xlsx workbook";
        QTest::newRow("no workbook part")
            << XlsxBuilder::zip({{QStringLiteral("a.txt"), "hello"}}) << 0
            << "the file is not an .xlsx workbook";
        QTest::newRow("entity in the sheet")
            << with(4, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", doctype) << 0
            << "a document type declaration is not accepted";
        QTest::newRow("entity in the workbook")
            << with(2, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", doctype) << 0
            << "a document type declaration is not accepted";
        // Relationship targets resolve against xl/, so a target climbing above the archive root is
        // refused, and so is an external target.
        QTest::newRow("relationship climbing out")
            << with(3, "Target=\"worksheets/sheet1.xml\"", "Target=\"../../etc/passwd\"") << 0
            << "a relationship points outside the workbook";
        QTest::newRow("relationship to another file")
            << with(3, "Target=\"worksheets/sheet1.xml\"",
                    "Target=\"file:///etc/passwd\" TargetMode=\"External\"")
            << 0 << "a relationship points outside the workbook";
        // A climb that lands back inside, here at xl/worksheets/sheet1.xml, is accepted; an empty
        // cause means no error.
        QTest::newRow("relationship inside after a climb")
            << with(3, "Target=\"worksheets/sheet1.xml\"", "Target=\"../xl/worksheets/sheet1.xml\"")
            << 0 << "";
        QTest::newRow("sheet part missing")
            << with(3, "Target=\"worksheets/sheet1.xml\"", "Target=\"worksheets/nothere.xml\"")
            << 0 << "the workbook part xl/worksheets/nothere.xml is missing";
        QTest::newRow("malformed sheet") << with(4, "</sheetData>", "</sheetDat>") << 0
                                         << "xl/worksheets/sheet1.xml is not well-formed XML "
                                            "(mismatched tag, line 1)";
        // XFD is the last of 16,384 columns, so XFE is one past it; row 0 does not exist either.
        QTest::newRow("reference past the last column")
            << with(4, "r=\"A1\"", "r=\"XFE1\"") << 0 << "cell reference XFE1 lies outside the sheet";
        QTest::newRow("row zero") << with(4, "r=\"A1\"", "r=\"A0\"") << 0
                                  << "cell reference A0 lies outside the sheet";
        // The worksheet is the first level: the text of a run 26 runs deep is the 32nd.
        auto nested = [](int runs) {
            return "<c r=\"A1\" t=\"inlineStr\"><is>" + QByteArray("<r>").repeated(runs)
                   + "<t>x</t>" + QByteArray("</r>").repeated(runs) + "</is></c>";
        };
        // With 26 runs, worksheet, sheetData, row, c and is take levels 1 to 5, the runs take 6 to
        // 31 and t takes 32. With 27 runs, t is at 33, which exceeds the limit.
        QTest::newRow("nesting at the deepest level")
            << with(4, "<c r=\"A1\"><v>1</v></c>", nested(26)) << 0 << "";
        QTest::newRow("nesting one level deeper")
            << with(4, "<c r=\"A1\"><v>1</v></c>", nested(27)) << 0
            << "xl/worksheets/sheet1.xml nests elements more than 32 deep";
        // Forty wrapper elements around sheets exceed the same depth limit in the workbook part.
        QTest::newRow("nesting in the workbook part")
            << with(2, "<sheets>", QByteArray("<x>").repeated(40) + "<sheets>") << 0
            << "xl/workbook.xml nests elements more than 32 deep";
        // 2147483648 is one past the largest 32-bit signed int, and 1e3 is not plain digits, so
        // neither is taken as a row number.
        QTest::newRow("row number past the integer range")
            << with(4, "<row r=\"1\">", "<row r=\"2147483648\">") << 0
            << "row number 2147483648 lies outside the sheet";
        QTest::newRow("row number that is not one")
            << with(4, "<row r=\"1\">", "<row r=\"1e3\">") << 0
            << "row number 1e3 lies outside the sheet";
        // The largest 64-bit signed value is refused as a shared-string index because the workbook
        // has no such string.
        QTest::newRow("huge shared-string index")
            << with(4, "<c r=\"A1\"><v>1</v></c>",
                    "<c r=\"A1\" t=\"s\"><v>9223372036854775807</v></c>")
            << 0 << "shared string 9223372036854775807 lies outside the workbook's strings";
        // A row holds each of its 16,384 cells once, a sheet each of its rows once.
        const QByteArray a1 = "<c r=\"A1\"><v>1</v></c>";
        // 16,384 copies of A1 fill a row's quota exactly and are accepted; one more is refused,
        // although every copy writes the same place.
        QTest::newRow("one cell as often as a row has cells") << with(4, a1, a1.repeated(16'384))
                                                               << 0 << "";
        QTest::newRow("one cell more often than a row has cells")
            << with(4, a1, a1.repeated(16'385)) << 0
            << "a row has more cells than a sheet can hold";
        // The first row plus 1,048,576 empty rows numbered 2 make 1,048,577 row elements, one more
        // than a sheet has rows.
        QTest::newRow("one row more often than a sheet has rows")
            << with(4, "</row>", "</row>" + QByteArray("<row r=\"2\"/>").repeated(1'048'576)) << 0
            << "the sheet has more rows than a sheet can hold";
        // A1 and XFD1048576 span the whole 16,384 by 1,048,576 grid, which exceeds the default
        // cell limit although only two cells hold values.
        QTest::newRow("cells at both far corners")
            << with(4, "</row>", "</row><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")
            << 0 << "the sheet holds more cells than can be read";
        // Small limits stand in for the real ones.
        QTest::newRow("too many entries") << XlsxBuilder::workbook(plain) << 1
                                          << "the workbook has more than 3 parts";
        // The 3000 added blanks alone push the inflated total of all parts past 3000 bytes.
        QTest::newRow("inflated bytes over all parts")
            << with(4, "<sheetData>", "<sheetData>" + QByteArray(3000, ' ')) << 2
            << "the workbook expands to more than 3000 bytes";
        // With maxCells 20, A1 and A30 span 30 rows of one column, 30 places against the limit.
        QTest::newRow("cells") << with(4, "</row>", "</row><row r=\"30\"><c r=\"A30\"><v>1</v></c></row>")
                               << 3 << "the sheet holds more cells than can be read";
        // A place written over and over costs as much as that many cells.
        QTest::newRow("one cell written again and again")
            << with(4, "<c r=\"A1\"><v>1</v></c>",
                    QByteArray("<c r=\"A1\"><v>1</v></c>").repeated(21))
            << 3 << "the sheet holds more cells than can be read";
    }
    void refused()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, limitKind);
        QFETCH(QString, cause);
        // limitKind 0 keeps the default limits; 1, 2 and 3 each lower one limit to the value its
        // rows are built around.
        XlsxLimits limits;
        if (limitKind == 1) {
            limits.maxEntries = 3;
        } else if (limitKind == 2) {
            limits.maxInflatedBytes = 3000;
        } else if (limitKind == 3) {
            limits.maxCells = 20;
        }
        // An error may come from the constructor or from reading. Reading the first sheet, or the
        // sheet named "" when QList::value finds none, lets both paths be reached.
        const QString got = errorOf([&] {
            XlsxReader reader(archive, limits);
            reader.rows(reader.sheetNames().value(0));
        });
        // An empty cause in the table means the archive must be read without error.
        QCOMPARE(got, cause.isEmpty() ? QStringLiteral("<no error>") : cause);
    }

    // The sheet and string table as spreadsheet programs write them are read by the reader's
    // own scanner; other spellings of the same XML are left to the full parser. Every spelling
    // reads the same, every mistake is refused with the full parser's words, and what was read
    // before the scanner stopped is not kept twice.
    void xmlSpellings_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("strings");
        QTest::addColumn<QString>("result");
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        const QByteArray ns = "\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        // The cells cover a shared string, a number, and an inline string with an escaped
        // ampersand; sheet() adds a second row holding shared string 1.
        const QByteArray cells = "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c>"
                                 "<c r=\"C1\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c>";
        auto sheet = [&](const QByteArray &row) {
            return decl + "<worksheet xmlns=" + ns + "><sheetData><row r=\"1\">" + row
                   + "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row></sheetData>"
                     "</worksheet>";
        };
        const QByteArray strings = decl + "<sst xmlns=" + ns + " count=\"2\" uniqueCount=\"2\">"
                                   + "<si><t>x</t></si><si><r><t>y</t></r><r><t>z</t></r></si></sst>";
        // x comes from string 0, then 1.5 and a&b; row 2 gives yz from string 1, whose two runs
        // join, padded with two empty cells to the width of three.
        const QString same = QStringLiteral("x|1.5|a&b;yz||");
        // An empty stringsPart or result falls back to the standard string table and the expected
        // text.
        auto spelling = [&](const char *name, const QByteArray &sheetPart,
                            const QByteArray &stringsPart = {}, const QString &result = {}) {
            QTest::newRow(name) << sheetPart << (stringsPart.isEmpty() ? strings : stringsPart)
                                << (result.isEmpty() ? same : result);
        };
        spelling("as written", sheet(cells));
        spelling("byte order mark", "\xEF\xBB\xBF" + sheet(cells));
        spelling("no declaration", sheet(cells).mid(decl.size()));
        // Every tag gets the x: prefix, closing tags and the declaration are put back, and the
        // default namespace becomes the x prefix.
        spelling("prefixed elements",
                 QByteArray(sheet(cells)).replace("<", "<x:").replace("<x:/", "</x:")
                     .replace("<x:?xml", "<?xml").replace("xmlns=", "xmlns:x="));
        // Blanks around = and inside tags, single-quoted values, a newline inside a tag and a tab
        // before a closing bracket.
        spelling("single quotes and blanks in tags",
                 sheet("<c r = 'A1'\n t='s' ><v >0</v ></c ><c  r=\"B1\"><v>1.5</v></c\t>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c>"));
        // D1 and E1 carry no value and add no column, so the result stays the same.
        spelling("empty elements",
                 sheet(cells + "<c r=\"D1\"/><c r=\"E1\" s=\"0\"></c>"));
        spelling("character references",
                 sheet(QByteArray(cells).replace("a&amp;b", "a&#38;b")));
        spelling("hexadecimal character references",
                 sheet(QByteArray(cells).replace("a&amp;b", "&#x61;&#x26;b")));
        spelling("comment", sheet("<!-- the first row -->" + cells));
        spelling("CDATA", sheet(QByteArray(cells).replace("a&amp;b", "<![CDATA[a&b]]>")));
        spelling("carriage returns between cells",
                 sheet(QByteArray(cells).replace("</c>", "</c>\r\n")));
        // Given up after the first row: the second must not land one row further down.
        spelling("carriage return after cells placed one after the other",
                 decl + "<worksheet xmlns=" + ns + "><sheetData><row><c t=\"s\"><v>0</v></c>"
                     + "<c t=\"n\"><v>1.5</v></c><c t=\"inlineStr\"><is><t>a&amp;b</t></is></c>"
                     + "</row>\r\n<row><c t=\"s\"><v>1</v></c></row></sheetData></worksheet>");
        // &#66; is the letter B, so the reference still reads as B1.
        spelling("reference in an attribute", sheet(QByteArray(cells).replace("r=\"B1\"", "r=\"&#66;1\"")));
        spelling("comment before the root",
                 QByteArray(sheet(cells)).insert(decl.size(), "<!-- made by hand -->"));
        spelling("comment in the string table", sheet(cells),
                 QByteArray(strings).replace("<si><t>x", "<!-- x --><si><t>x"));
        spelling("CDATA in the string table", sheet(cells),
                 QByteArray(strings).replace("<t>x</t>", "<t><![CDATA[x]]></t>"));
        // Texts longer than a read from the archive: characters, references and brackets cut
        // between two reads.
        const QByteArray longText = QByteArray("价&amp;]&#x4E2D;").repeated(12'000);
        const QString longRead = QStringLiteral("价&]中").repeated(12'000);
        // String 0 and the inline cell both read as the long text; row 2 then gives yz, padded to
        // the width of two.
        spelling("texts across reads",
                 sheet("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
                       + longText + "</t></is></c>"),
                 QByteArray(strings).replace("<t>x</t>", "<t>" + longText + "</t>"),
                 longRead + u'|' + longRead + QStringLiteral(";yz|"));
        // Mistakes, refused by the full parser.
        auto refused = [&](const char *name, const QByteArray &sheetPart, const char *error) {
            QTest::newRow(name) << sheetPart << strings
                                << QStringLiteral("xl/worksheets/sheet1.xml is not well-formed XML "
                                                  "(%1, line %2)")
                                       .arg(QLatin1String(error))
                                       .arg(sheetPart.count('\n') + 1);
        };
        refused("repeated attribute", sheet(QByteArray(cells).replace("r=\"B1\"", "r=\"B1\" r=\"B1\"")),
                "duplicate attribute");
        // Removing the blank before t runs two attributes together.
        refused("attributes without a blank", sheet(QByteArray(cells).replace("\" t=\"s\"", "\"t=\"s\"")),
                "not well-formed (invalid token)");
        // ]]> is not allowed in text outside a CDATA section.
        refused("end of CDATA in text", sheet(QByteArray(cells).replace("<v>1.5", "<v>1]]>5")),
                "not well-formed (invalid token)");
        // The byte 0xFF can never occur in UTF-8 text.
        refused("byte that is no character", sheet(QByteArray(cells).replace("a&amp;b", "a\xFF" "b")),
                "not well-formed (invalid token)");
        // U+0001 is not an allowed XML character.
        refused("control character", sheet(QByteArray(cells).replace("a&amp;b", "a\x01" "b")),
                "not well-formed (invalid token)");
        // nbsp is not one of XML's predefined entities, and no document type declaration may
        // define it.
        refused("unknown entity", sheet(QByteArray(cells).replace("a&amp;b", "a&nbsp;b")),
                "undefined entity");
        // &#0; names character 0, which XML forbids.
        refused("reference to no character", sheet(QByteArray(cells).replace("a&amp;b", "a&#0;b")),
                "reference to invalid character number");
        // The part is cut just before </sheetData>, leaving elements open at the end of input.
        refused("unclosed sheet", sheet(cells).left(sheet(cells).indexOf("</sheetData>")),
                "no element found");
    }
    void xmlSpellings()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, strings);
        QFETCH(QString, result);
        // The builder supplies the archive layout; the sheet and string parts are then swapped for
        // the row's bytes.
        XlsxBuilder::Parts parts = XlsxBuilder::parts(
            oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
        for (auto &part : parts) {
            if (part.first == u"xl/worksheets/sheet1.xml") {
                part.second = sheet;
            } else if (part.first == u"xl/sharedStrings.xml") {
                part.second = strings;
            }
        }
        // The string part is appended when the loop found none to replace, so every row reads its
        // own string table.
        if (!std::any_of(parts.cbegin(), parts.cend(),
                         [](const auto &p) { return p.first == u"xl/sharedStrings.xml"; })) {
            parts.append({QStringLiteral("xl/sharedStrings.xml"), strings});
        }
        // The reader fills usage through the limits, including the count of cell elements it met.
        XlsxUsage usage;
        XlsxLimits limits;
        limits.usage = &usage;
        QString got;
        try {
            XlsxReader reader(XlsxBuilder::zip(parts), limits);
            got = flat(reader.rows(QStringLiteral("S")));
        } catch (const XlsxError &e) {
            got = e.cause();
        }
        QCOMPARE(got, result);
        // Refused rows stop early, so the count is checked only for rows that read through.
        if (!result.contains(u"well-formed")) {
            // Each cell element met once, though some parts were read twice.
            QCOMPARE(usage.cellsRead, sheet.count("<c ") + sheet.count("<x:c "));
        }
    }

    // Every cut of a valid archive is either read or refused with a cause.
    void cutArchives()
    {
        // Stepping by 7 gives prefixes from the empty file up to just short of the whole archive.
        const QByteArray whole = XlsxBuilder::workbook(
            oneSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"));
        int refused = 0;
        for (qsizetype n = 0; n < whole.size(); n += 7) {
            try {
                // Any exception other than XlsxError fails the test; a cut that still reads is
                // also accepted.
                XlsxReader reader(whole.left(n));
                reader.rows(reader.sheetNames().value(0));
            } catch (const XlsxError &) {
                ++refused;
            }
        }
        // At least one cut must be refused, so the loop is shown to reach the reader's error
        // paths.
        QVERIFY(refused > 0);
    }

    void sharedStringsWithinTheCellLimit()
    {
        // Thirty shared strings against maxCells 10: the strings count toward the same limit as
        // cells.
        Book book = oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
        for (int i = 0; i < 30; ++i) {
            book.sharedStrings.append("<t>s" + QByteArray::number(i) + "</t>");
        }
        XlsxLimits limits;
        limits.maxCells = 10;
        XlsxReader reader(XlsxBuilder::workbook(book), limits);
        // The header read wants the first string only.
        QCOMPARE(reader.rows(QStringLiteral("S"), 1), QList<QStringList>({{"s0"}}));
        // Reading every row needs the whole table, 30 strings against the limit of 10, and is
        // refused.
        QCOMPARE(errorOf([&] { reader.rows(QStringLiteral("S")); }),
                 QStringLiteral("the workbook holds more strings than can be read"));
    }

    // 100,000 rows of shared strings and numbers: read whole, by column, and the header alone.
    void hundredThousandRows()
    {
        constexpr int rows = 100'000;
        Book book;
        // Row 1 holds headers col0 to col9 as inline strings without references. Each later row r
        // holds shared string r % 1000 and then the numbers r*10+1 to r*10+9.
        QByteArray data = "<row r=\"1\">";
        for (int c = 0; c < 10; ++c) {
            data += "<c t=\"inlineStr\"><is><t>col" + QByteArray::number(c) + "</t></is></c>";
        }
        data += "</row>";
        for (int r = 2; r <= rows; ++r) {
            data += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>"
                    + QByteArray::number(r % 1000) + "</v></c>";
            for (int c = 1; c < 10; ++c) {
                data += "<c><v>" + QByteArray::number(r * 10 + c) + "</v></c>";
            }
            data += "</row>";
        }
        book.sheets = {{QStringLiteral("big"), data}};
        for (int i = 0; i < 1000; ++i) {
            book.sharedStrings.append("<t>name " + QByteArray::number(i) + "</t>");
        }
        XlsxReader reader(XlsxBuilder::workbook(book));
        const QList<QStringList> all = reader.rows(QStringLiteral("big"));
        QCOMPARE(all.size(), rows);
        // The last row is 100000, where 100000 % 1000 = 0 gives "name 0", followed by 1000001 to
        // 1000009.
        QCOMPARE(all.last(), QStringList({"name 0", "1000001", "1000002", "1000003", "1000004",
                                          "1000005", "1000006", "1000007", "1000008", "1000009"}));
        const auto column = reader.column(QStringLiteral("big"), QStringLiteral("col9"));
        QVERIFY(column);
        QCOMPARE(column->size(), rows);
        // The header sits at index 0, so index 49,999 is row 50,000, and its col9 holds 50000 × 10
        // + 9 = 500009.
        QCOMPARE(column->at(rows / 2 - 1), QStringLiteral("500009"));
        // The header-only read returns row 1, whose last cell is col9.
        QCOMPARE(reader.rows(QStringLiteral("big"), 1).first().last(), QStringLiteral("col9"));
    }
};

// Runs the tests without a GUI application; the .moc include supplies the meta-object code for the
// Q_OBJECT class above.
QTEST_GUILESS_MAIN(XlsxReaderTest)
#include "tst_xlsx_reader.moc"
