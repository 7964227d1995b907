#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tessivane::test {

/// The bytes of the file at `path`, or none when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tessivane::test
