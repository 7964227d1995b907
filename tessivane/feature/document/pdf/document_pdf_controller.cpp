#include "feature/document/pdf/document_pdf_controller.h"

#include "feature/document/page_image_util.h"
#include "feature/document/page_work.h"
#include "feature/document/pdf_renderer.h"

#include <QPointer>

namespace tessivane::document {

DocumentPdfController::DocumentPdfController(const QString &path, QObject *parent)
    : QObject(parent)
{
    open(path);
}

DocumentPdfController::~DocumentPdfController()
{
    if (m_renderer) {
        m_renderer->cancel();
    }
}

void DocumentPdfController::open(const QString &path)
{
    if (m_renderer) {
        // What the last document still renders is of no use.
        m_renderer->cancel();
    }
    m_renderer = std::make_shared<PdfRenderer>();
    m_currentPage = 0;
    m_pageImage = QImage();
    m_loading = true;
    m_rendering = false;
    load(path, ++m_generation);
    Q_EMIT documentOpened();
    Q_EMIT currentPageChanged(0);
    Q_EMIT pageImageChanged();
}

int DocumentPdfController::pageCount() const
{
    return m_loading || !m_renderer ? 0 : m_renderer->pageCount();
}

void DocumentPdfController::goToPage(int index)
{
    if (index == m_currentPage || index < 0 || index >= pageCount()) {
        return;
    }
    m_currentPage = index;
    m_pageImage = QImage();
    Q_EMIT currentPageChanged(index);
    Q_EMIT pageImageChanged();
    renderShown(++m_generation);
}

QCoro::Task<> DocumentPdfController::load(QString path, int generation)
{
    QPointer<DocumentPdfController> self(this);
    const std::shared_ptr<PdfRenderer> renderer = m_renderer;
    bool opened = true;
    try {
        co_await renderer->open(path);
    } catch (const PageImageError &) {
        opened = false;
    }
    if (!self || renderer != self->m_renderer) {
        co_return;
    }
    m_loading = false;
    Q_EMIT loadingChanged(false);
    if (opened && generation == m_generation) {
        co_await renderShown(generation);
    }
}

QCoro::Task<> DocumentPdfController::renderShown(int generation)
{
    QPointer<DocumentPdfController> self(this);
    const std::shared_ptr<PdfRenderer> renderer = m_renderer;
    m_rendering = true;
    Q_EMIT pageImageChanged();
    QImage image;
    try {
        const QByteArray png = co_await renderer->render(m_currentPage);
        auto decoding = runPageWork<QImage>([png] { return PageImageUtil::decode(png); });
        image = co_await decoding;
    } catch (...) {
        // A page that cannot be rendered shows nothing; its document stays open.
    }
    if (!self || generation != self->m_generation) {
        co_return;
    }
    m_rendering = false;
    m_pageImage = image;
    Q_EMIT pageImageChanged();
}

} // namespace tessivane::document
