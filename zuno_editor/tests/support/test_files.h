#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// File helpers several tests of a folder share (they are compiled together, so one copy here
// rather than one per file).

/// The file's bytes, empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Writes `bytes` to `path`; false unless all of them were written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The label-render tool built beside the tests.
inline const QString labelRenderTool = QStringLiteral(TEST_BUILD_ROOT "/zuno_editor/tools/label-render");
