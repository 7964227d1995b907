#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <shared_mutex>

#include <sys/types.h>

namespace tessivane::document {

/// Encoded page images kept on disk rather than in memory: a PDF's pages rendered at printing
/// resolution for trim, split and crop, and the pages these make, are written here one at a time
/// as they are made and read back one at a time where they are shown, cut or printed, so the
/// application's memory does not grow with the number of pages. A private temporary folder of
/// its own (only its owner may enter it), removed with the object, or when the application ends
/// (`removeAll`), or when it did not end as it should, at its next start (`removeLeftBehind`).
/// The folder is named `tessivane-pages-<process id>-XXXXXX` in the temporary folder and holds a
/// lock file, locked for as long as the folder is in use: a lock that is free marks a folder that
/// no running program keeps. The folder is removed only while its name still leads to the folder
/// made (the same device and inode, not a link), through descriptors that follow no link out of
/// it: a folder swapped for a link while in use leaves the link's target as it was.
///
/// `store`, `contains` and `load` may run on any thread, even at once: a page is replaced whole.
class TESSIVANE_EXPORT PageFolder final
{
public:
    PageFolder();
    ~PageFolder();
    PageFolder(const PageFolder &) = delete;
    PageFolder &operator=(const PageFolder &) = delete;

    /// The folder's path (empty when it could not be made).
    QString path() const;

    /// Removes the page folders that programs of this user no longer running left in the
    /// temporary folder (a crash, a kill): only folders named as these are, owned by this user
    /// and not links, whose lock no running program holds. Returns how many went.
    static int removeLeftBehind();
    /// Removes the folder of every page folder of this program, even one still held somewhere:
    /// the application is ending. Pages stored later fail as on a folder that cannot be written.
    static void removeAll();
    /// What the application does once at its start: removes in the background what earlier runs
    /// left behind, and arranges for `removeAll` when the application quits.
    static void tidyForApplication();

    /// Keeps `bytes` as page `index`, replacing what it held. Raises `PageImageError` when the
    /// folder cannot be written.
    void store(int index, const QByteArray &bytes) const;
    /// Whether page `index` was stored.
    bool contains(int index) const;
    /// Page `index` as it was stored; raises `PageImageError` when it was not or cannot be read.
    QByteArray load(int index) const;

    /// Page `index` of `pages`: its bytes, or when it is empty there, as `folder` keeps it.
    /// Raises `PageImageError` when neither holds it.
    static QByteArray pageOf(const QList<QByteArray> &pages, const PageFolder *folder, int index);

    /// The pages `make` turns `pages` into, made one page at a time (`make` gets a page's index
    /// and bytes and gives its pages): a page of `pages` kept in `folder` is read from there and
    /// what it becomes is kept in `*made` (a new folder, left empty when no page was on disk),
    /// its places in the list returned empty. So a long document kept on disk is cut holding
    /// one page of it at a time. Raises what `make` or the folders raise.
    static QList<QByteArray> remake(const QList<QByteArray> &pages,
                                    const std::shared_ptr<PageFolder> &folder,
                                    std::shared_ptr<PageFolder> *made,
                                    const std::function<QList<QByteArray>(int, const QByteArray &)> &make);

private:
    QString pathOf(int index) const;
    /// Whether pages can be kept: the folder was made and not yet removed.
    bool usable() const { return !m_path.isEmpty() && !m_gone; }
    void remove();

    /// Empty when the folder could not be made.
    QString m_path;
    /// The folder made: what its name must still lead to when it is removed.
    dev_t m_device = 0;
    ino_t m_inode = 0;
    /// Set once the folder was removed (or found to be no longer ours): nothing is kept after.
    bool m_gone = false;
    std::unique_ptr<QLockFile> m_lock;
    /// Shared by the reads and writes of pages, taken alone by `remove`.
    mutable std::shared_mutex m_use;
};

/// A page list with the folder of its pages that are empty in it.
struct KeptPages
{
    QList<QByteArray> pages;
    std::shared_ptr<PageFolder> folder;
};

} // namespace tessivane::document
