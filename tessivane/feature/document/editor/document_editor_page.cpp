/*
 * Shows the print preview screen. DocumentPreviewView draws a page image stretched into a
 * paper-shaped box, turned about its centre by the print direction, or shows an error text in its
 * place. DocumentEditorPage builds the screen around it and turns taps into DocumentEditorEvent
 * sends. It follows DocumentEditorBloc's state for the preview, page error, navigator and
 * overlays, and PrinterManageBloc's direction for the turn; the pages go to the bloc only after
 * both listeners are attached.
 */
#include "feature/document/editor/document_editor_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/document/editor/document_editor_bloc.h"
#include "feature/document/editor/document_editor_print_widget.h"
#include "feature/document/pdf/document_pdf_action_widget.h"
#include "feature/document/widget/document_crop_page_widget.h"
#include "feature/document/widget/document_responsive_widget.h"
#include "feature/document/widget/page_error_label.h"
#include "widget/state_messages.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "common/router_extension.h"
#include "widget/progress_dialog.h"
#include "widget/tap_filter.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane::document {

namespace {

// Space left and right of the preview column, which the error label also keeps inside the preview.
constexpr int kPreviewMargin = 24;

} // namespace

DocumentPreviewView::DocumentPreviewView(QWidget *parent)
    : QWidget(parent)
    , m_error(makePageErrorLabel(this))
{
    setObjectName(QStringLiteral("preview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DocumentPreviewView::setPageError(const QString &text)
{
    m_error->setText(text);
    // An empty text hides the label, which lets paintEvent draw the picture again.
    m_error->setVisible(!text.isEmpty());
    update();
}

QString DocumentPreviewView::pageError() const
{
    // isHidden checks only the label's own flag, so the error reads the same while the preview
    // itself is off screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void DocumentPreviewView::resizeEvent(QResizeEvent *)
{
    // The error label spans the full height, and the width less a margin on each side.
    m_error->setGeometry(rect().adjusted(kPreviewMargin, 0, -kPreviewMargin, 0));
}

void DocumentPreviewView::setPreview(const QImage &image, QSizeF paperMm)
{
    m_image = image;
    m_paper = paperMm;
    update();
}

void DocumentPreviewView::setDirection(PrintDirectionType direction)
{
    m_direction = direction;
    update();
}

int DocumentPreviewView::turnDegrees() const
{
    switch (m_direction) {
    case PrintDirectionType::Rotate90:
        return 90;
    case PrintDirectionType::Rotate180:
        return 180;
    case PrintDirectionType::Rotate270:
        return 270;
    case PrintDirectionType::Rotate0:
        break;
    }
    return 0;
}

QRectF DocumentPreviewView::paperBox() const
{
    // With no paper size there is no proportion to fit, so the box is empty.
    if (m_paper.isEmpty()) {
        return {};
    }
    // A quarter turn stands the box on its side: it is fitted as it will show.
    const bool quarter = turnDegrees() % 180 != 0;
    const QSizeF space = quarter ? QSizeF(height(), width()) : QSizeF(size());
    // Example: a 400 by 300 view and a 210 by 297 paper, unturned, give width min(400, 212.1) and
    // height 300. Turned 90, the space is 300 by 400 and the box is 282.8 by 400 at y -50, which
    // after the turn shows as 400 by 282.8 inside the view.
    const double boxWidth = std::min(space.width(), space.height() * m_paper.width() / m_paper.height());
    const QSizeF box(boxWidth, boxWidth * m_paper.height() / m_paper.width());
    return QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void DocumentPreviewView::paintEvent(QPaintEvent *)
{
    // Nothing is drawn before a picture arrives or while the error label shows.
    if (m_image.isNull() || !m_error->isHidden()) {
        return;
    }
    const QRectF box = paperBox();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving to the box centre and drawing in a rect centred on the origin makes the rotation turn
    // the paper about its own centre.
    painter.translate(box.center());
    painter.rotate(turnDegrees());
    const QRectF centred(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    painter.fillRect(centred, Qt::white);
    painter.drawImage(centred, m_image);
    painter.setPen(QPen(WidgetColors::border(), 1));
    painter.drawRect(centred);
}

DocumentEditorPage::DocumentEditorPage(const QList<QByteArray> &pages,
                                       QWidget *parent,
                                       const QString &documentName,
                                       std::shared_ptr<PdfRenderer> renderer,
                                       std::shared_ptr<PageFolder> folder)
    : QWidget(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("documentEditorPage"));
    // Rendering the chosen pages and preparing the print can be cancelled from the overlay.
    m_progress->setCancel([this] { DocumentEditorEvent::cancel().send(this); });
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The top bar's open button runs openDocument, and its print button sends a print event with
    // this page as the context.
    column->addWidget(new DocumentPdfActionWidget([this] { openDocument(); },
                                                  [this] { DocumentEditorEvent::print(this).send(this); },
                                                  content));
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *area = new QWidget(content);
    area->setObjectName(QStringLiteral("previewArea"));
    m_previewColumn = new QVBoxLayout(area);
    m_previewColumn->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, 8);
    m_previewColumn->setSpacing(8);
    m_preview = new DocumentPreviewView(area);
    // Where the page shown could not be made, a click asks for it again.
    tessivane::onTap(m_preview, [this] {
        if (!m_preview->pageError().isEmpty()) {
            DocumentEditorEvent::retryPage().send(this);
        }
    });
    m_previewColumn->addWidget(m_preview, 1);
    m_empty = new QLabel(S::current().pdf_choose_doc(), area);
    m_empty->setObjectName(QStringLiteral("emptyNotice"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::grey()}).applyTo(m_empty);
    // The hint shows at start only when there are no pages; onState may show it later as well.
    m_empty->setVisible(pages.isEmpty());
    m_previewColumn->addWidget(m_empty, 1);
    body->addWidget(area, 1);
    m_panel = new DocumentEditorPrintWidget(content);
    body->addWidget(m_panel);
    column->addLayout(body, 1);
    m_frame = new DocumentResponsiveWidget(content, this);
    outer->addWidget(m_frame);

    DocumentEditorBloc &bloc = read<DocumentEditorBloc>(this);
    // Attached before the pages are sent below, so every state the bloc emits for them reaches
    // onState.
    bloc.listen(this, [this](const DocumentEditorState &previous, const DocumentEditorState &current) {
        onState(previous, current);
    });
    PrinterManageBloc &printers = read<PrinterManageBloc>(this);
    // The preview starts at the printer's current direction and afterwards follows only changes of
    // it.
    m_preview->setDirection(printers.state().direction);
    printers.listen(this, [this](const print::PrinterManageState &previous, const print::PrinterManageState &current) {
        if (previous.direction != current.direction) {
            m_preview->setDirection(current.direction);
        }
    });
    // No pages never reach the state machine: the screen says what to do instead.
    if (!pages.isEmpty()) {
        DocumentEditorEvent::saveImageList(pages, documentName, std::move(renderer), std::move(folder)).send(this);
    }
}

DocumentEditorPage::~DocumentEditorPage() = default;

DocumentCropPageWidget *DocumentEditorPage::pageNavigator() const
{
    return m_navigator;
}

void DocumentEditorPage::onState(const DocumentEditorState &previous, const DocumentEditorState &current)
{
    // The preview is replaced only when the page image or the paper changes, and only when an
    // image is present; the bytes are decoded as PNG.
    if (previous.currentImageData != current.currentImageData || previous.paperSize != current.paperSize) {
        if (current.currentImageData) {
            m_preview->setPreview(QImage::fromData(*current.currentImageData, "PNG"), current.paperSize);
        }
    }
    if (previous.pageError != current.pageError) {
        // A missing page error clears the error text.
        m_preview->setPageError(current.pageError.value_or(QString()));
    }
    if (previous.imageList.size() != current.imageList.size() || previous.pageIndex != current.pageIndex) {
        showNavigator(current);
    }
    // The hint replaces the preview only when an error first appears while there are no pages.
    if (current.imageList.isEmpty() && current.errorMsg && !previous.errorMsg) {
        m_empty->show();
        m_preview->hide();
    }
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        // The overlays are redrawn only when the loading or error message changes.
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
}

void DocumentEditorPage::showNavigator(const DocumentEditorState &state)
{
    const int count = int(state.imageList.size());
    // The navigator is made on the first state with two pages or more, under the preview, starting
    // at that state's page. Afterwards it is only shown or hidden, unless it was deleted and the
    // QPointer reads null.
    if (!m_navigator && count > 1) {
        m_navigator = new DocumentCropPageWidget(state.pageIndex, count, [this](int index) {
            DocumentEditorEvent::pageIndexChange(index).send(this);
        }, m_preview->parentWidget());
        m_navigator->setObjectName(QStringLiteral("pageNavigator"));
        m_previewColumn->addWidget(m_navigator);
    }
    if (m_navigator) {
        m_navigator->setVisible(count > 1);
    }
}

void DocumentEditorPage::openDocument()
{
    QPointer<DocumentEditorPage> self(this);
    // The page may be gone once the picker returns; the QPointer then reads null and nothing is
    // popped. A cancelled or empty choice pops nothing either.
    const std::optional<QString> file = read<DocumentEditorBloc>(this).hooks().pickDocument();
    if (self && file && !file->isEmpty()) {
        RouterHolder::pop(self, *file);
    }
}

} // namespace tessivane::document
