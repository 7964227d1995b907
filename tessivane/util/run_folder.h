#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <shared_mutex>

#include <sys/types.h>

namespace tessivane {

/// A private folder of one run of the program, for files that no other program should see and
/// that should not outlive their use: `<prefix>-<process id>-XXXXXX` in a folder given, made
/// for this user alone (0700). It holds a lock file, locked for as long as the folder is in
/// use: a lock that is free marks a folder that no running program keeps, which the next start
/// removes (`removeLeftBehind`). The lock is locked before it has its name, so no start ever
/// sees a running program's lock free; before that the folder has none, and a folder without a
/// lock is kept while the program it is named after runs. The folder goes with the object, or
/// when the application ends (`removeAll`).
///
/// Files are written, read and removed through a descriptor of the folder made, never through
/// its name, and follow no link: a folder whose name comes to lead elsewhere (a link put in its
/// place) keeps getting its files where it is, and nothing is written or read where the name
/// now leads. A file is made anew as the folder's own and put in place whole, and read only as
/// that: an ordinary file with no other name, opened without waiting (a pipe in its place is
/// refused at once). The folder itself goes by its name only while that name still leads to it.
///
/// `write`, `contains` and `read` may run on any thread, even at once.
class TESSIVANE_EXPORT RunFolder final
{
public:
    /// Where folders of one kind are made: the folder that holds them and their names' start.
    struct Place
    {
        QString parent;
        QString prefix;
    };

    explicit RunFolder(const Place &place);
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    /// The folder's path (empty when it could not be made, or is gone).
    QString path() const;
    /// The folder it was made in.
    const QString &parentPath() const { return m_place.parent; }

    /// Keeps `bytes` as the file `name`, replacing what it held. Gives 0, or the `errno` of
    /// what failed (EBADF when the folder was not made or is gone).
    int write(const QString &name, const QByteArray &bytes) const;
    /// Whether the file `name` is there (an ordinary file with no other name, not a link).
    bool contains(const QString &name) const;
    /// The file `name` as it was written; none when it is not there or cannot be read.
    std::optional<QByteArray> read(const QString &name) const;

    /// Removes the folders of `place` that programs of this user no longer running left (a
    /// crash, a kill): only folders named as these are, owned by this user and not links, whose
    /// lock no running program holds (a lock that cannot be taken is held), or that have no
    /// lock and are named after no running program. Stops between two folders once `stop` is
    /// set; the rest goes another time. Gives how many went.
    static int removeLeftBehind(const Place &place, const std::atomic_bool *stop = nullptr);
    /// Removes every folder of this program, even one still held somewhere: the application is
    /// ending. Files written later fail as in a folder that cannot be written.
    static void removeAll();
    /// What the application does once at its start: removes in the background what earlier runs
    /// left in `places`, and arranges for `removeAll` when the application quits. A quit stops
    /// that sweep after the folder it is at.
    static void tidyForApplication(const QList<Place> &places);

    /// The steps of making a folder at which tests look in.
    enum class MakingStep {
        /// The folder is there, still without its lock.
        FolderMade,
        /// Its lock is made under a name of its own, not yet locked.
        LockMade,
        /// Its lock is locked, not yet named.
        LockHeld,
    };
    /// What tests run in between (none when unset).
    struct Hooks
    {
        /// At each step of making a folder, with its path.
        std::function<void(MakingStep step, const QString &path)> making;
        /// After each folder a sweep removed, with what tells it to stop (none when nothing can).
        std::function<void(const std::atomic_bool *stop)> swept;
        /// When the file `name` is opened to be read, before it is read (as a slow disk would
        /// hold it there), on the thread that reads.
        std::function<void(const QString &name)> reading;
    };
    /// Sets the hooks (tests); a hook set runs from then on, on whatever thread; `{}` unsets.
    static void setHooksForTesting(Hooks hooks);

private:
    /// Whether files can be kept: the folder was made and not yet removed.
    bool usable() const { return m_folder >= 0 && !m_gone; }
    void remove();

    Place m_place;
    /// Empty when the folder could not be made.
    QString m_path;
    /// The folder made, open; and what its name must still lead to when it is removed.
    int m_folder = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    /// The lock file, open and locked while the folder is in use.
    int m_lock = -1;
    /// Set once the folder was removed: nothing is kept after.
    bool m_gone = false;
    /// Shared by the reads and writes of files, taken alone by `remove`.
    mutable std::shared_mutex m_use;
};

} // namespace tessivane
