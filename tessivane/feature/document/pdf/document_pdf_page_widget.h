#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tessivane::document {

class DocumentCropPageWidget;
class DocumentPdfController;

/// The page navigator under the page viewer: it shows the controller's page ("1 / 3"; the count
/// is 0 until the document has loaded) and moves the viewer to the first, previous, next or last
/// page.
class TESSIVANE_EXPORT DocumentPdfPageWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentPdfPageWidget(std::shared_ptr<DocumentPdfController> pdfController,
                                   QWidget *parent = nullptr);

    DocumentCropPageWidget *pages() const { return m_pages; }

private:
    void refresh();

    std::shared_ptr<DocumentPdfController> m_controller;
    DocumentCropPageWidget *m_pages;
};

} // namespace tessivane::document
