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

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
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

/// The locks of page folders whose names came to lead elsewhere: kept to the end unreleased,
/// since a lock lets go by its path. Never destroyed.
struct StrandedLocks
{
    std::mutex mutex;
    std::vector<std::unique_ptr<QLockFile>> locks;
};

void strand(std::unique_ptr<QLockFile> lock)
{
    static auto *stranded = new StrandedLocks;
    if (lock) {
        const std::lock_guard guard(stranded->mutex);
        stranded->locks.push_back(std::move(lock));
    }
}

/// Folders nested deeper than this in a page folder are left: page folders hold only pages.
constexpr int kMaxDepth = 16;

bool sameFolder(const struct stat &seen, dev_t device, ino_t inode)
{
    return S_ISDIR(seen.st_mode) && seen.st_dev == device && seen.st_ino == inode;
}

bool removeFolderAt(int parent, const char *name, dev_t device, ino_t inode, int depth);

/// Removes what the folder open as `folder` holds: a link as a link, never followed; a folder in
/// it with what it holds, while it still is the folder listed. False when something stayed.
bool emptyFolder(int folder, int depth)
{
    // A listing of its own, so that `folder` is left as it was.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(entries);
    bool emptied = true;
    for (const std::string &name : names) {
        struct stat seen {};
        if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = emptied && errno == ENOENT;
        } else if (S_ISDIR(seen.st_mode)) {
            emptied = removeFolderAt(folder, name.c_str(), seen.st_dev, seen.st_ino, depth + 1) && emptied;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            emptied = false;
        }
    }
    return emptied;
}

/// Removes the folder `name` of the folder open as `parent`, with what it holds, when the name
/// still leads to the folder of `device` and `inode` (itself, not a link); looked at again right
/// before the folder itself goes.
bool removeFolderAt(int parent, const char *name, dev_t device, ino_t inode, int depth)
{
    if (depth > kMaxDepth) {
        return false;
    }
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    struct stat opened {};
    const bool emptied = ::fstat(folder, &opened) == 0 && sameFolder(opened, device, inode)
                         && emptyFolder(folder, depth);
    ::close(folder);
    struct stat named {};
    return emptied && ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0
           && sameFolder(named, device, inode) && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

/// Removes the page folder at `path` when its name still leads to the folder of `device` and
/// `inode`, letting go of `lock` (held on its lock file, or not) first. A name that leads
/// elsewhere now (a link put in its place) is left with what it leads to, and so is the lock:
/// it lets go by its path, which would reach into the link's target.
bool removePageFolder(const QString &path, dev_t device, ino_t inode, std::unique_ptr<QLockFile> lock)
{
    const QFileInfo where(path);
    const int parent = ::open(QFile::encodeName(where.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArray name = QFile::encodeName(where.fileName());
    struct stat named {};
    if (parent < 0 || ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !sameFolder(named, device, inode)) {
        if (parent >= 0) {
            ::close(parent);
        }
        strand(std::move(lock));
        return false;
    }
    if (lock) {
        lock->unlock();
    }
    const bool removed = removeFolderAt(parent, name.constData(), device, inode, 0);
    ::close(parent);
    return removed;
}

} // namespace

PageFolder::PageFolder()
{
    QByteArray made = QFile::encodeName(
        QDir::temp().filePath(QStringLiteral("tessivane-pages-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    struct stat seen {};
    // Made for this user alone (0700); what it is is noted at once, to be known again at its end.
    if (::mkdtemp(made.data()) != nullptr && ::lstat(made.constData(), &seen) == 0 && S_ISDIR(seen.st_mode)) {
        m_path = QFile::decodeName(made);
        m_device = seen.st_dev;
        m_inode = seen.st_ino;
        m_lock = std::make_unique<QLockFile>(m_path + QLatin1Char('/') + lockName);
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
    return usable() ? m_path : QString();
}

void PageFolder::remove()
{
    const std::unique_lock guard(m_use);
    if (usable()) {
        m_gone = true;
        removePageFolder(m_path, m_device, m_inode, std::move(m_lock));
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
        auto lock = std::make_unique<QLockFile>(path + QLatin1Char('/') + lockName);
        lock->setStaleLockTime(0);
        if (QFileInfo::exists(path + QLatin1Char('/') + lockName)) {
            // Held by its program while that runs; taken here when the program is gone.
            if (!lock->tryLock(0)) {
                continue;
            }
        } else if (pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
            // No lock yet: a program still running may be making it this moment.
            continue;
        }
        if (removePageFolder(path, info.st_dev, info.st_ino, std::move(lock))) {
            ++removed;
        }
    }
    return removed;
}

void PageFolder::tidyForApplication()
{
    // The sweep of earlier runs' folders runs apart; a program that quits meanwhile waits for
    // it, which would otherwise go on scanning while the program's own data is torn down.
    QFuture<void> sweep = QtConcurrent::run(zuno::editor::workPool(), [] { removeLeftBehind(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [sweep]() mutable {
        sweep.waitForFinished();
        removeAll();
    });
}

QString PageFolder::pathOf(int index) const
{
    return m_path + QLatin1Char('/') + QString::number(index);
}

void PageFolder::store(int index, const QByteArray &bytes) const
{
    const std::shared_lock guard(m_use);
    // Written whole or not at all: a page read back is never a part of one. Unbuffered, so
    // that a write the disk refuses fails the commit: one left to the commit's own flush would
    // be lost there, and half a page kept.
    QSaveFile file(pathOf(index));
    if (!usable() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        // A full disk is said as such, with the folder whose disk it is: the document is fine.
        // Qt tells a write that found no space as a resource error, where it keeps the error.
        const QString folder = QFileInfo(m_path).absolutePath();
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
    return usable() && QFile::exists(pathOf(index));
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
    if (!usable() || !file.open(QIODevice::ReadOnly)) {
        throw PageImageError("A page kept on disk cannot be read");
    }
    return file.readAll();
}

} // namespace tessivane::document
