#pragma once
// The private CUPS server's PDF queue (scripts/cups.sh) as the printing tests use it: cups-pdf
// writes each job's PDF into the job user's home under the job's title, so a test gives its jobs
// a title of its own and picks up only its own file.

#include <util/printing_util.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace tessivane::test {

/// Whether the test runs beside a private CUPS server (it only starts for root).
inline bool cupsServerRunning()
{
    const QString socket = qEnvironmentVariable("CUPS_SERVER");
    return !socket.isEmpty() && QFileInfo(socket).exists();
}

/// While it lives, every job the print service submits carries one title of this run.
class TitledCupsJobs
{
public:
    TitledCupsJobs()
        : m_title(QStringLiteral("tessivane-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        const PrintingUtil::PrintService real = PrintingUtil::printService();
        m_previous = PrintingUtil::setPrintService(
            {.submit =
                 [real, title = m_title](PrintingUtil::PdfJob job, QString printer) {
                     job.title = title;
                     return real.submit(std::move(job), std::move(printer));
                 },
             .dialog = real.dialog});
    }
    ~TitledCupsJobs() { PrintingUtil::setPrintService(m_previous); }
    TitledCupsJobs(const TitledCupsJobs &) = delete;
    TitledCupsJobs &operator=(const TitledCupsJobs &) = delete;

    /// The finished PDF the queue wrote for these jobs (waiting up to a minute), "" if none.
    QString waitForPdf() const
    {
        const passwd *user = getpwuid(getuid());
        const QDir out((user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath()) + QStringLiteral("/PDF"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            const QStringList found = out.entryList({m_title + QStringLiteral("*.pdf")}, QDir::Files);
            if (!found.isEmpty()) {
                QFile file(out.filePath(found.first()));
                if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF")) {
                    return file.fileName();
                }
            }
            QTest::qWait(200);
        }
        return QString();
    }

private:
    QString m_title;
    PrintingUtil::PrintService m_previous;
};

} // namespace tessivane::test
