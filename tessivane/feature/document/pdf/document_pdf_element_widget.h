#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tessivane {
class SvgIcon;
}

namespace tessivane::document {

struct DocumentPdfState;
enum class DocumentMode : int;

/// The mode panel of the document page: the "document printing" header, the four processing
/// modes (automatic trim, label split, custom crop, direct print) as radio rows, and "next",
/// which trims the pages, opens the split or crop dialog, or goes straight to the page editor.
/// A new trim result goes on to the page editor. Trim, split and crop work on every page: the
/// pages of a PDF not rendered yet are rendered first.
class TESSIVANE_EXPORT DocumentPdfElementWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentPdfElementWidget(QWidget *parent);

    /// The row of mode `index` (1 to 4).
    QWidget *modeRow(int index) const { return m_rows.value(index - 1); }
    QWidget *nextButton() const { return m_next; }

    static constexpr int kWidth = 225;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onState(const DocumentPdfState &previous, const DocumentPdfState &current);
    void showSelection(int selectIndex);
    void next();
    /// Opens the split or crop dialog once every page is rendered.
    QCoro::Task<> openWithAllPages(DocumentMode mode);

    QList<QWidget *> m_rows;
    QList<SvgIcon *> m_marks;
    QWidget *m_next = nullptr;
};

} // namespace tessivane::document
