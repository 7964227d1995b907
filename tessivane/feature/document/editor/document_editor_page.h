#pragma once

#include "model/enums/print_enums.h"
#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace tessivane {
class ProgressDialog;
class TipDialog;
} // namespace tessivane

namespace tessivane::document {

class DocumentCropPageWidget;
class DocumentEditorPrintWidget;
class DocumentPreviewView;
class DocumentResponsiveWidget;
class PageFolder;
class PdfRenderer;
struct DocumentEditorState;

/// The print settings screen ("/pdfEditor"): the document top bar, the preview of the current
/// page on the paper (turned by the print direction) with the page navigator under it, and the
/// print settings panel. It hands its pages to `DocumentEditorBloc` when it starts; an empty
/// page list shows the hint to choose a document instead. The top bar's open-document button
/// closes the route with the chosen file as its result.
class TESSIVANE_EXPORT DocumentEditorPage final : public QWidget
{
    Q_OBJECT

public:
    /// `renderer` renders the pages that are empty in `pages` (a PDF's pages not yet needed),
    /// unless `folder` holds them.
    DocumentEditorPage(const QList<QByteArray> &pages,
                       QWidget *parent,
                       const QString &documentName = {},
                       std::shared_ptr<PdfRenderer> renderer = {},
                       std::shared_ptr<PageFolder> folder = {});
    ~DocumentEditorPage() override;

    DocumentEditorPrintWidget *printPanel() const { return m_panel; }
    DocumentPreviewView *preview() const { return m_preview; }
    /// The page navigator; none until there are two pages or more.
    DocumentCropPageWidget *pageNavigator() const;
    DocumentResponsiveWidget *frame() const { return m_frame; }
    /// The hint shown instead of the preview when there are no pages.
    QLabel *emptyNotice() const { return m_empty; }

private:
    void onState(const DocumentEditorState &previous, const DocumentEditorState &current);
    void showNavigator(const DocumentEditorState &state);
    void openDocument();

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    DocumentResponsiveWidget *m_frame = nullptr;
    QVBoxLayout *m_previewColumn = nullptr;
    DocumentPreviewView *m_preview = nullptr;
    QPointer<DocumentCropPageWidget> m_navigator;
    QLabel *m_empty = nullptr;
    DocumentEditorPrintWidget *m_panel = nullptr;
};

/// The preview: the paper's picture stretched into the largest box of the paper's proportions
/// that fits, turned clockwise about its centre by the print direction, on the page background;
/// or, where the page shown could not be made, why, in its place.
class TESSIVANE_EXPORT DocumentPreviewView final : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentPreviewView(QWidget *parent = nullptr);

    void setPreview(const QImage &image, QSizeF paperMm);
    /// Shows `text` instead of the picture (an empty text shows the picture again).
    void setPageError(const QString &text);
    /// The text shown where the page could not be made; empty when the picture shows.
    QString pageError() const;
    void setDirection(PrintDirectionType direction);
    PrintDirectionType direction() const { return m_direction; }
    /// The clockwise turn in degrees.
    int turnDegrees() const;
    const QImage &image() const { return m_image; }
    /// Where the unturned paper box lies (before the turn about its centre).
    QRectF paperBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QSizeF m_paper;
    QLabel *m_error = nullptr;
    PrintDirectionType m_direction = PrintDirectionType::Rotate0;
};

} // namespace tessivane::document
