#include "feature/document/pdf/document_pdf_controller.h"

#include "feature/document/page_image_util.h"
#include "feature/document/page_work.h"
#include "feature/document/pdf_renderer.h"
#include "generated/l10n.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tessivane::document {

DocumentPdfController::DocumentPdfController(std::shared_ptr<PdfRenderer> renderer, QObject *parent)
    : QObject(parent)
{
    show(std::move(renderer));
}

// The viewer fits the page into its area, which is never larger than the screen, so a page
// rendered larger would only cost memory (a page is rendered at its printing resolution only for
// printing and cutting).
QSize DocumentPdfController::shownSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {};
    }
    return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
}

// The renderer is its owner's to end: the viewer only stops listening to it.
DocumentPdfController::~DocumentPdfController() = default;

void DocumentPdfController::show(std::shared_ptr<PdfRenderer> renderer)
{
    m_renderer = std::move(renderer);
    m_currentPage = 0;
    m_pageImage = QImage();
    m_pageError.clear();
    m_loading = true;
    m_rendering = false;
    // What the last document still renders is no longer waited for.
    m_asking = false;
    load(++m_generation);
    Q_EMIT documentOpened();
    Q_EMIT currentPageChanged(0);
    Q_EMIT pageImageChanged();
}

void DocumentPdfController::retry()
{
    if (m_loading || m_rendering || m_pageError.isEmpty()) {
        return;
    }
    ++m_generation;
    renderShown();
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
    m_pageError.clear();
    Q_EMIT currentPageChanged(index);
    ++m_generation;
    renderShown();
}

QCoro::Task<> DocumentPdfController::load(int generation)
{
    QPointer<DocumentPdfController> self(this);
    const std::shared_ptr<PdfRenderer> renderer = m_renderer;
    bool opened = true;
    try {
        co_await renderer->opened();
    } catch (const PageImageError &) {
        // The state machine tells why the document cannot be read.
        opened = false;
    }
    if (!self || renderer != self->m_renderer || generation != self->m_generation) {
        co_return;
    }
    m_loading = false;
    Q_EMIT loadingChanged(false);
    if (opened) {
        co_await renderShown();
    }
}

QCoro::Task<> DocumentPdfController::renderShown()
{
    m_rendering = true;
    m_pageError.clear();
    Q_EMIT pageImageChanged();
    if (m_asking) {
        // One page at a time: the page shown now is asked for when the one under way is done,
        // and the pages paged past meanwhile are never asked for.
        co_return;
    }
    QPointer<DocumentPdfController> self(this);
    const std::shared_ptr<PdfRenderer> renderer = m_renderer;
    m_asking = true;
    for (;;) {
        const int generation = m_generation;
        QImage image;
        QString error;
        try {
            image = co_await renderer->renderImage(m_currentPage, shownSize());
        } catch (const PageImageError &failure) {
            // The document stays open; the page says why it is missing and can be asked for
            // again.
            error = shownPageErrorText(failure);
        } catch (...) {
            error = S::current().pdf_page_render_fail();
        }
        if (!self || renderer != self->m_renderer) {
            // Another document is shown, and asks for its own pages.
            co_return;
        }
        if (generation == m_generation) {
            m_asking = false;
            m_rendering = false;
            m_pageImage = image;
            m_pageError = error;
            Q_EMIT pageImageChanged();
            co_return;
        }
    }
}

} // namespace tessivane::document
