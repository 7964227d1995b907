#pragma once

#include "common/bloc.h"
#include "feature/document/document_hooks.h"
#include "feature/document/editor/document_editor_event.h"
#include "feature/document/editor/document_editor_state.h"
#include "model/enums/print_enums.h"

#include <exception>
#include <memory>

namespace tessivane {
class PrinterManageBloc;
}

namespace tessivane::document {

class PdfRenderer;

/// The print settings screen's state machine: holds the paper, effect, arrangement and page
/// choice, renders the preview of the current page on the paper (off the user-interface thread),
/// and prints the chosen pages through the operating system (USB) or as a job for the app-wide
/// print dispatcher (Bluetooth).
///
/// Only the page shown and the pages within `keptPagesAround` of it are held decoded; the others
/// are made again (decoded from the pages given, read from the page folder or rendered) when they
/// are shown. A print makes each page when it is printed and lets it go before the next.
///
/// Every redraw has its number; a preview that finishes after a later redraw began is dropped,
/// so the preview shown is always that of the last settings.
///
/// A page that cannot be made (a PDF page too large or too slow to render) fails alone: the
/// paper is that of the first page that can be made, the failing page says why in place of its
/// preview (`pageError`) until it is asked for again, and a print that reaches it stops there,
/// saying which page failed and why.
class TESSIVANE_EXPORT DocumentEditorBloc final
    : public Bloc<DocumentEditorBloc, DocumentEditorEvent, DocumentEditorState>
{
public:
    explicit DocumentEditorBloc(std::shared_ptr<PrinterManageBloc> dispatcher, DocumentHooks hooks = {});

    /// The notices and the document open dialog this state machine and its screen use.
    const DocumentHooks &hooks() const { return m_hooks; }

    /// Dots per inch of the pages handed to the operating system's print service.
    static constexpr int kUsbDpi = 203;
    /// How many pages on each side of the page shown stay decoded.
    static constexpr int keptPagesAround = 2;
    /// How many pages, from the page shown on, are tried for the paper a document enters with.
    static constexpr int pagesTriedForPaper = 3;

    /// The page in document mode: grey, then black and white at `threshold` rounded down (grey
    /// at or above it is white).
    static QImage imageQualityChange(const ImageModel &page, double threshold);
    /// The paper a page enters with, in millimetres: a page that carries its resolution is its
    /// own size; an unmarked picture its pixels at 3.78 per millimetre. Both whole millimetres.
    static QSizeF entryPaper(const ImageModel &page);
    /// The preview of `page` on a paper of `paperMm`, as PNG; none when a side is under a pixel
    /// or the paper needs more pixels than are drawn.
    static std::optional<QByteArray> renderPreview(const ImageModel &page,
                                                   PrintEffectType effect,
                                                   double threshold,
                                                   PrintArrangeType arrangement,
                                                   QSizeF paperMm);

    /// The indexes (from 0) of the pages chosen by `pageType` among `count` pages, in print
    /// order; a range is read as whole numbers between "," or "，", numbers naming no page skipped.
    static QList<int> pageChoice(int count, PageType pageType, int pageIndex, const QString &range);
    /// The pages with the print effect of `state` applied.
    static QList<QImage> getPrintEffectList(const DocumentEditorState &state, const QList<ImageModel> &pages);
    /// One page with the print effect of `state` applied.
    static QImage printEffect(const DocumentEditorState &state, const ImageModel &page);

    /// The pages for the print service, as the preview shows them: each laid by the arrangement
    /// on the paper at 203 dpi, then turned with the paper by `direction` (a quarter turn stands
    /// the paper on its side, as `usbPaperMm` does), as PNG. Raises when a side is under one dot
    /// or the paper needs more dots than are drawn.
    static QList<QByteArray> usbPages(const QList<QImage> &pages,
                                      QSizeF paperMm,
                                      PrintDirectionType direction,
                                      PrintArrangeType arrangement);
    /// One page of `usbPages`, as an image.
    static QImage usbPage(const QImage &page,
                          QSizeF paperMm,
                          PrintDirectionType direction,
                          PrintArrangeType arrangement);
    /// The page size the print service gets for the turned pages: the paper, its sides swapped
    /// for a quarter turn.
    static QSizeF usbPaperMm(QSizeF paperMm, PrintDirectionType direction);
    /// The pages for a Bluetooth printer of `dpi`: each turned by `direction`, then laid by the
    /// arrangement on the paper (its sides swapped for a quarter turn). Raises when a side is under
    /// one dot.
    static QList<QImage> blePages(const QList<QImage> &pages,
                                  QSizeF paperMm,
                                  int dpi,
                                  PrintDirectionType direction,
                                  PrintArrangeType arrangement);
    /// The paper of `blePages` in dots. Raises when a side is under one dot.
    static QSize blePaper(QSizeF paperMm, int dpi, PrintDirectionType direction);
    /// One page of `blePages` on a paper of `canvas` dots.
    static QImage blePage(const QImage &page, QSize canvas, PrintDirectionType direction, PrintArrangeType arrangement);

    QCoro::Task<> on(const editor_event::SaveImageListEvent &event);
    QCoro::Task<> on(const editor_event::PageIndexChangeEvent &event);
    QCoro::Task<> on(const editor_event::PaperSizeTypeChangeEvent &event);
    QCoro::Task<> on(const editor_event::SetPaperWidthEvent &event);
    QCoro::Task<> on(const editor_event::SetPaperHeightEvent &event);
    QCoro::Task<> on(const editor_event::PrintEffectTypeChangeEvent &event);
    QCoro::Task<> on(const editor_event::ImageQualityChangeEvent &event);
    QCoro::Task<> on(const editor_event::ImageBuildChangeEvent &event);
    QCoro::Task<> on(const editor_event::PrintArrangeTypeChangeEvent &event);
    QCoro::Task<> on(const editor_event::PrintPageTypeEvent &event);
    QCoro::Task<> on(const editor_event::PrintPageRangeStrChangeEvent &event);
    QCoro::Task<> on(const editor_event::PrintEvent &event);
    QCoro::Task<> on(const editor_event::ShowImageChangeEvent &event);
    QCoro::Task<> on(const editor_event::CancelEvent &event);
    QCoro::Task<> on(const editor_event::RetryPageEvent &event);

private:
    /// Emits `next` and redraws the preview.
    void emitAndRedraw(DocumentEditorState next);
    /// Closes the overlay and shows the text of `error` (by default the error being handled).
    void failed(std::exception_ptr error = std::current_exception());
    /// Shows `text` in the tip dialog, anew even when the same text shows.
    void showError(const QString &text);
    /// Page `index` decoded: the one held, else made again and held while it is near the page
    /// shown. Raises when it cannot be made.
    QCoro::Task<ImageModel> shownPage(int index);
    /// `state` holding only the pages near its page shown.
    static DocumentEditorState keepingPagesNear(DocumentEditorState state);
    /// Where page `index` is made from when it is not held.
    struct PageSource
    {
        /// The page as given, encoded; empty when it is kept on disk or rendered.
        QByteArray given;
        std::shared_ptr<PdfRenderer> renderer;
        std::shared_ptr<PageFolder> folder;
    };
    PageSource sourceOf(int index) const;
    /// Page `index` decoded from `source`: its given bytes, else read from the folder when kept
    /// there, else rendered. Raises `PageFailure` when the page cannot be made.
    static QCoro::Task<ImageModel> makePage(int index, PageSource source);
    /// Print the pages (`chosen`: their indexes); nothing is handed over once a cancel after
    /// `cancels` came. Through the print service the pages are made one at a time as its PDF
    /// is written, each let go before the next.
    QCoro::Task<> printUsb(DocumentEditorState settings, QList<int> chosen, int cancels);
    /// Page `index` for the print service, with the print effect, laid on the paper and turned;
    /// made (and not kept) when the screen does not hold it.
    QCoro::Task<QImage> printPage(int index,
                                  DocumentEditorState settings,
                                  PrintDirectionType direction,
                                  PageSource source);
    /// Hands the pages (`chosen`: their indexes) to the print dispatcher as a job whose pages are
    /// made one at a time as the printer reaches them; the overlay follows the job until it ends,
    /// and a cancel after `cancels` stops it asking for pages.
    QCoro::Task<> printBle(DocumentEditorState settings, QList<int> chosen, QPointer<QWidget> context, int cancels);
    /// The page of a Bluetooth job: page `index` (the `number`-th of `total`) with the print
    /// effect, turned and laid on a paper of `canvas` dots. Raises once the job was cancelled.
    static QCoro::Task<QImage> blePrintPage(std::weak_ptr<DocumentEditorBloc> weak,
                                            int cancels,
                                            int index,
                                            int number,
                                            int total,
                                            DocumentEditorState settings,
                                            QSize canvas,
                                            PrintDirectionType direction,
                                            PageSource source,
                                            std::shared_ptr<std::exception_ptr> failure);
    /// Whether a print started after `cancels` cancels is to stop: cancelled since, or closed.
    bool printStopped(int cancels) const { return cancels != m_cancels || m_closed; }

    std::shared_ptr<PrinterManageBloc> m_dispatcher;
    DocumentHooks m_hooks;
    int m_previewGeneration = 0;
    /// The document's name: the title of its system print jobs.
    QString m_documentName;
    /// Renders the pages of a PDF not rendered yet.
    std::shared_ptr<PdfRenderer> m_renderer;
    /// Holds the pages kept on disk (a long document's trim).
    std::shared_ptr<PageFolder> m_folder;
    /// The pages as given, encoded (empty where they are kept on disk or rendered).
    QList<QByteArray> m_pages;
    /// Counts the cancels: a print prepared before the last one is not handed over.
    int m_cancels = 0;
};

} // namespace tessivane::document
