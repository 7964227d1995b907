#pragma once

#include "common/bloc.h"
#include "feature/document/document_hooks.h"
#include "feature/document/pdf/document_pdf_event.h"
#include "feature/document/pdf/document_pdf_state.h"

#include <zuno_editor/public/picture_reader.h>

#include <exception>
#include <memory>

namespace tessivane {
class ResourceRepository;
}

namespace tessivane::document {

/// The document page's state machine: takes a document from the open dialog or a drop,
/// classifies it by its extension, has office files converted to PDF by the web service and
/// downloads the result, opens a PDF in a renderer process (`PdfRenderer`) and renders its pages
/// to PNGs kept on disk when trimming or cutting needs them, or takes an image file as the only page, trims
/// the white margins of the pages, and opens the page editor with the pages of the chosen mode.
///
/// Every opening has its number; what an opening returns after a later opening began is
/// dropped, so the document shown is always the one opened last.
class TESSIVANE_EXPORT DocumentPdfBloc final
    : public Bloc<DocumentPdfBloc, DocumentPdfEvent, DocumentPdfState>
{
public:
    explicit DocumentPdfBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                             DocumentHooks hooks = {});

    /// The extension a document is classified by: the text after the last "." of the file
    /// name, without its dots ("" when there is none).
    static QString extensionOf(const QString &file);

    QCoro::Task<> on(const pdf_event::SelectFileEvent &event);
    QCoro::Task<> on(const pdf_event::DocumentTypeEvent &event);
    QCoro::Task<> on(const pdf_event::UploadFileEvent &event);
    QCoro::Task<> on(const pdf_event::DownloadFileEvent &event);
    QCoro::Task<> on(const pdf_event::OpenPdfFileEvent &event);
    QCoro::Task<> on(const pdf_event::InitPdfControllerEvent &event);
    QCoro::Task<> on(const pdf_event::OpenImageEvent &event);
    QCoro::Task<> on(const pdf_event::SelectIndexChangeEvent &event);
    QCoro::Task<> on(const pdf_event::AutoCropEvent &event);
    QCoro::Task<> on(const pdf_event::JumpToEditorPageEvent &event);
    QCoro::Task<> on(const pdf_event::CancelEvent &event);

    /// Renders the pages of the open PDF that are neither held nor on disk to its page folder
    /// (`pageFolder`), one at a time, their count shown in the progress overlay: then every page
    /// is in `imageDataList` or on disk. False when a page fails (its error is shown) or another
    /// document replaced this one meanwhile.
    QCoro::Task<bool> renderToFolder();

private:
    /// The number of the opening a step belongs to; a step sent without one starts an opening.
    int claim(int generation);
    bool isCurrent(int generation) const { return generation == m_generation; }
    /// Reports `error` (by default the error being handled), unless a later opening replaced the
    /// one that failed: closes the overlays and shows the error's text (none for an expired
    /// sign-in).
    void failed(int generation, std::exception_ptr error = std::current_exception());
    /// The viewer goes back to the document that stays open (after an opening failed or was
    /// cancelled).
    void showOpenDocument();

    std::shared_ptr<ResourceRepository> m_resourceRepository;
    DocumentHooks m_hooks;
    int m_generation = 0;
    /// The renderer of the PDF being opened, until it becomes the state's.
    std::shared_ptr<PdfRenderer> m_opening;
    /// Stops the reading of the picture being opened: set by a later opening, a cancel or
    /// leaving the page.
    zuno::editor::PictureStop m_pictureStop;
};

} // namespace tessivane::document
