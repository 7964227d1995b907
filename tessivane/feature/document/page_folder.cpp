#include "feature/document/page_folder.h"

#include "feature/document/page_image_util.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace tessivane::document {

PageFolder::PageFolder()
    : m_dir(QDir::temp().filePath(QStringLiteral("tessivane-pages-XXXXXX")))
{}

QString PageFolder::pathOf(int index) const
{
    return m_dir.filePath(QString::number(index));
}

void PageFolder::store(int index, const QByteArray &bytes) const
{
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
    QFile file(pathOf(index));
    if (!m_dir.isValid() || !file.open(QIODevice::ReadOnly)) {
        throw PageImageError("A page kept on disk cannot be read");
    }
    return file.readAll();
}

} // namespace tessivane::document
