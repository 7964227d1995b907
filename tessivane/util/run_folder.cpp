#include "util/run_folder.h"

#include "zuno_editor/public/ordinary_file.h"
#include "zuno_editor/utils/work_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

namespace {

constexpr char kLockName[] = ".lock";
/// The lock while it is made, before it is held.
constexpr char kNewLockName[] = ".lock.new";

/// The run folders alive in this process, for `removeAll`. Never destroyed: a folder may end
/// after the statics of the program.
struct LiveFolders
{
    std::mutex mutex;
    std::set<RunFolder *> folders;
};

LiveFolders &liveFolders()
{
    static auto *live = new LiveFolders;
    return *live;
}

/// Folders nested deeper than this in a run folder are left: run folders hold only files.
constexpr int kMaxDepth = 16;

bool sameFolder(const struct stat &seen, dev_t device, ino_t inode)
{
    return S_ISDIR(seen.st_mode) && seen.st_dev == device && seen.st_ino == inode;
}

void closeIfOpen(int descriptor)
{
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

/// The names in the folder open as `folder`, but "." and "..", read through a listing of its
/// own so that `folder` is left as it was. False when it cannot be listed.
bool namesIn(int folder, std::vector<std::string> *names)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        closeIfOpen(listing);
        return false;
    }
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names->emplace_back(entry->d_name);
        }
    }
    ::closedir(entries);
    return true;
}

bool removeFolderAt(int parent, const char *name, dev_t device, ino_t inode, int depth);

/// Removes what the folder open as `folder` holds: a link as a link, never followed; a folder in
/// it with what it holds, while it still is the folder listed. False when something stayed.
bool emptyFolder(int folder, int depth)
{
    std::vector<std::string> names;
    if (!namesIn(folder, &names)) {
        return false;
    }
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

/// Removes the folder `name` of the folder open as `parent`, once emptied, when the name still
/// leads to the folder of `device` and `inode` (itself, not a link); looked at again right
/// before the folder itself goes.
bool removeEmptiedAt(int parent, const char *name, dev_t device, ino_t inode)
{
    struct stat named {};
    return ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFolder(named, device, inode)
           && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

/// Removes the folder `name` of the folder open as `parent`, with what it holds, when the name
/// still leads to the folder of `device` and `inode` (itself, not a link).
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
    return emptied && removeEmptiedAt(parent, name, device, inode);
}

/// Writes all of `bytes` to `descriptor`; 0 or the `errno` of the write that failed.
int writeAll(int descriptor, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        at += written;
        left -= written;
    }
    return 0;
}

/// Whether a program with `pid` runs (or runs under another user).
bool running(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

/// Whether the folder open as `folder` is one that its program no longer keeps: its lock is free
/// (taken into `*lock`, to be held while the folder goes), or it has none and its program, which
/// may be making it this moment, is gone. A lock that cannot be taken, whatever the reason, is
/// one a program holds.
bool leftBehind(int folder, qint64 pid, int *lock)
{
    // Not blocking: a lock that is no file must not hold the sweep.
    *lock = ::openat(folder, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (*lock >= 0) {
        return ::flock(*lock, LOCK_EX | LOCK_NB) == 0;
    }
    return errno == ENOENT && !running(pid);
}

/// Removes the folder `name` of the folder open as `parent` when it is one of `ours` that its
/// program no longer keeps: owned by this user, itself and not a link to one elsewhere.
bool removeIfLeftBehind(int parent, const std::string &name, const QRegularExpression &ours)
{
    // Named as ours are. One named after this very program is no exception: a program that
    // starts again with the id of one that was killed (as in a container) would never sweep its
    // folders, and the lock tells this run's apart.
    const QRegularExpressionMatch match = ours.match(QFile::decodeName(name.c_str()));
    struct stat seen {};
    if (!match.hasMatch() || ::fstatat(parent, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISDIR(seen.st_mode) || seen.st_uid != ::getuid()) {
        return false;
    }
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    int lock = -1;
    const bool removed = folder >= 0 && ::fstat(folder, &opened) == 0
                         && sameFolder(opened, seen.st_dev, seen.st_ino)
                         && leftBehind(folder, match.captured(1).toLongLong(), &lock)
                         && removeFolderAt(parent, name.c_str(), seen.st_dev, seen.st_ino, 0);
    closeIfOpen(lock);
    closeIfOpen(folder);
    return removed;
}

/// The hooks tests set, as they are now (any thread may look while a test sets them).
struct TestingHooks
{
    std::mutex mutex;
    std::shared_ptr<const RunFolder::Hooks> hooks = std::make_shared<RunFolder::Hooks>();
};

TestingHooks &testingHookPlace()
{
    static auto *place = new TestingHooks;
    return *place;
}

std::shared_ptr<const RunFolder::Hooks> testingHooks()
{
    TestingHooks &place = testingHookPlace();
    const std::lock_guard guard(place.mutex);
    return place.hooks;
}

void reached(RunFolder::MakingStep step, const QString &path)
{
    if (const auto hooks = testingHooks(); hooks->making) {
        hooks->making(step, path);
    }
}

/// The lock of the folder open as `folder`, made locked: a lock free marks a folder that no
/// running program keeps, so no other start may ever see this one free. It is made and locked
/// under a name no sweep looks at, and only then given its own. Gives the lock, or -1 when it
/// could not be made or held: the folder then has none, and is kept as one its program is
/// still making for as long as that program runs.
int makeLock(int folder, const QString &path)
{
    const int lock = ::openat(folder, kNewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) {
        return -1;
    }
    reached(RunFolder::MakingStep::LockMade, path);
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::unlinkat(folder, kNewLockName, 0);
        ::close(lock);
        return -1;
    }
    reached(RunFolder::MakingStep::LockHeld, path);
    if (::renameat(folder, kNewLockName, folder, kLockName) != 0) {
        ::unlinkat(folder, kNewLockName, 0);
        ::close(lock);
        return -1;
    }
    return lock;
}

} // namespace

RunFolder::RunFolder(const Place &place)
    : m_place(place)
{
    QByteArray made = QFile::encodeName(QDir(place.parent).filePath(
        QStringLiteral("%1-%2-XXXXXX").arg(place.prefix).arg(QCoreApplication::applicationPid())));
    // Made for this user alone (0700), opened at once: what it is now is what it stays for us.
    if (!place.parent.isEmpty() && ::mkdtemp(made.data()) != nullptr) {
        m_folder = ::open(made.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat seen {};
        if (m_folder >= 0 && ::fstat(m_folder, &seen) == 0) {
            m_path = QFile::decodeName(made);
            m_device = seen.st_dev;
            m_inode = seen.st_ino;
            reached(MakingStep::FolderMade, m_path);
            m_lock = makeLock(m_folder, m_path);
        } else {
            closeIfOpen(m_folder);
            m_folder = -1;
        }
    }
    LiveFolders &live = liveFolders();
    const std::lock_guard guard(live.mutex);
    live.folders.insert(this);
}

RunFolder::~RunFolder()
{
    {
        LiveFolders &live = liveFolders();
        const std::lock_guard guard(live.mutex);
        live.folders.erase(this);
    }
    remove();
}

QString RunFolder::path() const
{
    const std::shared_lock guard(m_use);
    return usable() ? m_path : QString();
}

int RunFolder::write(const QString &name, const QByteArray &bytes) const
{
    static std::atomic<quint64> writes{0};
    const std::shared_lock guard(m_use);
    if (!usable()) {
        return EBADF;
    }
    // Written under a name of its own first, made here and now (never a file or link already
    // there), then put in place whole: a file read back is never a part of one.
    const QByteArray target = QFile::encodeName(name);
    QByteArray partial;
    int file = -1;
    do {
        partial = "." + target + "." + QByteArray::number(++writes) + ".part";
        file = ::openat(m_folder, partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (file < 0 && errno == EEXIST);
    if (file < 0) {
        return errno;
    }
    int failed = writeAll(file, bytes);
    if (::close(file) != 0 && failed == 0) {
        failed = errno;
    }
    if (failed == 0 && ::renameat(m_folder, partial.constData(), m_folder, target.constData()) != 0) {
        failed = errno;
    }
    if (failed != 0) {
        ::unlinkat(m_folder, partial.constData(), 0);
    }
    return failed;
}

bool RunFolder::contains(const QString &name) const
{
    const std::shared_lock guard(m_use);
    struct stat seen {};
    return usable() && ::fstatat(m_folder, QFile::encodeName(name).constData(), &seen, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(seen.st_mode) && seen.st_nlink == 1;
}

std::optional<QByteArray> RunFolder::read(const QString &name) const
{
    // Opened without waiting (a pipe put in a file's place would hold the opening, and with it
    // the folder's removal, for good) and only as a file of the folder alone; read once opened,
    // apart from the folder, which may go meanwhile.
    zuno::editor::OrdinaryFile opened;
    {
        const std::shared_lock guard(m_use);
        if (!usable()) {
            return std::nullopt;
        }
        opened = zuno::editor::OrdinaryFile::openAt(m_folder, QFile::encodeName(name));
    }
    if (opened.outcome() != zuno::editor::OrdinaryFile::Outcome::Opened) {
        return std::nullopt;
    }
    if (const auto hooks = testingHooks(); hooks->reading) {
        hooks->reading(name);
    }
    QFile file;
    if (!file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

void RunFolder::remove()
{
    const std::unique_lock guard(m_use);
    if (!usable()) {
        return;
    }
    m_gone = true;
    // What it holds goes through its descriptor, wherever the folder is now; the folder itself
    // only while its name still leads to it. The lock goes last, with the folder emptied.
    emptyFolder(m_folder, 0);
    const int parent = ::open(QFile::encodeName(m_place.parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
        removeEmptiedAt(parent, QFile::encodeName(QFileInfo(m_path).fileName()).constData(), m_device, m_inode);
        ::close(parent);
    }
    closeIfOpen(m_lock);
    m_lock = -1;
    ::close(m_folder);
    m_folder = -1;
}

void RunFolder::removeAll()
{
    LiveFolders &live = liveFolders();
    const std::lock_guard guard(live.mutex);
    for (RunFolder *folder : live.folders) {
        folder->remove();
    }
}

int RunFolder::removeLeftBehind(const Place &place, const std::atomic_bool *stop)
{
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    const int parent = place.parent.isEmpty() || stopped()
                           ? -1
                           : ::open(QFile::encodeName(place.parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> names;
    if (parent < 0 || !namesIn(parent, &names)) {
        closeIfOpen(parent);
        return 0;
    }
    const QRegularExpression ours(QStringLiteral("^%1-([0-9]+)-[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(place.prefix)));
    int removed = 0;
    for (const std::string &name : names) {
        if (stopped()) {
            break;
        }
        if (removeIfLeftBehind(parent, name, ours)) {
            ++removed;
            if (const auto hooks = testingHooks(); hooks->swept) {
                hooks->swept(stop);
            }
        }
    }
    ::close(parent);
    return removed;
}

void RunFolder::setHooksForTesting(Hooks hooks)
{
    auto set = std::make_shared<const Hooks>(std::move(hooks));
    TestingHooks &place = testingHookPlace();
    const std::lock_guard guard(place.mutex);
    place.hooks.swap(set);
}

void RunFolder::tidyForApplication(const QList<Place> &places)
{
    // The sweep of earlier runs' folders runs apart. A quit stops it between two folders and
    // waits for the one it is at, which would otherwise go on while the program's own data is
    // torn down; what is left goes at the next start.
    const auto stop = std::make_shared<std::atomic_bool>(false);
    QFuture<void> sweep = QtConcurrent::run(zuno::editor::workPool(), [places, stop] {
        for (const Place &place : places) {
            removeLeftBehind(place, stop.get());
        }
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [sweep, stop]() mutable {
        stop->store(true);
        sweep.waitForFinished();
        removeAll();
    });
}

} // namespace tessivane
