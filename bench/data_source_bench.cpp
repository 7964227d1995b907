// Data-source readers against the reference tools, in one run (Release build, no sanitizers):
//   cmake --build build-release --target bench_data_sources
//   build-release/bench/bench_data_sources [--xlsx] [--mysql]
// .xlsx: a 100,000 x 10 workbook written by openpyxl, read into records by the application's
// reader, against openpyxl read_only=True turning every cell into text (Debian's python3).
// MySQL: a 100,000 x 10 table on a private MariaDB server (scripts/mariadb.sh), read by
// queryTableAllData, against `mariadb --batch --quick`. Best of three runs each; the peak
// resident memory that a read adds is measured from the kernel's high-water mark.
#include <await_task.h>
#include <model/sql/database_excel_utils.h>
#include <model/sql/database_sql_util.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <cstdio>
#include <functional>

using namespace tessivane::sql;

namespace {

constexpr int kRows = 100'000;

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

/// Best wall time of three runs in seconds, and the peak memory the run added (MB).
struct Figure
{
    double seconds = 0;
    double peakMb = 0;
};

Figure measure(const std::function<void()> &run)
{
    Figure best{1e9, 0};
    for (int i = 0; i < 3; ++i) {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly)) {
            reset.write("5"); // resets the high-water mark to the current size
        }
        reset.close();
        const qint64 before = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        run();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const qint64 peak = statusKb("VmHWM:");
        best.seconds = std::min(best.seconds, seconds);
        best.peakMb = std::max(best.peakMb, (peak - before) / 1024.0);
    }
    return best;
}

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

void xlsx(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    const QByteArray make = R"(
import datetime, sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("data")
ws.append(["id", "name", "qty", "price", "when", "note", "flag", "ratio", "code", "day"])
d0 = datetime.datetime(2024, 1, 2, 3, 4, 5)
for i in range(1, 100000):
    ws.append([i, "name %d" % i, i % 1000, i / 100, d0 + datetime.timedelta(seconds=i),
               "note for row %d" % i, i % 2 == 0, i / 3, "C%06X" % i,
               datetime.date(2024, 1, 1) + datetime.timedelta(days=i % 365)])
wb.save(sys.argv[1])
)";
    QElapsedTimer made;
    made.start();
    runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(make), path});
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    qint64 sheetBytes = 0;
    for (const QuaZipFileInfo64 &info : zip.getFileInfoList64()) {
        if (info.name.startsWith(u"xl/worksheets/")) {
            sheetBytes += qint64(info.uncompressedSize);
        }
    }
    std::printf(".xlsx: %d rows x 10 columns by openpyxl in %.1f s; file %.1f MB, sheet XML %.1f MB\n",
                kRows, made.elapsed() / 1000.0, QFile(path).size() / 1048576.0,
                sheetBytes / 1048576.0);

    qsizetype rows = 0;
    const Figure all = measure([&] {
        rows = tessivane::test::await(DatabaseExcelUtils::getExcelAllData(path, "data")).size();
    });
    qsizetype values = 0;
    const Figure column = measure([&] {
        values = tessivane::test::await(DatabaseExcelUtils::getExcelColumnList("note", path, "data")).size();
    });
    const Figure header = measure([&] {
        tessivane::test::await(DatabaseExcelUtils::getExcelColumnNameList(path, "data"));
    });

    const QByteArray read = R"(
import sys, time, openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = [["" if v is None else str(v) for v in row] for row in wb["data"].iter_rows(values_only=True)]
print("%f %d" % (time.perf_counter() - t, len(rows)))
)";
    double openpyxlBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> out = runTool(QStringLiteral("/usr/bin/python3"),
                                              {QStringLiteral("-c"), QString::fromUtf8(read), path})
                                          .trimmed()
                                          .split(' ');
        openpyxlBest = std::min(openpyxlBest, out.value(0).toDouble());
    }
    std::printf("  getExcelAllData (all %lld rows)      %7.3f s   peak +%.0f MB\n",
                qlonglong(rows), all.seconds, all.peakMb);
    std::printf("  getExcelColumnList (one column)      %7.3f s   peak +%.0f MB (%lld values)\n",
                column.seconds, column.peakMb, qlonglong(values));
    std::printf("  getExcelColumnNameList (header)      %7.3f s   peak +%.0f MB\n", header.seconds,
                header.peakMb);
    std::printf("  openpyxl read_only, every cell text  %7.3f s\n", openpyxlBest);
    std::printf("  -> %.1fx faster than openpyxl\n", openpyxlBest / all.seconds);
}

void mysql(const QTemporaryDir &dir)
{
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
    env.insert(QStringLiteral("MYSQL_PWD"), model.password);
    const QStringList login = {"--no-defaults", "-h", "127.0.0.1", "-P", model.port, "-u", model.userId};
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
    const Figure tool = measure([&] {
        lines = runTool(QStringLiteral("mariadb"),
                        login + QStringList{"--batch", "--quick", "-e", "SELECT * FROM bench.t"}, {},
                        env)
                    .count('\n');
    });
    const Figure column = measure(
        [&] { tessivane::test::await(DatabaseSqlUtil::queryData("note", model, "t")); });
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
    const bool all = args.isEmpty();
    QTemporaryDir dir;
    if (all || args.contains(QStringLiteral("--xlsx"))) {
        xlsx(dir);
    }
    if (all || args.contains(QStringLiteral("--mysql"))) {
        mysql(dir);
    }
    return 0;
}
