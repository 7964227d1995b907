#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace tessivane::document {

/// The page navigator under a document's pages: first page, previous page, the shown page's
/// number in a box, "/", the number of pages, next page, last page. It keeps the index it shows
/// (from 0): the given index is only where it starts. Previous does nothing on the first page
/// and next nothing on the last; first and last always report.
class TESSIVANE_EXPORT DocumentCropPageWidget final : public QWidget
{
    Q_OBJECT

public:
    DocumentCropPageWidget(int pageIndex,
                           int pageCount,
                           std::function<void(int pageIndex)> onPageChanged,
                           QWidget *parent = nullptr);

    int pageIndex() const { return m_index; }
    int pageCount() const { return m_count; }
    /// Shows page `index` of `count` without reporting it (for a viewer that moved itself).
    void setPage(int index, int count);

    /// The five controls, by the names "first", "previous", "next", "last" (tests tap them).
    QWidget *control(const QString &name) const;

    static constexpr int kHeight = 40;

private:
    void go(int index);
    void refresh();

    int m_index;
    int m_count;
    std::function<void(int)> m_onPageChanged;
    QLabel *m_number;
    QLabel *m_total;
};

} // namespace tessivane::document
