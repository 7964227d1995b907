/*
 * Creates and names the application's folders under the platform data locations. Each folder
 * getter goes through ensureDir, which runs mkpath on every call, so callers can write into the
 * returned path at once and a failure shows up as FileSystemException rather than as a later write
 * error. The log file follows its own path: a separate local data location, owner-only
 * permissions, and refusal of a link or non-folder in the folder's place.
 */
#include "util/dir_holder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessivane {

FileSystemException::FileSystemException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

namespace DirHolder {

namespace {

// Joins `name` onto `base` and creates the folder. mkpath also succeeds when the folder already
// exists, so repeated calls are harmless. For base B and "pdf" it returns "B/pdf/".
QString ensureDir(const QString &base, const QString &name)
{
    const QString path = QDir(base).filePath(name);
    if (!QDir().mkpath(path)) {
        throw FileSystemException(QStringLiteral("Cannot create directory: ") + path);
    }
    return path + QLatin1Char('/');
}

QString supportDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

QString getAppSupportDir()
{
    return ensureDir(supportDir(), QString());
}

QString getDBDir()
{
    return ensureDir(supportDir(), QStringLiteral("database"));
}

QString getTemplateDic()
{
    return ensureDir(supportDir(), QStringLiteral("template"));
}

QString getTemplateImageDic()
{
    return ensureDir(supportDir(), QStringLiteral("image"));
}

QString getPdfDir()
{
    return ensureDir(supportDir(), QStringLiteral("pdf"));
}

QString getSqlExcelDir()
{
    return ensureDir(supportDir(), QStringLiteral("excel"));
}

QString getTemplateFontDir()
{
    return ensureDir(supportDir(), QStringLiteral("font"));
}

QString getSoftwarePackageDir()
{
    return ensureDir(supportDir(), QStringLiteral("package"));
}

QString getLogFile()
{
    // In the user's own data folder, readable by the user alone: a shared folder such as the
    // temporary one can be made first, or pointed elsewhere, by another user of the computer.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("log"));
    // The check runs before anything is created, so a link, a file or any other non-folder already
    // at that place is refused rather than reused.
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        throw FileSystemException(QStringLiteral("Not a folder: ") + folder);
    }
    // mkdir applies the permissions only to a folder it creates itself; setPermissions then
    // narrows a folder that was already there as well.
    if (!QDir().mkpath(base) || (!info.exists() && !QDir().mkdir(folder, ownerOnly))
        || !QFile::setPermissions(folder, ownerOnly)) {
        throw FileSystemException(QStringLiteral("Cannot create directory: ") + folder);
    }
    const QString path = folder + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                         + QStringLiteral(".txt");
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        throw FileSystemException(QStringLiteral("Cannot create log file: ") + path);
    }
    return path;
}

QString getPrinterModelsDetailFile()
{
    return QDir(supportDir()).filePath(QStringLiteral("printer_models_detail.json"));
}

} // namespace DirHolder

} // namespace tessivane
