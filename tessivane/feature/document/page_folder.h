#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tessivane::document {

/// Encoded page images kept on disk rather than in memory: a PDF's pages rendered at printing
/// resolution for trim, split and crop, and the pages these make, are written here one at a time
/// as they are made and read back one at a time where they are shown, cut or printed, so the
/// application's memory does not grow with the number of pages. A private temporary folder of
/// its own (only its owner may enter it), removed with the object.
///
/// `store`, `contains` and `load` may run on any thread, even at once: a page is replaced whole.
class TESSIVANE_EXPORT PageFolder final
{
public:
    PageFolder();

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

    QTemporaryDir m_dir;
};

/// A page list with the folder of its pages that are empty in it.
struct KeptPages
{
    QList<QByteArray> pages;
    std::shared_ptr<PageFolder> folder;
};

} // namespace tessivane::document
