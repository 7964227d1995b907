#pragma once

#include "model/local/local_store.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

/// A temporary folder that holds the settings file (`CacheUtil` is pointed at it for the
/// fixture's life) and, once opened, a real local store in its "database" folder.
class LocalStoreFixture
{
public:
    LocalStoreFixture();
    ~LocalStoreFixture();
    LocalStoreFixture(const LocalStoreFixture &) = delete;
    LocalStoreFixture &operator=(const LocalStoreFixture &) = delete;

    QString path(const QString &name) const;
    QString settingsFile() const;
    QString databaseFolder() const;

    /// Opens the store in `databaseFolder()` and waits for it; fails the test on an error.
    std::shared_ptr<tessivane::LocalStore> openStore();

    /// Writes or removes a key the way the settings store keeps it, behind `CacheUtil`'s back.
    void setRawSetting(const QString &key, const QVariant &value) const;
    void removeRawSetting(const QString &key) const;
    QVariant rawSetting(const QString &key) const;

    /// The bytes of every file below `folder`, one after the other.
    static QByteArray contentsOfFilesUnder(const QString &folder);

private:
    QTemporaryDir m_dir;
};
