#include "util/dir_holder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tessivane {

FileSystemException::FileSystemException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

namespace DirHolder {

namespace {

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
    const QString dir = ensureDir(QDir::tempPath(), QStringLiteral("log"));
    const QString path = dir + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                         + QStringLiteral(".txt");
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly)) {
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
