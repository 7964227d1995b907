#include "feature/document/page_folder.h"

#include "feature/document/page_image_util.h"

#include <QFile>
#include <QSaveFile>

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
    // Written whole or not at all: a page read back is never a part of one.
    QSaveFile file(pathOf(index));
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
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
