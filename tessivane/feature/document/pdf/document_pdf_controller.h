#pragma once

#include "tessivane_export.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tessivane::document {

class PdfRenderer;

/// The page viewer's controller: the document the viewer of the document page shows, one page
/// at a time. Made with the first PDF that is opened and kept for every later one; showing
/// another document replaces the one shown, and the viewer goes back to its first page.
///
/// The document is read and each page rendered by the document's renderer (`PdfRenderer`),
/// which the state machine opens and owns and the viewer only asks for pages: only the page
/// shown is rendered, when it is shown, at the size of the screen at most, and the window never
/// waits on it. A document that cannot
/// be read within the renderer's bounds shows nothing; a page that cannot be rendered says so,
/// and is rendered again on `retry`.
class TESSIVANE_EXPORT DocumentPdfController final : public QObject
{
    Q_OBJECT

public:
    explicit DocumentPdfController(std::shared_ptr<PdfRenderer> renderer, QObject *parent = nullptr);
    ~DocumentPdfController() override;

    /// Shows the document `renderer` opens (or opened) from its first page.
    void show(std::shared_ptr<PdfRenderer> renderer);
    /// Renders the page shown again after it failed.
    void retry();

    /// The box a page is rendered to fit for the viewer: the screen's, in device pixels (none
    /// without a screen). Asked for at this size, a page the viewer asks for too is rendered
    /// once for both.
    static QSize shownSize();

    /// Whether the document is still being read.
    bool isLoading() const { return m_loading; }
    /// The number of pages; 0 while none is loaded.
    int pageCount() const;
    /// The page shown, from 0.
    int currentPage() const { return m_currentPage; }
    /// Shows page `index` (from 0) when the document has it.
    void goToPage(int index);
    /// The picture of the page shown; null while it is rendered, or when it cannot be.
    QImage pageImage() const { return m_pageImage; }
    /// Whether the page shown is being rendered.
    bool isRendering() const { return m_rendering; }
    /// Why the page shown could not be rendered (the user's text); empty while it is rendered,
    /// or once it was.
    QString pageError() const { return m_pageError; }

Q_SIGNALS:
    /// The document finished loading, or failed to.
    void loadingChanged(bool loading);
    /// Another document is shown; the viewer starts at its first page.
    void documentOpened();
    /// Another page is shown.
    void currentPageChanged(int index);
    /// The picture of the page shown changed (rendered, or cleared for another page).
    void pageImageChanged();

private:
    QCoro::Task<> load(int generation);
    /// Renders the page shown, once the page under way (if any) is done.
    QCoro::Task<> renderShown();

    std::shared_ptr<PdfRenderer> m_renderer;
    bool m_loading = false;
    bool m_rendering = false;
    int m_currentPage = 0;
    QImage m_pageImage;
    QString m_pageError;
    /// Counts openings and page changes: what an older one returns is dropped.
    int m_generation = 0;
    /// Whether a page is being asked of the renderer.
    bool m_asking = false;
};

} // namespace tessivane::document
