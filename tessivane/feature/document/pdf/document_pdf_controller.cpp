#include "feature/document/pdf/document_pdf_controller.h"

#include <QPdfDocument>

namespace tessivane::document {

DocumentPdfController::DocumentPdfController(const QString &path, QObject *parent)
    : QObject(parent)
    , m_document(new QPdfDocument(this))
{
    connect(m_document, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
        Q_EMIT loadingChanged(status == QPdfDocument::Status::Loading);
    });
    open(path);
}

DocumentPdfController::~DocumentPdfController() = default;

void DocumentPdfController::open(const QString &path)
{
    m_document->load(path);
    Q_EMIT documentOpened();
}

bool DocumentPdfController::isLoading() const
{
    return m_document->status() == QPdfDocument::Status::Loading;
}

int DocumentPdfController::pageCount() const
{
    return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

} // namespace tessivane::document
