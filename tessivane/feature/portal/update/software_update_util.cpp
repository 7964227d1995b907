#include "feature/portal/update/software_update_util.h"

#include "exception/app_exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace tessivane {

namespace {

struct Overrides
{
    QString opener;
    std::function<void(int)> exit;
};

Overrides &overrides()
{
    static Overrides value;
    return value;
}

QString openerProgram()
{
    if (!overrides().opener.isEmpty()) {
        return overrides().opener;
    }
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

} // namespace

void SoftwareUpdateUtil::setForTesting(const QString &openerProgram, std::function<void(int)> exit)
{
    overrides() = Overrides{openerProgram, std::move(exit)};
}

void SoftwareUpdateUtil::installApp(const QString &packagePath)
{
    const QString folder = QFileInfo(packagePath).absolutePath();
    // The path goes to the opener as one argument: no shell ever reads it.
    if (!QProcess::startDetached(openerProgram(), {packagePath}, folder)) {
        throw AppException(QStringLiteral("Cannot start %1").arg(openerProgram()));
    }
    std::function<void(int)> exit = overrides().exit;
    QTimer::singleShot(1000, qApp, [exit] {
        if (exit) {
            exit(0);
        } else {
            QCoreApplication::exit(0);
        }
    });
}

} // namespace tessivane
