// Hostile workbooks against the .xlsx reader with its real limits: each is refused with its
// cause, and the refusal is cheap. Memory is measured from outside (one fresh process per
// workbook, its peak resident memory through getrusage) and asserted together with the reader's
// own counters; times are printed, never asserted.
#include "xlsx_builder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <await_task.h>
#include <model/sql/database_excel_utils.h>
#include <model/sql/xlsx_reader.h>
#include <probe_process.h>

using namespace tessivane::sql;
using namespace tessivane::test;
namespace Excel = tessivane::sql::DatabaseExcelUtils;

namespace {

// The part paths the hostile cases change and name in their expected causes.
const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
// The namespace put on the root of the shared-string table that initTestCase adds.
const QByteArray mainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

/// Reads a workbook file the way one of the data-source calls does, printing the first error
/// and what it took.
int probe(const QStringList &arguments)
{
    // A probe gets the workbook path and one of "header", "all", "column" or "open"; "open"
    // matches no branch, so only fromFile runs.
    const QString path = arguments.value(0);
    const QString operation = arguments.value(1);
    // Growth is measured as peak resident memory minus this starting value, so memory the process
    // held before the read does not count.
    const qint64 before = residentKb();
    XlsxUsage usage;
    XlsxLimits limits;
    // Pointing the limits at usage makes the reader fill in the counters printed below; all other
    // limits keep their defaults.
    limits.usage = &usage;
    QString error;
    QElapsedTimer clock;
    clock.start();
    try {
        XlsxReader reader = XlsxReader::fromFile(path, limits);
        // "header" reads one row of sheet S, "all" reads every row and "column" reads the column
        // headed "name".
        if (operation == u"header") {
            reader.rows(QStringLiteral("S"), 1);
        } else if (operation == u"all") {
            reader.rows(QStringLiteral("S"));
        } else if (operation == u"column") {
            reader.column(QStringLiteral("S"), QStringLiteral("name"));
        }
    } catch (const XlsxError &e) {
        // Only a reader refusal is caught; when there is none, the error printed is empty.
        error = e.cause();
    }
    const qint64 elapsed = clock.elapsed();
    printProbeValue("error", error.toUtf8());
    printProbeValue("inflated", QByteArray::number(usage.inflatedBytes));
    printProbeValue("cells", QByteArray::number(usage.cellsRead));
    printProbeValue("nesting", QByteArray::number(usage.deepestNesting));
    printProbeValue("growthKb", QByteArray::number(peakResidentKb() - before));
    printProbeValue("ms", QByteArray::number(elapsed));
    // Returns 0 even after a refusal, so the test checks the exit code and the printed error
    // apart.
    return 0;
}

/// The bytes put right inside the root element of a part.
QByteArray insideRoot(QByteArray part, const QByteArray &inserted)
{
    // Starts after "?>" when the part opens with an XML declaration, then finds the root's opening
    // tag. For `<?xml ...?><sst xmlns="...">` the bytes go right after `<sst xmlns="...">`.
    const qsizetype root = part.indexOf('<', part.startsWith("<?") ? part.indexOf("?>") : 0);
    part.insert(part.indexOf('>', root) + 1, inserted);
    return part;
}

// Replaces the bytes of the first part with that name, or appends a new part when there is none.
XlsxBuilder::Parts withPart(XlsxBuilder::Parts parts, const QString &name, const QByteArray &bytes)
{
    for (auto &part : parts) {
        if (part.first == name) {
            part.second = bytes;
            return parts;
        }
    }
    parts.append({name, bytes});
    return parts;
}

// Returns the first part with that name, or empty bytes when there is none.
QByteArray partOf(const XlsxBuilder::Parts &parts, const QString &name)
{
    for (const auto &part : parts) {
        if (part.first == name) {
            return part.second;
        }
    }
    return {};
}

XlsxBuilder::Parts changed(const XlsxBuilder::Parts &parts,
                           const QString &name,
                           const QByteArray &from,
                           const QByteArray &to)
{
    // The copy is needed because replace changes its object. Every occurrence of from is replaced;
    // a missing part comes back as an empty new part.
    return withPart(parts, name, QByteArray(partOf(parts, name)).replace(from, to));
}

} // namespace

class XlsxHostileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    /// The workbook openpyxl wrote, with a shared string added for the header's first cell.
    XlsxBuilder::Parts m_base;

    // One hostile workbook and how it is read, with the cause of the refusal the reader must give.
    struct Case
    {
        QString name;
        QString file;
        QString operation;
        QString cause;
        /// Cell elements the reader must have stopped after; -1 for no more than a few.
        qint64 cells = -1;
    };
    // Filled by writeHostileWorkbooks inside initTestCase, which QtTest runs before
    // refusedCheaply_data reads this list.
    QList<Case> m_cases;

    // Zips the parts into the temporary folder and returns the full path; the write result is not
    // checked here.
    QString write(const QString &name, const XlsxBuilder::Parts &parts)
    {
        const QString path = m_dir.filePath(name);
        XlsxBuilder::write(path, XlsxBuilder::zip(parts));
        return path;
    }

    void add(const QString &name,
             const QString &file,
             const QString &operation,
             const QString &cause,
             qint64 cells = -1)
    {
        m_cases.append({name, file, operation, cause, cells});
    }

    void writeHostileWorkbooks()
    {
        // Twenty million open elements: 60 MB of XML in a zip of about 60 KB.
        const QByteArray deep = QByteArray("<a>").repeated(20'000'000);
        // Each of six parts gets the deep nesting right inside its root. The sheet is read for its
        // header and the string table for all rows; a broken part of any other kind already stops
        // the opening.
        for (const QString &part : {QStringLiteral("_rels/.rels"),
                                    QStringLiteral("xl/workbook.xml"),
                                    QStringLiteral("xl/_rels/workbook.xml.rels"),
                                    QStringLiteral("xl/styles.xml"),
                                    sheetPart,
                                    stringsPart}) {
            const QString operation = part == sheetPart     ? QStringLiteral("header")
                                      : part == stringsPart ? QStringLiteral("all")
                                                            : QStringLiteral("open");
            // Slashes become underscores, so "xl/workbook.xml" gives "deep xl_workbook.xml.xlsx",
            // the file dataSourcesFail opens.
            const QString file
                = QStringLiteral("deep %1.xlsx").arg(QString(part).replace(u'/', u'_'));
            write(file, withPart(m_base, part, insideRoot(partOf(m_base, part), deep)));
            add(QStringLiteral("nesting in %1").arg(part),
                file,
                operation,
                QStringLiteral("%1 nests elements more than 32 deep").arg(part));
        }

        // Two million writes of one cell: 50 MB of XML in a zip of a few hundred KB. A row holds
        // 16,384 cells at the most, so the repeats end there.
        const QByteArray again = QByteArray("<c r=\"A1\" t=\"n\"><v>1</v></c>");
        // The copies follow the first row's opening tag, so the reader meets them before the row's
        // own cells; 16,385 is the first cell past the per-row limit.
        write(QStringLiteral("repeated.xlsx"),
              changed(m_base,
                      sheetPart,
                      "<row r=\"1\">",
                      "<row r=\"1\">" + again.repeated(2'000'000)));
        // The same refusal is expected whichever way the sheet is read.
        for (const char *operation : {"header", "column", "all"}) {
            add(QStringLiteral("one cell written again and again, %1").arg(QLatin1String(operation)),
                QStringLiteral("repeated.xlsx"),
                QLatin1String(operation),
                QStringLiteral("a row has more cells than a sheet can hold"),
                16'385);
        }
        // Full rows, all of them the first one again: past the cell limit of the whole sheet.
        write(QStringLiteral("repeated rows.xlsx"),
              changed(m_base,
                      sheetPart,
                      "<row r=\"1\">",
                      ("<row r=\"1\">" + again.repeated(16'384) + "</row>").repeated(250)
                          + "<row r=\"1\">"));
        // 250 full rows of 16,384 cells come to 4,096,000 cells; the reader must stop exactly one
        // cell past maxCells. The trailing row tag opens the base sheet's first row again.
        add(QStringLiteral("one full row written again and again"),
            QStringLiteral("repeated rows.xlsx"),
            QStringLiteral("header"),
            QStringLiteral("the sheet holds more cells than can be read"),
            XlsxLimits().maxCells + 1);

        // Replaces the shared-string A1 cell that initTestCase put into the base sheet.
        const auto cell = [&](const QString &file, const QByteArray &replacement) {
            write(file, changed(m_base, sheetPart, "<c r=\"A1\" t=\"s\"><v>0</v></c>", replacement));
        };
        // 9223372036854775807 is the largest 64-bit signed integer.
        cell(QStringLiteral("index.xlsx"), "<c r=\"A1\" t=\"s\"><v>9223372036854775807</v></c>");
        add(QStringLiteral("largest shared-string index"),
            QStringLiteral("index.xlsx"),
            QStringLiteral("header"),
            QStringLiteral(
                "shared string 9223372036854775807 lies outside the workbook's strings"));
        cell(QStringLiteral("negative index.xlsx"), "<c r=\"A1\" t=\"s\"><v>-1</v></c>");
        add(QStringLiteral("negative shared-string index"),
            QStringLiteral("negative index.xlsx"),
            QStringLiteral("header"),
            QStringLiteral("shared string -1 lies outside the workbook's strings"));
        // Thirty column letters, far beyond the last column of any sheet.
        cell(QStringLiteral("letters.xlsx"),
             "<c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1\"><v>1</v></c>");
        add(QStringLiteral("column letters past any sheet"),
            QStringLiteral("letters.xlsx"),
            QStringLiteral("header"),
            QStringLiteral(
                "cell reference AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1 lies outside the sheet"));
        // Twenty digits, one more than the largest 64-bit integer has.
        cell(QStringLiteral("digits.xlsx"), "<c r=\"A99999999999999999999\"><v>1</v></c>");
        add(QStringLiteral("reference row past any sheet"),
            QStringLiteral("digits.xlsx"),
            QStringLiteral("header"),
            QStringLiteral("cell reference A99999999999999999999 lies outside the sheet"));
        // 2147483648 is one past the largest 32-bit signed integer; row 2 is only reached when
        // every row is read, hence "all".
        write(QStringLiteral("row.xlsx"),
              changed(m_base, sheetPart, "<row r=\"2\">", "<row r=\"2147483648\">"));
        add(QStringLiteral("row number past the integer range"),
            QStringLiteral("row.xlsx"),
            QStringLiteral("all"),
            QStringLiteral("row number 2147483648 lies outside the sheet"));

        // openpyxl names the sheet "/xl/worksheets/sheet1.xml"; neither twin has that name.
        XlsxBuilder::Parts twins;
        // The sheet part is replaced by two parts whose names differ from it only in case, and
        // neither name matches it exactly.
        for (const auto &part : m_base) {
            if (part.first == sheetPart) {
                twins.append({QStringLiteral("xl/worksheets/Sheet1.xml"), part.second});
                twins.append({QStringLiteral("xl/worksheets/SHEET1.xml"), part.second});
            } else {
                twins.append(part);
            }
        }
        write(QStringLiteral("twins.xlsx"), twins);
        add(QStringLiteral("two parts whose names differ only in case"),
            QStringLiteral("twins.xlsx"),
            QStringLiteral("header"),
            QStringLiteral("the workbook holds more than one part named xl/worksheets/sheet1.xml"));
        // Appends a second entry named xl/workbook.xml, so the archive holds two entries of that
        // one name.
        XlsxBuilder::Parts doubled = m_base;
        doubled.append(
            {QStringLiteral("xl/workbook.xml"), partOf(m_base, QStringLiteral("xl/workbook.xml"))});
        write(QStringLiteral("doubled.xlsx"), doubled);
        add(QStringLiteral("two parts of the same name"),
            QStringLiteral("doubled.xlsx"),
            QStringLiteral("open"),
            QStringLiteral("the workbook holds more than one part named xl/workbook.xml"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString base = m_dir.filePath(QStringLiteral("base.xlsx"));
        QProcess python;
        // The interpreter comes from OPENPYXL_PYTHON; the script writes sheet S with a header row
        // and one data row into the file given as its argument.
        python.start(qEnvironmentVariable("OPENPYXL_PYTHON"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, openpyxl\n"
                                     "wb = openpyxl.Workbook()\n"
                                     "ws = wb.active\n"
                                     "ws.title = 'S'\n"
                                     "ws.append(['name', 'price'])\n"
                                     "ws.append(['tea', 1.5])\n"
                                     "wb.save(sys.argv[1])\n"),
                      base});
        QVERIFY(python.waitForFinished(60'000));
        // Python's stderr becomes the failure message.
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QFile file(base);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_base = XlsxBuilder::unzip(file.readAll());
        // openpyxl writes inline strings only; the shared-string cases need the table.
        m_base = withPart(m_base,
                          stringsPart,
                          "<sst xmlns=\"" + mainNamespace + "\"><si><t>name</t></si></sst>");
        // Links the added string table from the workbook, then turns A1 into a reference to shared
        // string 0.
        m_base = changed(m_base,
                         QStringLiteral("xl/_rels/workbook.xml.rels"),
                         "</Relationships>",
                         "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/"
                         "officeDocument/2006/relationships/sharedStrings\" "
                         "Target=\"sharedStrings.xml\"/></Relationships>");
        m_base = changed(m_base,
                         sheetPart,
                         "<c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>",
                         "<c r=\"A1\" t=\"s\"><v>0</v></c>");
        // The base must read correctly, so each later refusal comes from its own hostile change
        // alone.
        XlsxReader reader(XlsxBuilder::zip(m_base));
        QCOMPARE(reader.rows(QStringLiteral("S")),
                 QList<QStringList>({{"name", "price"}, {"tea", "1.5"}}));
        // Needs the finished m_base, so it runs last.
        writeHostileWorkbooks();
    }

    // Each workbook is read by a fresh process in one of the ways the data sources read it.
    void refusedCheaply_data()
    {
        // One row per hostile case, named after the case.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<qint64>("cells");
        for (const Case &c : std::as_const(m_cases)) {
            QTest::newRow(qPrintable(c.name)) << c.file << c.operation << c.cause << c.cells;
        }
    }

    void refusedCheaply()
    {
        QFETCH(QString, file);
        QFETCH(QString, operation);
        QFETCH(QString, cause);
        QFETCH(qint64, cells);
        // Each case runs in its own process, so its peak memory is not mixed with that of earlier
        // cases.
        const ProbeRun run = runProbe({m_dir.filePath(file), operation});
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        QCOMPARE(QString::fromUtf8(run.value("error")), cause);

        const qint64 inflated = run.value("inflated").toLongLong();
        const qint64 cellsRead = run.value("cells").toLongLong();
        const qint64 growthKb = run.value("growthKb").toLongLong();
        qInfo("%s: %s ms, peak memory +%lld KB, %lld bytes inflated, %lld cells read",
              QTest::currentDataTag(),
              run.value("ms").constData(),
              growthKb,
              inflated,
              cellsRead);
        // The file itself is at most a few hundred KB: a refusal holds little beyond it.
        QVERIFY2(growthKb < 64 * 1024, qPrintable(QString::number(growthKb)));
        if (cells >= 0) {
            // An exact count shows that reading stopped at the cap.
            QCOMPARE(cellsRead, cells); // stopped at the cap, not at the end
        }
        // Holds for every case with -1 and for the 16,385-cell cases; 1 << 20 is 1,048,576 bytes.
        if (cells < 100'000) {
            // Refused within the first pieces of the part, not after inflating all of it.
            QVERIFY2(inflated < 1 << 20, qPrintable(QString::number(inflated)));
        }
        if (cause.contains(u"nests")) {
            // 33 is the first depth past the limit of 32.
            QCOMPARE(run.value("nesting"), QByteArray("33"));
        }
    }

    // The data sources report the reader's cause as their error, or read nothing.
    void dataSourcesFail()
    {
        // The probe writes these files; the check makes a missing one fail here and not as a
        // confusing empty result.
        const QString deep = m_dir.filePath(QStringLiteral("deep xl_workbook.xml.xlsx"));
        const QString repeated = m_dir.filePath(QStringLiteral("repeated.xlsx"));
        const QString index = m_dir.filePath(QStringLiteral("index.xlsx"));
        QVERIFY(QFile::exists(deep) && QFile::exists(repeated) && QFile::exists(index));
        // The sheet list, column index and cell value calls give empty, -1 and empty on a refusal
        // instead of an error.
        QCOMPARE(Excel::getExcelSheetNameList(deep), QStringList());
        QCOMPARE(Excel::getExcelColumnIndex(QStringLiteral("price"), repeated, QStringLiteral("S")),
                 -1);
        QCOMPARE(Excel::getExcelCellValue(0, index, QStringLiteral("S")), QString());
        // The all-data call fails with an ExcelDataException whose message puts a fixed prefix
        // before the reader's cause.
        const auto error = failureOf<ExcelDataException>(
            Excel::getExcelAllData(deep, QStringLiteral("S")));
        QVERIFY(error);
        QCOMPARE(error->message(),
                 QStringLiteral("Failed to get data from Excel: xl/workbook.xml nests elements "
                                "more than 32 deep"));
    }

    // Of two parts whose names differ only in case, the one named exactly as the workbook
    // names it is read, wherever it stands in the archive.
    void exactNameWins()
    {
        XlsxBuilder::Parts parts = m_base;
        // The second part is appended after the original and holds 99 in place of 1.5, so the
        // value read shows which part was used.
        parts.append({QStringLiteral("xl/worksheets/SHEET1.xml"),
                      QByteArray(partOf(m_base, sheetPart)).replace("<v>1.5</v>", "<v>99</v>")});
        XlsxReader first(XlsxBuilder::zip(parts));
        QCOMPARE(first.rows(QStringLiteral("S")).value(1), QStringList({"tea", "1.5"}));
        // Pointing the relationship at SHEET1.xml makes that part the exact match, and its 99 is
        // read.
        parts = changed(parts,
                        QStringLiteral("xl/_rels/workbook.xml.rels"),
                        "Target=\"/xl/worksheets/sheet1.xml\"",
                        "Target=\"/xl/worksheets/SHEET1.xml\"");
        XlsxReader second(XlsxBuilder::zip(parts));
        QCOMPARE(second.rows(QStringLiteral("S")).value(1), QStringList({"tea", "99"}));
    }
};

int main(int argc, char **argv)
{
    // testOrProbe starts either the test class or probe, the function that the probe processes
    // run.
    return testOrProbe<XlsxHostileTest>(argc, argv, probe);
}

#include "tst_xlsx_hostile.moc"
