#pragma once
// A small file system of a test's own: a tmpfs mounted on a fresh folder, so that a test can fill
// a disk to its last byte. Mounting needs the right to mount; where it is not allowed the disk is
// not there and the test skips.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tessivane::test {

class SmallDisk
{
public:
    /// A disk of `size` ("1m").
    explicit SmallDisk(const QString &size = QStringLiteral("1m"))
    {
        if (!m_mountPoint.isValid()) {
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=") + size, QStringLiteral("tmpfs"),
                                              m_mountPoint.path()});
        m_mounted = mount.waitForFinished(60000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint.path()});
        }
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    /// Whether the disk could be mounted.
    bool mounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }
    QString filePath(const QString &name) const { return m_mountPoint.filePath(name); }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

} // namespace tessivane::test
