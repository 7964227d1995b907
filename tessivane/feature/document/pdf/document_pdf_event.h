#pragma once

#include "common/base_bloc_event.h"
#include "feature/document/pdf/document_pdf_state.h"

#include <QPointer>
#include <QWidget>

#include <variant>

namespace tessivane::document {

class DocumentPdfBloc;

/// The events of `DocumentPdfBloc`, made by the factories of `DocumentPdfEvent`. The steps of
/// one opening (classify, convert, download, render or read) carry the number of that opening:
/// what an opening that a later one replaced still returns is dropped. A step sent with number
/// 0 starts an opening of its own.
namespace pdf_event {

struct SelectFileEvent
{
    SelectDocumentType type = SelectDocumentType::Select;
    /// The dropped file (for `Drag`).
    QString file;
};
struct DocumentTypeEvent
{
    QString file;
    int generation = 0;
};
struct UploadFileEvent
{
    QString file;
    int generation = 0;
};
struct DownloadFileEvent
{
    QString url;
    int generation = 0;
};
struct OpenPdfFileEvent
{
    QString file;
    int generation = 0;
};
struct InitPdfControllerEvent
{
    QString file;
    /// The renderer opening `file`, which the viewer shares; none: one is opened for it.
    std::shared_ptr<PdfRenderer> renderer;
};
struct OpenImageEvent
{
    QString file;
    int generation = 0;
};
struct SelectIndexChangeEvent
{
    int index = 1;
};
struct AutoCropEvent
{};
/// The "Cancel" of the progress overlay: what is being opened, converted or rendered is dropped
/// and the document open stays.
struct CancelEvent
{};
/// Opens the page editor with `pages`, if `context` (the sending screen) is still there.
struct JumpToEditorPageEvent
{
    QPointer<QWidget> context;
    QList<QByteArray> pages;
    /// Holds the pages that are empty in `pages` and kept on disk (a trim's result).
    std::shared_ptr<PageFolder> folder;
};

} // namespace pdf_event

struct DocumentPdfEvent
    : std::variant<pdf_event::SelectFileEvent,
                   pdf_event::DocumentTypeEvent,
                   pdf_event::UploadFileEvent,
                   pdf_event::DownloadFileEvent,
                   pdf_event::OpenPdfFileEvent,
                   pdf_event::InitPdfControllerEvent,
                   pdf_event::OpenImageEvent,
                   pdf_event::SelectIndexChangeEvent,
                   pdf_event::AutoCropEvent,
                   pdf_event::JumpToEditorPageEvent,
                   pdf_event::CancelEvent>
    , BaseBlocEvent<DocumentPdfBloc, DocumentPdfEvent>
{
    using variant::variant;

    static DocumentPdfEvent selectFile(SelectDocumentType type, QString file = {})
    {
        return pdf_event::SelectFileEvent{type, std::move(file)};
    }
    static DocumentPdfEvent documentType(QString file)
    {
        return pdf_event::DocumentTypeEvent{std::move(file)};
    }
    static DocumentPdfEvent uploadFile(QString file)
    {
        return pdf_event::UploadFileEvent{std::move(file)};
    }
    static DocumentPdfEvent downloadFile(QString url)
    {
        return pdf_event::DownloadFileEvent{std::move(url)};
    }
    static DocumentPdfEvent openPdfFile(QString file)
    {
        return pdf_event::OpenPdfFileEvent{std::move(file)};
    }
    static DocumentPdfEvent initPdfController(QString file)
    {
        return pdf_event::InitPdfControllerEvent{std::move(file)};
    }
    static DocumentPdfEvent openImageFile(QString file)
    {
        return pdf_event::OpenImageEvent{std::move(file)};
    }
    static DocumentPdfEvent selectIndex(int index) { return pdf_event::SelectIndexChangeEvent{index}; }
    static DocumentPdfEvent autoCrop() { return pdf_event::AutoCropEvent{}; }
    static DocumentPdfEvent cancel() { return pdf_event::CancelEvent{}; }
    static DocumentPdfEvent jumpToEditorPage(QWidget *context,
                                             QList<QByteArray> pages,
                                             std::shared_ptr<PageFolder> folder = {})
    {
        return pdf_event::JumpToEditorPageEvent{context, std::move(pages), std::move(folder)};
    }
};

} // namespace tessivane::document
