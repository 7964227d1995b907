#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace tessivane::document {

/// Encoded page images kept on disk rather than in memory: the pages of a long document made at
/// printing resolution (a trim's result) are written here one at a time as they are made and read
/// back one at a time where they are shown or printed, so the application's memory does not grow
/// with the number of pages. A private temporary folder of its own, removed with the object.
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

private:
    QString pathOf(int index) const;

    QTemporaryDir m_dir;
};

} // namespace tessivane::document
