#pragma once

#include "tessivane_export.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace tessivane {
class ProgressDialog;
class TipDialog;
} // namespace tessivane

namespace tessivane::document {

class DocumentImageView;
class DocumentPdfView;
class DocumentPdfElementWidget;
class DocumentPdfPageWidget;
class DocumentResponsiveWidget;
struct DocumentPdfState;

/// The document printing page ("/pdf"): the top bar, the document area (a drop target that
/// offers a click to open while no document is open, then shows the image, or the PDF's page in
/// a viewer fitted to the area with a page navigator under it) and the mode panel. The state
/// machine's loading text shows in a progress overlay, its error text in a tip dialog.
class TESSIVANE_EXPORT DocumentPdfPage final : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentPdfPage(QWidget *parent);
    ~DocumentPdfPage() override;

    /// What the document area shows: "empty", "image" or "pdf".
    QString shownView() const;
    /// The page viewer (none before the first PDF).
    DocumentPdfView *pdfView() const;
    DocumentPdfPageWidget *pageNavigator() const;
    DocumentPdfElementWidget *modePanel() const { return m_modePanel; }
    DocumentResponsiveWidget *frame() const { return m_frame; }
    QWidget *documentArea() const { return m_area; }

private:
    void onState(const DocumentPdfState &previous, const DocumentPdfState &current);
    void showDocument(const DocumentPdfState &state);
    void ensurePdfView(const DocumentPdfState &state);
    void print();

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    DocumentResponsiveWidget *m_frame = nullptr;
    QWidget *m_area = nullptr;
    QStackedLayout *m_views = nullptr;
    QWidget *m_empty = nullptr;
    DocumentImageView *m_image = nullptr;
    QWidget *m_pdfHolder = nullptr;
    QPointer<DocumentPdfView> m_pdfView;
    QPointer<DocumentPdfPageWidget> m_pageWidget;
    DocumentPdfElementWidget *m_modePanel = nullptr;
};

} // namespace tessivane::document
