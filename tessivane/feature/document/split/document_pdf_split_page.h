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

/// The label split dialog: the shown page with dashed lines for the chosen rows and columns,
/// the two count fields (1 to 10), the choice of splitting every page or only the one shown, and
/// a page navigator. Confirm cuts the pages into their tiles and hands the new page list to the
/// callback, then the dialog closes. Neither a click beside it nor Escape closes it.
class TESSIVANE_EXPORT DocumentPdfSplitPage
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    DocumentPdfSplitPage(QList<QByteArray> pages,
                         std::function<void(const QList<QByteArray> &pages)> onSplit,
                         QString tag,
                         std::shared_ptr<PageFolder> folder = {});

    /// Opens the dialog (500 × 600) over `context`, with the document page's
    /// `DocumentPdfSplitBloc` found from there.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 600;

private:
    QList<QByteArray> m_pages;
    std::shared_ptr<PageFolder> m_folder;
    std::function<void(const QList<QByteArray> &)> m_onSplit;
    QString m_tag;
};

} // namespace tessivane::document
