/*
 * Keeps each page as a file named by its index in a run folder under the temporary folder. `store`
 * turns a failed write into `PageImageError`, giving the no-space reason and the folder's parent
 * path when the disk is full. `pageOf` takes a page from the list and falls back to the folder
 * only where the list holds it empty. `remake` runs each page through `make` and writes the pieces
 * of on-disk pages into a new folder.
 */
#include "feature/document/page_folder.h"

#include "feature/document/page_image_util.h"

#include <QDir>
#include <QStorageInfo>

#include <cerrno>

namespace tessivane::document {

PageFolder::PageFolder()
    : m_folder(place())
{}

RunFolder::Place PageFolder::place()
{
    return {QDir::tempPath(), QStringLiteral("tessivane-pages")};
}

void PageFolder::store(int index, const QByteArray &bytes) const
{
    // A zero result means the write succeeded; any other value is an errno code, checked below.
    const int failed = m_folder.write(QString::number(index), bytes);
    if (failed != 0) {
        // A full disk is said as such, with the folder whose disk it is: the document is fine.
        const QString folder = m_folder.parentPath();
        const qint64 free = QStorageInfo(folder).bytesAvailable();
        // Free space below the page's size counts as full even without those codes; a negative
        // value means the space could not be read.
        if (failed == ENOSPC || failed == EDQUOT || (free >= 0 && free < bytes.size())) {
            throw PageImageError("No space is left for the pages", PageImageError::Reason::NoSpace, folder);
        }
        throw PageImageError("A page cannot be kept on disk");
    }
}

QByteArray PageFolder::load(int index) const
{
    std::optional<QByteArray> page = m_folder.read(QString::number(index));
    if (!page) {
        throw PageImageError("A page kept on disk cannot be read");
    }
    return *std::move(page);
}

QByteArray PageFolder::pageOf(const QList<QByteArray> &pages, const PageFolder *folder, int index)
{
    const QByteArray page = pages.value(index);
    // Without a folder an empty page is returned as it is, not raised.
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
        // Decided from the input page, so every piece made from a page on disk goes to disk too.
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

} // namespace tessivane::document
