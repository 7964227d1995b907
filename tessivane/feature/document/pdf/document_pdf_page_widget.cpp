/*
 * Keeps a page control in step with the shared PDF controller: a click on the control asks the
 * controller for that page, and the controller's page, loading and open signals redraw the control
 * from its current page and page count.
 */
#include "feature/document/pdf/document_pdf_page_widget.h"

#include "feature/document/pdf/document_pdf_controller.h"
#include "feature/document/widget/document_crop_page_widget.h"

#include <QVBoxLayout>

namespace tessivane::document {

DocumentPdfPageWidget::DocumentPdfPageWidget(std::shared_ptr<DocumentPdfController> pdfController,
                                             QWidget *parent)
    : QWidget(parent)
    , m_controller(std::move(pdfController))
{
    setObjectName(QStringLiteral("pdfPageNavigator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts at page 0 of 0; refreshing after goToPage shows the page the controller actually
    // settled on.
    m_pages = new DocumentCropPageWidget(0, 0, [this](int index) {
        m_controller->goToPage(index);
        refresh();
    }, this);
    layout->addWidget(m_pages);
    connect(m_controller.get(), &DocumentPdfController::currentPageChanged, this, [this] { refresh(); });
    connect(m_controller.get(), &DocumentPdfController::loadingChanged, this, [this] { refresh(); });
    connect(m_controller.get(), &DocumentPdfController::documentOpened, this, [this] { refresh(); });
    refresh();
}

void DocumentPdfPageWidget::refresh()
{
    const int count = m_controller->pageCount();
    const int current = m_controller->currentPage();
    // Clamped so the shown page is always within the count: count 3 with current 5 shows 2, and
    // count 0 shows 0.
    m_pages->setPage(std::clamp(current, 0, std::max(count - 1, 0)), count);
}

} // namespace tessivane::document
