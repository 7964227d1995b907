/*
 * Supports memory checks that run in a separate process. `residentKb` and `peakResidentKb` measure
 * this process. `runProbe` starts this program again with `--probe` through a shell and collects
 * what it prints. Each printed line is "key=value", written by `printProbeValue` and read back by
 * `ProbeRun::value`.
 */
#include "probe_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace tessivane::test {

qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages. Example: with 4096-byte pages, 2500 pages give
    // 2500 * 4 = 10000 KiB. A short file gives 0.
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

qint64 peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is already in KiB.
    return usage.ru_maxrss;
}

QByteArray ProbeRun::value(const QByteArray &key) const
{
    for (const QByteArray &line : output.split('\n')) {
        // The first line starting with the key and '=' wins.
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1).trimmed();
        }
    }
    return {};
}

ProbeRun runProbe(const QStringList &arguments, int seconds)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // The quarantine settings are appended after any ASAN_OPTIONS already set, joined with ':'.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + u':')
                           + QStringLiteral(
                               "quarantine_size_mb=4:thread_local_quarantine_size_kb=64"));
    probe.setProcessEnvironment(environment);
    // The kernel keeps the peak that getrusage reports across exec: a probe started straight
    // from this (large) test process would begin with this process's peak. A shell forks it
    // instead, so that it starts from the shell's few megabytes.
    probe.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("\"$0\" \"$@\" & wait $!"),
                            QCoreApplication::applicationFilePath(),
                            QStringLiteral("--probe")}
                    + arguments);
    ProbeRun run;
    // On timeout, output is dropped and only the message is kept; the exit code stays -1.
    if (!probe.waitForFinished(seconds * 1000)) {
        probe.kill();
        probe.waitForFinished();
        run.errors = "the probe did not end in time";
        return run;
    }
    // A crash gives -1 instead of an exit code.
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.output = probe.readAllStandardOutput();
    run.errors = probe.readAllStandardError();
    return run;
}

void printProbeValue(const QByteArray &key, const QByteArray &value)
{
    std::printf("%s=%s\n", key.constData(), value.constData());
    // Flushing makes each line reach the parent even if the probe ends abnormally afterwards.
    std::fflush(stdout);
}

} // namespace tessivane::test
