#pragma once

#include "tessivane_export.h"
#include "util/run_folder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tessivane::document {

/// Encoded page images kept on disk rather than in memory: a PDF's pages rendered at printing
/// resolution for trim, split and crop, and the pages these make, are written here one at a time
/// as they are made and read back one at a time where they are shown, cut or printed, so the
/// application's memory does not grow with the number of pages. A run folder of its own in the
/// temporary folder (`tessivane-pages-<process id>-XXXXXX`, only its owner may enter it),
/// removed with the object, or when the application ends, or when it did not end as it should,
/// at its next start (`RunFolder`). Pages are kept and read through the folder made, whatever
/// its name comes to lead to.
///
/// `store`, `contains` and `load` may run on any thread, even at once: a page is replaced whole.
class TESSIVANE_EXPORT PageFolder final
{
public:
    PageFolder();

    /// Where page folders are made: the temporary folder as it is now.
    static RunFolder::Place place();

    /// The folder's path (empty when it could not be made, or is gone).
    QString path() const { return m_folder.path(); }

    /// Keeps `bytes` as page `index`, replacing what it held. Raises `PageImageError` when the
    /// folder cannot be written.
    void store(int index, const QByteArray &bytes) const;
    /// Whether page `index` was stored.
    bool contains(int index) const { return m_folder.contains(QString::number(index)); }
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
    RunFolder m_folder;
};

/// A page list with the folder of its pages that are empty in it.
struct KeptPages
{
    QList<QByteArray> pages;
    std::shared_ptr<PageFolder> folder;
};

} // namespace tessivane::document
