#include "feature/document/page_folder.h"

#include "feature/document/page_image_util.h"

#include "zuno_editor/utils/work_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>
#include <set>

#include <cerrno>
#include <climits>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane::document {

namespace {

const QString lockName = QStringLiteral(".lock");

/// The page folders alive in this process, for `removeAll`. Never destroyed: a folder may end
/// after the statics of the program.
struct LiveFolders
{
    std::mutex mutex;
    std::set<PageFolder *> folders;
};

LiveFolders &liveFolders()
{
    static auto *live = new LiveFolders;
    return *live;
}

} // namespace

PageFolder::PageFolder()
    : m_dir(QDir::temp().filePath(
          QStringLiteral("tessivane-pages-%1-XXXXXX").arg(QCoreApplication::applicationPid())))
{
    if (m_dir.isValid()) {
        m_lock = std::make_unique<QLockFile>(m_dir.filePath(lockName));
        m_lock->setStaleLockTime(0);
        m_lock->tryLock(0);
    }
    LiveFolders &live = liveFolders();
    const std::lock_guard guard(live.mutex);
    live.folders.insert(this);
}

PageFolder::~PageFolder()
{
    {
        LiveFolders &live = liveFolders();
        const std::lock_guard guard(live.mutex);
        live.folders.erase(this);
    }
    remove();
}

QString PageFolder::path() const
{
    const std::shared_lock guard(m_use);
    return m_dir.isValid() ? m_dir.path() : QString();
}

void PageFolder::remove()
{
    const std::unique_lock guard(m_use);
    if (m_lock) {
        m_lock->unlock();
    }
    if (m_dir.isValid()) {
        m_dir.remove();
    }
}

void PageFolder::removeAll()
{
    LiveFolders &live = liveFolders();
    const std::lock_guard guard(live.mutex);
    for (PageFolder *folder : live.folders) {
        folder->remove();
    }
}

int PageFolder::removeLeftBehind()
{
    static const QRegularExpression ours(QStringLiteral("^tessivane-pages-([0-9]+)-[A-Za-z0-9]{6}$"));
    const QDir temp = QDir::temp();
    const qint64 self = QCoreApplication::applicationPid();
    int removed = 0;
    for (const QString &name :
         temp.entryList({QStringLiteral("tessivane-pages-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch match = ours.match(name);
        const qint64 pid = match.captured(1).toLongLong();
        if (!match.hasMatch() || pid == self) {
            continue;
        }
        // Our own folder, itself and not a link to one elsewhere.
        const QString path = temp.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid()) {
            continue;
        }
        QLockFile lock(path + QLatin1Char('/') + lockName);
        lock.setStaleLockTime(0);
        if (QFileInfo::exists(path + QLatin1Char('/') + lockName)) {
            // Held by its program while that runs; taken here when the program is gone.
            if (!lock.tryLock(0)) {
                continue;
            }
        } else if (pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
            // No lock yet: a program still running may be making it this moment.
            continue;
        }
        if (QDir(path).removeRecursively()) {
            ++removed;
        }
    }
    return removed;
}

void PageFolder::tidyForApplication()
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { removeAll(); });
    (void)QtConcurrent::run(zuno::editor::workPool(), [] { removeLeftBehind(); });
}

QString PageFolder::pathOf(int index) const
{
    return m_dir.filePath(QString::number(index));
}

void PageFolder::store(int index, const QByteArray &bytes) const
{
    const std::shared_lock guard(m_use);
    // Written whole or not at all: a page read back is never a part of one. Unbuffered, so
    // that a write the disk refuses fails the commit: one left to the commit's own flush would
    // be lost there, and half a page kept.
    QSaveFile file(pathOf(index));
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        // A full disk is said as such, with the folder whose disk it is: the document is fine.
        // Qt tells a write that found no space as a resource error, where it keeps the error.
        const QString folder = QFileInfo(m_dir.path()).absolutePath();
        const qint64 free = QStorageInfo(folder).bytesAvailable();
        if (file.error() == QFileDevice::ResourceError || (free >= 0 && free < bytes.size())) {
            throw PageImageError("No space is left for the pages", PageImageError::Reason::NoSpace, folder);
        }
        throw PageImageError("A page cannot be kept on disk");
    }
}

bool PageFolder::contains(int index) const
{
    const std::shared_lock guard(m_use);
    return m_dir.isValid() && QFile::exists(pathOf(index));
}

QByteArray PageFolder::pageOf(const QList<QByteArray> &pages, const PageFolder *folder, int index)
{
    const QByteArray page = pages.value(index);
    if (!page.isEmpty() || !folder) {
        return page;
    }
    return folder->load(index);
}

QList<QByteArray> PageFolder::remake(const QList<QByteArray> &pages,
                                     const std::shared_ptr<PageFolder> &folder,
                                     std::shared_ptr<PageFolder> *made,
                                     const std::function<QList<QByteArray>(int, const QByteArray &)> &make)
{
    *made = std::make_shared<PageFolder>();
    QList<QByteArray> result;
    result.reserve(pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        const bool onDisk = pages.at(i).isEmpty() && folder;
        for (const QByteArray &page : make(i, pageOf(pages, folder.get(), i))) {
            if (onDisk) {
                (*made)->store(int(result.size()), page);
                result.append(QByteArray());
            } else {
                result.append(page);
            }
        }
    }
    return result;
}

QByteArray PageFolder::load(int index) const
{
    const std::shared_lock guard(m_use);
    QFile file(pathOf(index));
    if (!m_dir.isValid() || !file.open(QIODevice::ReadOnly)) {
        throw PageImageError("A page kept on disk cannot be read");
    }
    return file.readAll();
}

} // namespace tessivane::document
