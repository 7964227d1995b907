// Data-source readers against the reference tools, in one run (Release build, no sanitizers):
//   cmake --build build/rel --target bench_data_sources
//   build/rel/bench/bench_data_sources [--xlsx [--book PATH] [--no-openpyxl]] [--mysql]
// .xlsx: a 100,000 x 10 workbook as a spreadsheet program writes it (texts in the shared-string
// table, numbers with 17 significant digits, dates as day numbers with a date style, booleans),
// written by this bench (kept at PATH with --book, so that several runs read the same file).
// getExcelAllData reads all its rows; beside it, in the same run, inflating the sheet part alone:
// `unzip -p book.xlsx xl/worksheets/sheet1.xml` as a process with its output to /dev/null, and the
// same inflate in this process (QuaZip over zlib, 64 KB reads, as the reader inflates), and
// openpyxl read_only=True turning every cell into text (Debian's python3).
// MySQL: a 100,000 x 10 table on a private MariaDB server (scripts/mariadb.sh), read by
// queryTableAllData, against `mariadb --batch --quick`. Best of three runs each; the peak
// resident memory that a read adds is measured from the kernel's high-water mark.
#include <await_task.h>
#include <model/sql/database_excel_utils.h>
#include <model/sql/database_sql_util.h>
#include <xlsx_builder.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>
#include <functional>
#include <vector>

using namespace tessivane::sql;

namespace {

// For the workbook this count includes the header: row 1 holds the headers and rows 2 to 100,000
// hold data. For MySQL it is the length of the number sequence the table is filled from, so the
// table has 100,000 rows.
constexpr int kRows = 100'000;

// Returns the number that follows a /proc/self/status field, which the kernel gives in kB, or -1
// when the file cannot be opened or the field is absent. The name passed must include its colon,
// because everything after it on the line is read as the value.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // For the line "VmHWM:   20480 kB" this removes the name, trims the rest and keeps the
            // first word, 20480.
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

/// Best and median wall time of the runs in seconds, the peak memory a run added (MB), and
/// the median processor time (user + system, of this process and of the children it waited
/// for), which a busy machine changes less than the wall time.
struct Figure
{
    double seconds = 0;
    // The largest rise of the high-water mark over all runs, not an average.
    double peakMb = 0;
    double median = 0;
    double cpuMedian = 0;
};

// Runs started through QProcess count here too, but only once they have been waited for. Seconds
// and microseconds are summed separately, and the microseconds are divided by a million.
double cpuSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Calls run `runs` times, three by default. Before each call it resets the resident high-water
// mark, so VmHWM afterwards is that run's own peak, and the peak minus the resident size just
// before is the memory that the run added.
Figure measure(const std::function<void()> &run, int runs = 3)
{
    // seconds starts at 1e9 so that std::min takes the first run's time. peakMb starts at 0, so
    // the memory figure never goes below 0.
    Figure best{1e9, 0};
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        // If clear_refs cannot be opened, the reset is skipped and VmHWM may still hold a peak
        // from before this run.
        if (reset.open(QIODevice::WriteOnly)) {
            reset.write("5"); // resets the high-water mark to the current size
        }
        reset.close();
        // The resident size is read after the reset, so the peak and the baseline start from the
        // same point.
        const qint64 before = statusKb("VmRSS:");
        QElapsedTimer timer;
        // The CPU reading brackets only run() and the timer, not the /proc reads.
        const double cpuBefore = cpuSeconds();
        timer.start();
        run();
        const double seconds = timer.nsecsElapsed() / 1e9;
        cpu.push_back(cpuSeconds() - cpuBefore);
        const qint64 peak = statusKb("VmHWM:");
        best.seconds = std::min(best.seconds, seconds);
        best.peakMb = std::max(best.peakMb, (peak - before) / 1024.0);
        times.push_back(seconds);
    }
    // The median is the middle element after sorting: index 1 for three runs and index 2 for five.
    // The vectors must not be empty, so runs must be at least 1.
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    best.median = times[times.size() / 2];
    best.cpuMedian = cpu[cpu.size() / 2];
    return best;
}

// Writes input to the program's standard input and closes it so the program sees end of input. It
// then waits with no timeout and returns all the standard output. A non-zero exit is reported on
// stderr with the program's error output, and the output is still returned.
QByteArray runTool(const QString &program, const QStringList &args, const QByteArray &input = {},
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    }
    return p.readAllStandardOutput();
}

// The builder stores the sheet under this name, the workbook's relationships point at it, and the
// unzip and inflate peers extract it by it.
constexpr const char *kSheetPart = "xl/worksheets/sheet1.xml";

/// A workbook as a spreadsheet program writes it: texts in the shared-string table (each cell
/// naming its string by number), numbers with 17 significant digits, dates and times as day
/// numbers with a date style, booleans as 0 or 1; rows with their span, cells with references.
QByteArray spreadsheetBook()
{
    const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkgNs = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray officeType = "application/vnd.openxmlformats-officedocument.";
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    // Each text cell appends its string, repeats included, so the table has one entry per text
    // cell and count equals uniqueCount: 10 headers plus 3 x 99,999 texts gives 300,007.
    QByteArrayList strings;
    QByteArray sheet = decl + "<worksheet xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
                       + "\"><dimension ref=\"A1:J100000\"/><sheetViews><sheetView "
                         "workbookViewId=\"0\"/></sheetViews><sheetFormatPr "
                         "defaultRowHeight=\"15\"/><sheetData>";
    // The cell's value is the index of the string just appended, so header "id" is 0 and row 2's
    // name is 10.
    auto text = [&](const QByteArray &ref, const QByteArray &value) {
        strings.append(value);
        sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(strings.size() - 1)
                 + "</v></c>";
    };
    // A value of 1/3 prints as 0.33333333333333331. A non-zero style adds s="N", the Nth cellXfs
    // entry in styles.xml: 1 is format 164 and 2 is format 14.
    auto number = [&](const QByteArray &ref, double value, int style = 0) {
        sheet += "<c r=\"" + ref + '"' + (style ? " s=\"" + QByteArray::number(style) + '"' : "")
                 + "><v>" + QByteArray::number(value, 'g', 17) + "</v></c>";
    };
    // Column letters come from 'A' + c, which works here because there are only ten columns, A to
    // J.
    const char *headers[] = {"id", "name", "qty", "price", "when", "note", "flag", "ratio", "code", "day"};
    sheet += "<row r=\"1\" spans=\"1:10\">";
    for (int c = 0; c < 10; ++c) {
        text(QByteArray(1, char('A' + c)) + '1', headers[c]);
    }
    sheet += "</row>";
    const double firstWhen = 45293.127835648148; // 2024-01-02 03:04:05
    // The loop starts at i = 1, so the sheet rows run from 2 to 100,000, matching the dimension
    // A1:J100000.
    for (int i = 1; i < kRows; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        sheet += "<row r=\"" + r + "\" spans=\"1:10\">";
        number("A" + r, i);
        text("B" + r, "name " + QByteArray::number(i));
        number("C" + r, i % 1000);
        number("D" + r, i / 100.0);
        // Column E adds one second per row (1/86400 of a day) and uses style 1. Column J cycles
        // through 365 day numbers and uses style 2.
        number("E" + r, firstWhen + i / 86400.0, 1);
        text("F" + r, "note for row " + QByteArray::number(i));
        // Booleans are written inline with t="b": 1 on even i, 0 on odd.
        sheet += "<c r=\"G" + r + "\" t=\"b\"><v>" + (i % 2 == 0 ? "1" : "0") + "</v></c>";
        number("H" + r, i / 3.0);
        text("I" + r, "C" + QByteArray::number(i, 16).toUpper().rightJustified(6, '0'));
        number("J" + r, 45292 + i % 365, 2);
        sheet += "</row>";
    }
    sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
             "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    // Built after the sheet, once strings holds every text. The texts are inserted unescaped, and
    // none of them contains markup characters.
    QByteArray sst = decl + "<sst xmlns=\"" + mainNs + "\" count=\""
                     + QByteArray::number(strings.size()) + "\" uniqueCount=\""
                     + QByteArray::number(strings.size()) + "\">";
    for (const QByteArray &s : std::as_const(strings)) {
        sst += "<si><t>" + s + "</t></si>";
    }
    sst += "</sst>";

    // The seven parts are the content types, the package and workbook relationships, the workbook
    // naming its one sheet "data" (the name the readers ask for), the styles, the shared strings
    // and the sheet.
    const XlsxBuilder::Parts parts = {
        // Every part named with its type, as spreadsheet programs write them: other readers
        // (openpyxl) find the workbook and its shared strings by these types alone.
        {"[Content_Types].xml",
         decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/"
                "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                "ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + officeType
             + "spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
               "ContentType=\"" + officeType
             + "spreadsheetml.worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\""
             + officeType + "spreadsheetml.styles+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" "
               "ContentType=\"" + officeType + "spreadsheetml.sharedStrings+xml\"/></Types>"},
        {"_rels/.rels",
         decl + "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
             + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         decl + "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
             + "\"><sheets><sheet name=\"data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         decl + "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
             + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
             + relNs + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\""
             + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/styles.xml",
         decl + "<styleSheet xmlns=\"" + mainNs
             + "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\\ "
               "hh:mm:ss\"/></numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name "
               "val=\"Calibri\"/><family val=\"2\"/></font></fonts><fills count=\"2\"><fill><patternFill "
               "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
               "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" "
               "fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" "
               "borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"14\" fontId=\"0\" "
               "fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs><cellStyles "
               "count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
               "</styleSheet>"},
        {"xl/sharedStrings.xml", sst},
        {kSheetPart, sheet},
    };
    return XlsxBuilder::zip(parts);
}

/// Inflates one part of the archive in this process, as the reader does, throwing it away.
qint64 inflatePart(const QString &path, const QString &part)
{
    // Reads the named part in 64 KB chunks and sums the bytes. The loop stops when read returns 0
    // at the end or -1 on an error.
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    zip.setCurrentFile(part);
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    std::vector<char> chunk(64 * 1024);
    qint64 total = 0;
    for (qint64 n; (n = file.read(chunk.data(), qint64(chunk.size()))) > 0;) {
        total += n;
    }
    return total;
}

void xlsx(const QTemporaryDir &dir, QString path, bool withOpenpyxl)
{
    // Without --book the workbook goes into the fresh temporary directory. A file already at the
    // given path is reused, so several runs read the same bytes.
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench.xlsx"));
    }
    if (!QFile::exists(path)) {
        QElapsedTimer made;
        made.start();
        QFile out(path);
        // A write failure returns before any measurement, and the time to build the workbook stays
        // out of every figure.
        if (!out.open(QIODevice::WriteOnly) || out.write(spreadsheetBook()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        std::printf("(workbook written in %.1f s)\n", made.elapsed() / 1000.0);
    }
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    qint64 sheetBytes = 0;
    // The sheet's uncompressed size comes from the archive's directory, without inflating the
    // sheet. It stays 0 if no entry has that name.
    for (const QuaZipFileInfo64 &info : zip.getFileInfoList64()) {
        if (info.name == QLatin1String(kSheetPart)) {
            sheetBytes = qint64(info.uncompressedSize);
        }
    }
    zip.close();
    std::printf(".xlsx: %d rows x 10 columns, shared strings; file %.1f MB, sheet XML %.1f MB\n",
                kRows, QFile(path).size() / 1048576.0, sheetBytes / 1048576.0);

    constexpr int kRuns = 5;
    qsizetype rows = 0;
    // The full read, unzip and inflate each run five times, and the column and header reads run
    // the default three. Only the row count leaves the lambda.
    const Figure all = measure([&] {
        rows = tessivane::test::await(DatabaseExcelUtils::getExcelAllData(path, "data")).size();
    }, kRuns);
    // Output goes to the null device, so no pipe is read. The tool's CPU time reaches cpuSeconds
    // through RUSAGE_CHILDREN once waitForFinished has waited for it.
    const Figure unzip = measure([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QLatin1String(kSheetPart)});
        p.waitForFinished(-1);
    }, kRuns);
    qint64 inflatedBytes = 0;
    // inflatedBytes is printed with the time, to compare with the sheet size printed above.
    const Figure inflate = measure([&] { inflatedBytes = inflatePart(path, kSheetPart); }, kRuns);
    qsizetype values = 0;
    const Figure column = measure([&] {
        values = tessivane::test::await(DatabaseExcelUtils::getExcelColumnList("note", path, "data")).size();
    });
    const Figure header = measure([&] {
        tessivane::test::await(DatabaseExcelUtils::getExcelColumnNameList(path, "data"));
    });

    // Each line shows the median wall time, with the best in parentheses.
    std::printf("  wall: median of %d runs (best); CPU: median of the same runs\n", kRuns);
    std::printf("  getExcelAllData (all %lld rows)      %7.3f s (%.3f)  CPU %.3f s  peak +%.0f MB\n",
                qlonglong(rows), all.median, all.seconds, all.cpuMedian, all.peakMb);
    std::printf("  unzip -p sheet1.xml > /dev/null      %7.3f s (%.3f)  CPU %.3f s  [a process]\n",
                unzip.median, unzip.seconds, unzip.cpuMedian);
    std::printf("  inflate sheet1.xml in process        %7.3f s (%.3f)  CPU %.3f s  [QuaZip + zlib, "
                "%lld bytes]\n",
                inflate.median, inflate.seconds, inflate.cpuMedian, qlonglong(inflatedBytes));
    // The ratios divide medians, of wall time and of CPU time, and a value above 1 means the
    // reader took longer than the peer.
    std::printf("  -> getExcelAllData / unzip -p         %6.2fx wall  %6.2fx CPU\n",
                all.median / unzip.median, all.cpuMedian / unzip.cpuMedian);
    std::printf("  -> getExcelAllData / inflate          %6.2fx wall  %6.2fx CPU\n",
                all.median / inflate.median, all.cpuMedian / inflate.cpuMedian);
    // The column and header reads print their best time, not the median.
    std::printf("  getExcelColumnList (one column)      %7.3f s   peak +%.0f MB (%lld values)\n",
                column.seconds, column.peakMb, qlonglong(values));
    std::printf("  getExcelColumnNameList (header)      %7.3f s   peak +%.0f MB\n", header.seconds,
                header.peakMb);
    if (!withOpenpyxl) {
        return;
    }
    // The script times only the load and the conversion with perf_counter, leaving out interpreter
    // start-up, and prints the seconds and the row count separated by a space.
    const QByteArray read = R"(
import sys, time, openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = [["" if v is None else str(v) for v in row] for row in wb["data"].iter_rows(values_only=True)]
print("%f %d" % (time.perf_counter() - t, len(rows)))
)";
    double openpyxlBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        // The output is trimmed and split on the space: field 0 is the time and field 1 the row
        // count. value() gives an empty field when one is missing, so a failed run reads as 0 rows
        // and ends the comparison.
        const QList<QByteArray> out = runTool(QStringLiteral("/usr/bin/python3"),
                                              {QStringLiteral("-c"), QString::fromUtf8(read), path})
                                          .trimmed()
                                          .split(' ');
        if (out.value(1).toLongLong() != kRows) {
            std::printf("  openpyxl read_only: did not read the %d rows\n", kRows);
            return;
        }
        openpyxlBest = std::min(openpyxlBest, out.value(0).toDouble());
    }
    std::printf("  openpyxl read_only, every cell text  %7.3f s (best of 3)\n", openpyxlBest);
    // Divides openpyxl's best time by the reader's best, not by its median.
    std::printf("  -> %.1fx faster than openpyxl\n", openpyxlBest / all.seconds);
}

void mysql(const QTemporaryDir &dir)
{
    // The script starts the server with its files in the temporary directory. read() loads the
    // port, user and password files from there, trimmed, or gives an empty string when a file
    // cannot be opened.
    const QString fixture = dir.filePath(QStringLiteral("mariadb"));
    const QString script = QStringLiteral(PROJECT_SOURCE_DIR "/scripts/mariadb.sh");
    runTool(QStringLiteral("bash"), {script, QStringLiteral("start"), fixture});
    auto read = [&](const QString &name) {
        QFile f(fixture + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    DataBaseModel model;
    model.host = QStringLiteral("127.0.0.1");
    model.port = read(QStringLiteral("port"));
    model.userId = read(QStringLiteral("user"));
    model.password = read(QStringLiteral("password"));
    model.database = QStringLiteral("bench");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the client through MYSQL_PWD instead of the command line, and
    // --no-defaults keeps option files from changing the login.
    env.insert(QStringLiteral("MYSQL_PWD"), model.password);
    const QStringList login = {"--no-defaults", "-h", "127.0.0.1", "-P", model.port, "-u", model.userId};
    // Creates a ten-column table that matches the workbook's columns and fills it from the
    // seq_1_to_100000 sequence: HEX(seq) gives the code, and INTERVAL arithmetic gives the time
    // and the day.
    runTool(QStringLiteral("mariadb"), login,
            "CREATE DATABASE bench CHARACTER SET utf8mb4; USE bench;"
            "CREATE TABLE t (id INT, name VARCHAR(32), qty INT, price DECIMAL(10,2), at DATETIME,"
            " note VARCHAR(64), flag TINYINT, ratio DOUBLE, code VARCHAR(16), day DATE);"
            "INSERT INTO t SELECT seq, CONCAT('name ', seq), seq % 1000, seq / 100,"
            " '2024-01-02 03:04:05' + INTERVAL seq SECOND, CONCAT('note for row ', seq), seq % 2,"
            " seq / 3, HEX(seq), '2024-01-01' + INTERVAL (seq % 365) DAY FROM seq_1_to_100000;",
            env);

    qsizetype rows = 0;
    const Figure ours = measure(
        [&] { rows = tessivane::test::await(DatabaseSqlUtil::queryTableAllData(model, "t")).size(); });
    qsizetype lines = 0;
    // In batch mode the client prints a header line and then one line per row, so the count is
    // 100,001.
    const Figure tool = measure([&] {
        lines = runTool(QStringLiteral("mariadb"),
                        login + QStringList{"--batch", "--quick", "-e", "SELECT * FROM bench.t"}, {},
                        env)
                    .count('\n');
    });
    const Figure column = measure(
        [&] { tessivane::test::await(DatabaseSqlUtil::queryData("note", model, "t")); });
    // The server is stopped after all three measurements and before printing.
    runTool(QStringLiteral("bash"), {script, QStringLiteral("stop"), fixture});
    std::printf("MySQL: %d rows x 10 columns\n", kRows);
    std::printf("  queryTableAllData (%lld rows)        %7.3f s   peak +%.0f MB\n", qlonglong(rows),
                ours.seconds, ours.peakMb);
    std::printf("  queryData (one column)               %7.3f s\n", column.seconds);
    std::printf("  mariadb --batch --quick (%lld lines) %7.3f s\n", qlonglong(lines), tool.seconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // With no arguments both benchmarks run; otherwise only the ones named.
    const bool all = args.isEmpty();
    // One temporary directory serves both benchmarks and is removed when main returns.
    QTemporaryDir dir;
    if (all || args.contains(QStringLiteral("--xlsx"))) {
        // --book takes the next argument as the path. When --book comes last, value() gives an
        // empty string and the workbook goes into the temporary directory.
        const qsizetype book = args.indexOf(QStringLiteral("--book"));
        xlsx(dir, book >= 0 ? args.value(book + 1) : QString(),
             !args.contains(QStringLiteral("--no-openpyxl")));
    }
    if (all || args.contains(QStringLiteral("--mysql"))) {
        mysql(dir);
    }
    return 0;
}
