/*
 * Gives each test a temporary folder of its own. The constructor points `CacheUtil` at its
 * settings.ini and the destructor points it at an empty path again. The raw setting methods open
 * that file directly through QSettings in INI format, bypassing `CacheUtil`.
 */
#include "local_store_fixture.h"

#include "await_task.h"
#include "model/local/cache_util.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTest>

LocalStoreFixture::LocalStoreFixture()
{
    // Without a temporary folder the run aborts.
    if (!m_dir.isValid()) {
        qFatal("no temporary folder");
    }
    tessivane::CacheUtil::setSettingsFile(settingsFile());
}

LocalStoreFixture::~LocalStoreFixture()
{
    tessivane::CacheUtil::setSettingsFile({});
}

QString LocalStoreFixture::path(const QString &name) const
{
    return m_dir.filePath(name);
}

QString LocalStoreFixture::settingsFile() const
{
    return path(QStringLiteral("settings.ini"));
}

QString LocalStoreFixture::databaseFolder() const
{
    return path(QStringLiteral("database"));
}

std::shared_ptr<tessivane::LocalStore> LocalStoreFixture::openStore()
{
    return tessivane::test::await(tessivane::LocalStore::open(databaseFolder()));
}

void LocalStoreFixture::setRawSetting(const QString &key, const QVariant &value) const
{
    // Each call opens its own QSettings; it writes out when it is destroyed at the end of the
    // call.
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}

void LocalStoreFixture::removeRawSetting(const QString &key) const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.remove(key);
}

QVariant LocalStoreFixture::rawSetting(const QString &key) const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(key);
}

QByteArray LocalStoreFixture::contentsOfFilesUnder(const QString &folder)
{
    QByteArray all;
    // Walks files, hidden ones included, in all subfolders, in the iterator's order rather than
    // sorted. Files that cannot be opened are skipped.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            all += file.readAll();
        }
    }
    return all;
}
