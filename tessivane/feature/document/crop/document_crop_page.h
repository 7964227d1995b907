#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tessivane::document {

class PageFolder;

/// The custom crop dialog: the document's pages one at a time under a movable crop frame, the
/// choice of cutting every page or only the one shown, and a page navigator. Confirm cuts the
/// pages to the frame and hands the new page list to the callback, then the dialog closes.
/// Neither a click beside it nor Escape closes it.
class TESSIVANE_EXPORT DocumentCropPage
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    DocumentCropPage(QList<QByteArray> pages,
                     std::function<void(const QList<QByteArray> &pages)> onCropped,
                     QString tag,
                     std::shared_ptr<PageFolder> folder = {});

    /// Opens the dialog over `context`, with the document page's `DocumentCropBloc` found from
    /// there. Half as wide as the window and nine tenths as high.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QList<QByteArray> m_pages;
    std::shared_ptr<PageFolder> m_folder;
    std::function<void(const QList<QByteArray> &)> m_onCropped;
    QString m_tag;
};

} // namespace tessivane::document
