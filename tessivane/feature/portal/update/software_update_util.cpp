#include "feature/portal/update/software_update_util.h"

#include "exception/app_exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace tessivane {

namespace {

constexpr int kExitDelayMs = 1000;
constexpr int kStartMs = 5000;

struct Overrides
{
    QStringList opener;
    std::function<void(int)> exit;
};

Overrides &overrides()
{
    static Overrides value;
    return value;
}

/// The openers to try, in order, each as program and leading arguments.
QList<QStringList> openers()
{
    if (!overrides().opener.isEmpty()) {
        return {overrides().opener};
    }
#ifdef Q_OS_MACOS
    return {{QStringLiteral("open")}};
#else
    return {{QStringLiteral("xdg-open")}, {QStringLiteral("gio"), QStringLiteral("open")}};
#endif
}

/// The last line the opener wrote: its own word on what went wrong.
QString lastLine(QProcess &process)
{
    const QStringList lines = QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(200);
}

} // namespace

void SoftwareUpdateUtil::setForTesting(const QStringList &opener, std::function<void(int)> exit)
{
    overrides() = Overrides{opener, std::move(exit)};
}

QCoro::Task<> SoftwareUpdateUtil::installApp(QString packagePath)
{
    const QString folder = QFileInfo(packagePath).absolutePath();
    const QList<QStringList> candidates = openers();
    QString tried;
    for (const QStringList &opener : candidates) {
        tried = opener.join(QLatin1Char(' '));
        // Kept by the application: an opener that outlives this step is not cut off by it.
        QPointer<QProcess> process = new QProcess(qApp);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setWorkingDirectory(folder);
        // The path goes to the opener as one argument: no shell ever reads it.
        process->start(opener.first(), opener.mid(1) << packagePath);
        // Starting takes a moment; a program that is not there fails at once.
        if (!process->waitForStarted(kStartMs)) {
            process->deleteLater();
            continue;
        }
        QElapsedTimer sinceStart;
        sinceStart.start();
        auto finishing = qCoro(process.data(), &QProcess::finished, std::chrono::milliseconds(kHandOverMs));
        const auto finished = co_await finishing;
        if (!process) {
            throw AppException(QStringLiteral("%1 went away").arg(tried));
        }
        if (!finished) {
            // Left to run: it may still show something, and nothing here waits for it.
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            throw AppException(QStringLiteral("%1 did not answer").arg(tried));
        }
        process->deleteLater();
        const auto [exitCode, exitStatus] = *finished;
        if (exitStatus != QProcess::NormalExit || exitCode != 0) {
            const QString said = lastLine(*process);
            throw AppException(QStringLiteral("%1 ended with code %2%3")
                                   .arg(tried)
                                   .arg(exitStatus == QProcess::NormalExit ? exitCode : -1)
                                   .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said));
        }
        // Handed over: the program ends a second after the opener started.
        std::function<void(int)> exit = overrides().exit;
        const int wait = std::max(0, kExitDelayMs - int(sinceStart.elapsed()));
        QTimer::singleShot(wait, qApp, [exit] {
            if (exit) {
                exit(0);
            } else {
                QCoreApplication::exit(0);
            }
        });
        co_return;
    }
    throw AppException(QStringLiteral("Cannot start %1").arg(tried));
}

} // namespace tessivane
