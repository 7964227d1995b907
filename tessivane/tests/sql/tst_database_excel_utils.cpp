/*
 * Tests the spreadsheet helpers of DatabaseExcelUtils against files in a temporary folder:
 * workbooks written by openpyxl through a Python script, plus hand-built bad files (an old binary
 * workbook, plain text, a zip bomb) and archives with one damaged part. initTestCase must succeed
 * first, because every other test reads the files it leaves in m_dir. Most tests are data-driven,
 * with a `_data` function that supplies rows for the test of the same name. Coroutine reads are
 * waited on with await, and getExcelAllData failures are turned into comparable text by
 * allDataError. The expected values record what each helper gives on a missing file, sheet or
 * column, or a damaged part: an empty list, an empty string, -1 or an error message.
 */
#include "sql_test_support.h"
#include "xlsx_builder.h"

#include <await_task.h>

#include <model/sql/database_excel_utils.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
namespace Excel = tessivane::sql::DatabaseExcelUtils;

namespace {

// Gives the message of the ExcelDataException that getExcelAllData fails with, or the marker "<no
// error>", so that both a success and a failure can be checked with one QCOMPARE of strings.
QString allDataError(const QString &path, const QString &sheet)
{
    const auto error = failureOf<ExcelDataException>(Excel::getExcelAllData(path, sheet));
    return error ? error->message() : QStringLiteral("<no error>");
}

} // namespace

class DatabaseExcelUtilsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Any name resolves under m_dir, including files that were never made ("nothere.xlsx"); the
    // missing-file rows rely on this.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess python;
        // The interpreter and script folder come only from the environment, with no fallback. If
        // either is unset, the process does not run, waitForFinished returns false and the whole
        // test case stops.
        python.start(qEnvironmentVariable("OPENPYXL_PYTHON"),
                     {qEnvironmentVariable("SQL_TEST_SCRIPTS") + QStringLiteral("/make_workbooks.py"),
                      m_dir.path()});
        QVERIFY(python.waitForFinished(60'000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // An old binary workbook, a file that is not a workbook at all, and a zip bomb.
        QVERIFY(XlsxBuilder::write(path("old.xls"),
                                   QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0')));
        QVERIFY(XlsxBuilder::write(path("text.xlsx"), "name,price\ntea,1\n"));
        XlsxBuilder::Book book;
        book.sheets = {{QStringLiteral("S"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}};
        XlsxBuilder::Parts parts = XlsxBuilder::parts(book);
        // Spaces after <sheetData> pad the part at index 4 by 300 << 20 = 314,572,800 bytes. They
        // deflate to very little, so the archive stays small while its inflated size is past the
        // 256 MB in the expected failure message.
        parts[4].second.replace("<sheetData>", "<sheetData>" + QByteArray(300 << 20, ' '));
        QVERIFY(XlsxBuilder::write(path("bomb.xlsx"), XlsxBuilder::zip(parts)));
        // 1 << 20 is 1,048,576 bytes; this proves that the bomb is small on disk, so the reader's
        // refusal comes from the inflated size and not from the file's size.
        QVERIFY(QFile(path("bomb.xlsx")).size() < 1 << 20);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("sheets");
        // The bomb still lists its sheet, while reading that sheet fails in the other tests; so
        // listing names does not run into the inflated-size limit.
        QTest::newRow("openpyxl workbook, Chinese name first")
            << "basic.xlsx" << QStringList({"价格表", "Sheet 2", "empty"});
        // Unreadable or missing files give an empty list rather than an error.
        QTest::newRow(".xls") << "old.xls" << QStringList();
        QTest::newRow("text under an .xlsx name") << "text.xlsx" << QStringList();
        QTest::newRow("missing file") << "nothere.xlsx" << QStringList();
        QTest::newRow("zip bomb") << "bomb.xlsx" << QStringList({"S"});
    }
    void sheetNames()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, sheets);
        QCOMPARE(Excel::getExcelSheetNameList(path(file)), sheets);
    }

    // The header of an openpyxl sheet with a blank cell, and everything read through it.
    void header_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("names");
        // The blank header cell is dropped, so the seven names do not line up with the eight
        // positions in a row: "price" is second here but has index 2 in columnIndexAndFirstValue.
        QTest::newRow("blank header cell left out")
            << "basic.xlsx" << "价格表"
            << QStringList({"name", "price", "when", "day", "ok", "note", "twice"});
        QTest::newRow("one column") << "basic.xlsx" << "Sheet 2" << QStringList({"only"});
        QTest::newRow("sheet without rows") << "basic.xlsx" << "empty" << QStringList();
        // "Sheet2" differs from "Sheet 2" only by the space, so sheet names must match exactly.
        QTest::newRow("missing sheet") << "basic.xlsx" << "Sheet2" << QStringList();
        QTest::newRow(".xls") << "old.xls" << "Sheet1" << QStringList();
        QTest::newRow("zip bomb") << "bomb.xlsx" << "S" << QStringList();
    }
    void header()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QStringList, names);
        QCOMPARE(await(Excel::getExcelColumnNameList(path(file), sheet)), names);
    }

    void allData()
    {
        // Only data rows come back, each padded to eight cells. The all-blank third row is kept as
        // eight empty strings, and the formula column "twice" reads "" because it has no cached
        // value.
        const QList<QStringList> rows = await(Excel::getExcelAllData(path("basic.xlsx"), "价格表"));
        const QList<QStringList> expected = {
            {"tea", "", "1.25", "2024-01-02 03:04:05", "2024-01-02", "TRUE", "绿茶 🍵", ""},
            {"cup", "x", "12", "1999-12-31 23:59:59", "1900-03-01", "FALSE", "", ""},
            {"", "", "", "", "", "", "", ""},
            {"pot", "", "-0.5", "", "", "", "last", ""},
        };
        QCOMPARE(rows, expected);
        // A sheet with only a header row gives no rows at all.
        QCOMPARE(await(Excel::getExcelAllData(path("header_only.xlsx"), "head")),
                 QList<QStringList>());
        QCOMPARE(await(Excel::getExcelAllData(path("basic.xlsx"), "empty")), QList<QStringList>());
        const QList<QStringList> mac = {{"2020-02-29", "13:30:15"}};
        // Serial dates of a 1904-based workbook come out as the same kind of text as ordinary
        // ones, and a time-only cell reads as "13:30:15".
        QCOMPARE(await(Excel::getExcelAllData(path("dates_1904.xlsx"), "mac")), mac);
    }

    void allDataFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing sheet") << "basic.xlsx" << "Sheet2"
                                       << "Failed to get data from Excel: no sheet named \"Sheet2\"";
        QTest::newRow(".xls") << "old.xls" << "Sheet1"
                              << "Failed to get data from Excel: the file is not an .xlsx workbook";
        QTest::newRow("zip bomb") << "bomb.xlsx" << "S"
                                  << "Failed to get data from Excel: the workbook expands to more "
                                     "than 256 MB";
        // The cause of a missing file ends with the system's error text.
        QTest::newRow("missing file")
            << "nothere.xlsx" << "S"
            << "Failed to get data from Excel: the file cannot be opened: No such file or directory";
    }
    void allDataFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, message);
        QCOMPARE(allDataError(path(file), sheet), message);
    }

    // Positions count the blank cells; values come from the second row.
    void columnIndexAndFirstValue_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("first");
        // The value is taken from the second row (the "tea" row), at the position that counts the
        // blank header cell.
        QTest::newRow("price after a blank") << "basic.xlsx" << "price" << 2 << "1.25";
        QTest::newRow("first column") << "basic.xlsx" << "name" << 0 << "tea";
        QTest::newRow("a date") << "basic.xlsx" << "when" << 3 << "2024-01-02 03:04:05";
        QTest::newRow("formula without cached value") << "basic.xlsx" << "twice" << 7 << "";
        // Names are compared case-sensitively; an unknown name gives -1 and an empty first value.
        QTest::newRow("case counts") << "basic.xlsx" << "Price" << -1 << "";
        QTest::newRow("empty name") << "basic.xlsx" << "" << -1 << "";
        // The column is found at index 1, but with no second row its first value is empty.
        QTest::newRow("only a header row") << "header_only.xlsx" << "price" << 1 << "";
        QTest::newRow(".xls") << "old.xls" << "price" << -1 << "";
    }
    void columnIndexAndFirstValue()
    {
        QFETCH(QString, file);
        QFETCH(QString, column);
        QFETCH(int, index);
        QFETCH(QString, first);
        const QString sheet = file == u"header_only.xlsx" ? QStringLiteral("head")
                                                          : QStringLiteral("价格表");
        QCOMPARE(Excel::getExcelColumnIndex(column, path(file), sheet), index);
        // Also covers index -1, which must read as empty rather than fail.
        QCOMPARE(Excel::getExcelCellValue(index, path(file), sheet), first);
        QCOMPARE(Excel::getExcelColumnFirstCellValue(column, path(file), sheet), first);
    }

    void cellValueOutside_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        // Index 8 is one past the eight cells of the row.
        QTest::newRow("past the row") << 8;
        QTest::newRow("blank cell") << 1;
    }
    void cellValueOutside()
    {
        QFETCH(int, index);
        QCOMPARE(Excel::getExcelCellValue(index, path("basic.xlsx"), "价格表"), QString());
    }

    // A whole column, header first; a column that cannot be read is told apart from an empty one.
    void column_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("readable");
        // The list starts with the header and keeps one entry per data row, "" for blanks: the
        // tea, cup, blank and pot rows give "绿茶 🍵", "", "", "last".
        QTest::newRow("blank cell in the third row")
            << "basic.xlsx" << "价格表" << "note" << QStringList({"note", "绿茶 🍵", "", "", "last"})
            << true;
        QTest::newRow("numbers") << "basic.xlsx" << "价格表" << "price"
                                 << QStringList({"price", "1.25", "12", "", "-0.5"}) << true;
        // Header-only is readable with just the header, unlike the rows below, which give the same
        // empty-looking result but are marked unreadable.
        QTest::newRow("only a header row") << "header_only.xlsx" << "head" << "name"
                                           << QStringList({"name"}) << true;
        QTest::newRow("no such column") << "basic.xlsx" << "价格表" << "weight" << QStringList()
                                        << false;
        QTest::newRow("missing sheet") << "basic.xlsx" << "nope" << "name" << QStringList() << false;
        QTest::newRow("missing file") << "nothere.xlsx" << "S" << "name" << QStringList() << false;
        QTest::newRow("zip bomb") << "bomb.xlsx" << "S" << "1" << QStringList() << false;
    }
    void column()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(bool, readable);
        // getExcelColumnList gives only the values; readExcelColumn adds a cause, and ok() is
        // expected to be true exactly when the cause is empty.
        QCOMPARE(await(Excel::getExcelColumnList(column, path(file), sheet)), values);
        const ColumnRead read = await(Excel::readExcelColumn(column, path(file), sheet));
        QCOMPARE(read.values, values);
        QCOMPARE(read.ok(), readable);
        QCOMPARE(read.cause.isEmpty(), readable);
    }

    // A part whose bytes disagree with the CRC-32 or the size that the archive records for them
    // is refused as damaged by every read, also by those that parse only the start of it (the
    // header, the first value, the strings those use) or that stop at the end of its data.
    void damagedParts_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("damaged"); // the damaged part; empty for a sound workbook
        QTest::addColumn<QStringList>("sheets");
        const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
        const QString workbook = QStringLiteral("xl/workbook.xml");
        const QString styles = QStringLiteral("xl/styles.xml");
        const QString strings = QStringLiteral("xl/sharedStrings.xml");
        // The untouched openpyxl archive, then the same parts zipped again with zip's second
        // argument set; the rows call that second archive stored.
        const QByteArray deflated = sql_test::readFile(path("fruit.xlsx"));
        const XlsxBuilder::Parts parts = XlsxBuilder::unzip(deflated);
        QVERIFY(!parts.isEmpty());
        const QByteArray stored = XlsxBuilder::zip(parts, true);
        // The same cells through the shared-string table, which openpyxl does not write.
        XlsxBuilder::Book book;
        book.sheets = {{QStringLiteral("Sheet1"),
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                        "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>1.5</v>"
                        "</c></row>"}};
        book.sharedStrings = {"<t>name</t>", "<t>price</t>", "<t>apple</t>"};
        const QByteArray shared = XlsxBuilder::workbook(book);

        // Flips the lowest bit of the recorded CRC-32 while leaving the part's bytes as they were,
        // so only the checksum comparison can reveal the damage.
        const auto crcChanged = [](const QByteArray &archive, const QString &part) {
            XlsxBuilder::Record record = XlsxBuilder::recordOf(archive, part);
            record.crc ^= 1;
            return XlsxBuilder::recording(archive, part, record);
        };
        // One byte of the stored bytes changed, in the one place where `from` stands.
        QCOMPARE(stored.count("<t>apple</t>"), 1);
        QCOMPARE(stored.count("name=\"Sheet1\""), 1);
        // The counts above make sure the text occurs once, so exactly one place changes. The
        // length stays the same, so the recorded size still agrees and only the CRC does not.
        const auto byteChanged = [](QByteArray archive, const QByteArray &from, const QByteArray &to) {
            return archive.replace(from, to);
        };
        // The part ends right after `tag`, while the archive records the whole part's CRC and size.
        const auto cutAfter = [&](const QString &part, const QByteArray &tag, bool storedParts) {
            // The named part is cut just after the first occurrence of `tag`, and the archive then
            // receives the record of the uncut deflated zip. The record claims the full CRC and
            // size, so a reader that stops at the tag sees well-formed data and must still detect
            // the mismatch.
            XlsxBuilder::Parts cut = parts;
            for (auto &[name, bytes] : cut) {
                if (name == part) {
                    bytes.truncate(bytes.indexOf(tag) + tag.size());
                }
            }
            return XlsxBuilder::recording(XlsxBuilder::zip(cut, storedParts), part,
                                          XlsxBuilder::recordOf(XlsxBuilder::zip(parts), part));
        };

        const QStringList names{QStringLiteral("Sheet1")};
        QTest::newRow("as openpyxl wrote it") << deflated << QString() << names;
        QTest::newRow("stored") << stored << QString() << names;
        QTest::newRow("shared strings") << shared << QString() << names;
        // A damaged sheet or shared-string table still lets the names be listed, while a damaged
        // workbook or styles part lists nothing.
        QTest::newRow("sheet's CRC changed") << crcChanged(deflated, sheet) << sheet << names;
        QTest::newRow("workbook's CRC changed")
            << crcChanged(deflated, workbook) << workbook << QStringList();
        QTest::newRow("styles' CRC changed") << crcChanged(deflated, styles) << styles << QStringList();
        QTest::newRow("shared strings' CRC changed")
            << crcChanged(shared, strings) << strings << names;
        QTest::newRow("apple read as bpple in a stored sheet")
            << byteChanged(stored, "<t>apple</t>", "<t>bpple</t>") << sheet << names;
        QTest::newRow("Sheet1 read as Theet1 in a stored workbook")
            << byteChanged(stored, "name=\"Sheet1\"", "name=\"Theet1\"") << workbook << QStringList();
        QTest::newRow("stored sheet cut after its data")
            << cutAfter(sheet, "</sheetData>", true) << sheet << names;
        QTest::newRow("deflated sheet cut after its data")
            << cutAfter(sheet, "</sheetData>", false) << sheet << names;
        QTest::newRow("stored workbook cut after its sheets")
            << cutAfter(workbook, "</sheets>", true) << workbook << QStringList();
    }
    void damagedParts()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, damaged);
        QFETCH(QStringList, sheets);
        // Every row writes to the same file name, so each row replaces the archive of the row
        // before it.
        const QString file = path("damaged.xlsx");
        QVERIFY(XlsxBuilder::write(file, archive));
        const QString sheet = QStringLiteral("Sheet1");
        const bool sound = damaged.isEmpty();
        // The same cause text is expected in the getExcelAllData message and in readExcelColumn's
        // cause.
        const QString cause = QStringLiteral("the workbook part %1 is damaged").arg(damaged);

        QCOMPARE(Excel::getExcelSheetNameList(file), sheets);
        QCOMPARE(await(Excel::getExcelColumnNameList(file, sheet)),
                 sound ? QStringList({"name", "price"}) : QStringList());
        // Index 0 reads the first column of the second row, which is "apple" in every sound
        // archive.
        QCOMPARE(Excel::getExcelCellValue(0, file, sheet), sound ? "apple" : "");
        QCOMPARE(allDataError(file, sheet),
                 sound ? QStringLiteral("<no error>")
                       : QStringLiteral("Failed to get data from Excel: ") + cause);
        const ColumnRead read = await(Excel::readExcelColumn(QStringLiteral("name"), file, sheet));
        QCOMPARE(read.values, sound ? QStringList({"name", "apple"}) : QStringList());
        QCOMPARE(read.cause, sound ? QString() : cause);
        // Full data is compared only for sound archives; failures were already checked through
        // allDataError above.
        if (sound) {
            QCOMPARE(await(Excel::getExcelAllData(file, sheet)),
                     QList<QStringList>({{"apple", "1.5"}}));
        }
    }

    void saveFileToLocal()
    {
        const QString target = path("deep/er/copy.xlsx");
        // The target lies in folders that do not exist yet, so the copy must create them; the
        // second save overwrites the existing copy.
        await(Excel::saveFileToLocal(path("basic.xlsx"), target));
        QCOMPARE(sql_test::readFile(target), sql_test::readFile(path("basic.xlsx")));
        await(Excel::saveFileToLocal(path("header_only.xlsx"), target));
        QCOMPARE(sql_test::readFile(target), sql_test::readFile(path("header_only.xlsx")));
        // A missing source completes quietly and leaves the copy as it was.
        await(Excel::saveFileToLocal(path("nothere.xlsx"), target));
        QCOMPARE(sql_test::readFile(target), sql_test::readFile(path("header_only.xlsx")));
    }
};

// Runs the tests with a non-GUI application object, which is enough for the event loop that the
// awaited tasks and file work need.
QTEST_GUILESS_MAIN(DatabaseExcelUtilsTest)
#include "tst_database_excel_utils.moc"
