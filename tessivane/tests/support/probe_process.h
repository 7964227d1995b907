#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

/// Budgets of memory measured from outside: a test runs one case in a fresh copy of its own
/// program (its `main` answers `--probe`), whose peak resident memory is that case's alone.
namespace tessivane::test {

/// Resident memory of this process now, in KiB.
qint64 residentKb();
/// The most resident memory this process has held, in KiB (getrusage).
qint64 peakResidentKb();

struct ProbeRun
{
    int exitCode = -1;
    /// What the probe printed, one "key=value" per line.
    QByteArray output;
    QByteArray errors;

    /// The value printed under `key`, or an empty array.
    QByteArray value(const QByteArray &key) const;
};

/// Runs this test program again as `program --probe arguments...` and waits for it (at most
/// `seconds`). Under the address sanitizer the probe keeps only a small quarantine of freed
/// memory, so that its resident memory is what the code under test holds.
ProbeRun runProbe(const QStringList &arguments, int seconds = 300);

/// The line a probe prints for each measure.
void printProbeValue(const QByteArray &key, const QByteArray &value);

/// The `main` of a test with probes: `program --probe arguments...` runs `probe` with the
/// arguments, anything else runs the test object.
template<typename Test>
int testOrProbe(int argc, char **argv, int (*probe)(const QStringList &))
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--probe") {
        return probe(app.arguments().mid(2));
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace tessivane::test
