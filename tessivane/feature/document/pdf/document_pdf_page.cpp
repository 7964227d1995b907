/*
 * Builds the document page: an action bar with file selection and print, a drop area whose stacked
 * views show the empty hint, an image document or a PDF viewer with its page navigator, and the
 * mode panel on the right. The page follows `DocumentPdfBloc`. A change of file, controller, image
 * flag, page list or preview runs `showDocument`, which picks the view in front. A change of the
 * loading or error message goes to the progress overlay and the tip dialog. The viewer and
 * navigator are made once, from the first state that holds a PDF controller, and are kept for
 * later documents. Drops, taps on the empty area and the action bar's select start openings by
 * sending `selectFile`, and the overlay's cancel sends `cancel`.
 */
#include "feature/document/pdf/document_pdf_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/document/pdf/document_pdf_action_widget.h"
#include "feature/document/pdf/document_pdf_bloc.h"
#include "feature/document/pdf/document_pdf_element_widget.h"
#include "feature/document/pdf/document_pdf_page_widget.h"
#include "feature/document/widget/document_responsive_widget.h"
#include "feature/document/widget/fitted_image.h"
#include "feature/document/widget/page_error_label.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/busy_arc.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/tip_dialog.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessivane::document {

namespace {

/// Free space above and below the document.
constexpr int kDocumentMargin = 30;

/// The first local file among dropped addresses, or none: a drop from the network (or of
/// anything but files) is not taken.
std::optional<QString> droppedFile(const QMimeData *data)
{
    // Without mime data there is nothing to take.
    if (data == nullptr) {
        return std::nullopt;
    }
    // Only the first local file counts: dropping three files opens the first, and the others are
    // ignored.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            return url.toLocalFile();
        }
    }
    return std::nullopt;
}

/// The drop target around the document: always open for local files.
class DropArea final : public QWidget
{
public:
    explicit DropArea(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("documentArea"));
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Accepting only what `droppedFile` would take means the cursor shows no drop for network
        // addresses or non-file data.
        if (droppedFile(event->mimeData())) {
            event->acceptProposedAction();
        }
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // The check is repeated on each move, so the proposed action stays accepted only for data
        // that the drop would take.
        if (droppedFile(event->mimeData())) {
            event->acceptProposedAction();
        }
    }
    void dropEvent(QDropEvent *event) override
    {
        if (const std::optional<QString> file = droppedFile(event->mimeData())) {
            event->acceptProposedAction();
            // The path goes unclassified to the state machine, which sorts it by extension like a
            // file chosen in the dialog.
            DocumentPdfEvent::selectFile(SelectDocumentType::Drag, *file).send(this);
        }
    }
};

/// The click area shown while no document is open: the picture and the hint inside a dashed
/// frame.
class EmptyArea final : public QWidget
{
public:
    explicit EmptyArea(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("emptyArea"));
        auto *column = new QVBoxLayout(this);
        column->setSpacing(16);
        column->addStretch();
        auto *picture = new SvgIcon(QStringLiteral("document_add.svg"), QSize(140, 88), this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        auto *hint = new QLabel(S::current().pdf_text_tip(), this);
        hint->setTextFormat(Qt::PlainText);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        TextStyleBuilder::instance().build(13, {.color = WidgetColors::grey()}).applyTo(hint);
        column->addWidget(hint);
        column->addStretch();
        // A tap anywhere in the frame opens the file dialog; `Select` carries no file.
        tessivane::onTap(this, [this] {
            DocumentPdfEvent::selectFile(SelectDocumentType::Select).send(this);
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen dashed(QColor(0xFFC9D2DFu), 1.5, Qt::DashLine);
        painter.setPen(dashed);
        painter.setBrush(Qt::white);
        // The 1 px inset keeps the 1.5 px dashed pen from being clipped at the widget's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

/// A picture of `image` pixels fitted whole into `area`, keeping its aspect ratio, centred.
QRectF centredFit(QSize image, QSize area)
{
    // Example: an 800 × 600 picture in a 400 × 400 area is scaled to 400 × 300 and placed at (0,
    // 50), so 50 px are left above and below it.
    const QSizeF fitted = QSizeF(image).scaled(QSizeF(area), Qt::KeepAspectRatio);
    return {QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted};
}

} // namespace

/// An image document's picture, fitted into the area and centred.
class DocumentImageView final : public QWidget
{
public:
    explicit DocumentImageView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("imageView"));
    }

    /// Shows `picture`, decoded already by the state machine.
    void setImage(const QImage &picture)
    {
        m_image.setImage(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Before a picture is set, nothing is painted and the page background shows.
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target = centredFit(m_image.image().size(), size());
        // The white fill goes exactly under the fitted picture, so transparent pixels show as
        // white paper rather than as the page background.
        painter.fillRect(target, Qt::white);
        m_image.draw(painter, target);
    }

private:
    FittedImage m_image;
};

/// The page viewer: the controller's page, whole, fitted into the area and centred; a turning
/// mark while the document or the page is being rendered; why a page could not be rendered,
/// where a click asks for it again.
class DocumentPdfView final : public QWidget
{
public:
    DocumentPdfView(std::shared_ptr<DocumentPdfController> controller, QWidget *parent)
        : QWidget(parent)
        , m_controller(std::move(controller))
        , m_busy(new BusyArc(32, WidgetColors::primary(), QColor(0xFFE5E9F0u), 3, this))
        , m_error(makePageErrorLabel(this))
    {
        setObjectName(QStringLiteral("pdfView"));
        // A tap anywhere on the viewer asks for the page again. `retry` ignores it unless the
        // shown page failed and nothing is loading or rendering.
        tessivane::onTap(this, [this] { m_controller->retry(); });
        // Both signals run the same `refresh`, which reads all of the controller's state again
        // rather than just what changed.
        connect(m_controller.get(), &DocumentPdfController::pageImageChanged, this, [this] { refresh(); });
        connect(m_controller.get(), &DocumentPdfController::loadingChanged, this, [this] { refresh(); });
        // A controller that has already loaded or rendered is shown at once, without waiting for
        // its next signal.
        refresh();
    }

    DocumentPdfController *controller() const { return m_controller.get(); }
    /// Whether the turning mark shows (the document or its page is being rendered).
    bool isBusy() const { return !m_busy->isHidden(); }
    /// The text shown where the page could not be rendered; empty when none is.
    QString errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        placeBusy();
        // The error text spans the full height and keeps clear of the sides by the document
        // margin.
        m_error->setGeometry(rect().adjusted(kDocumentMargin, 0, -kDocumentMargin, 0));
    }
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_image.draw(painter, centredFit(m_image.image().size(), size()));
    }

private:
    void refresh()
    {
        m_image.setImage(m_controller->pageImage());
        // The turning mark shows while the document is read as well as while the shown page is
        // rendered.
        m_busy->setVisible(m_controller->isLoading()
                           || m_controller->isRendering());
        m_error->setText(m_controller->pageError());
        // The error label shows only while the controller holds an error text; a new render clears
        // that text and so hides the label.
        m_error->setVisible(!m_controller->pageError().isEmpty());
        placeBusy();
        update();
    }
    // The mark is centred: in a 400 px wide view, a 32 px arc starts at x = 184.
    void placeBusy() { m_busy->move((width() - m_busy->width()) / 2, (height() - m_busy->height()) / 2); }

    std::shared_ptr<DocumentPdfController> m_controller;
    BusyArc *m_busy;
    QLabel *m_error;
    FittedImage m_image;
};

DocumentPdfPage::DocumentPdfPage(QWidget *parent)
    : QWidget(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("documentPdfPage"));
    // Opening, converting and rendering can be cancelled from the overlay.
    m_progress->setCancel([this] { DocumentPdfEvent::cancel().send(this); });
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The action bar's first callback opens the file dialog; the second prints the pages held.
    column->addWidget(new DocumentPdfActionWidget([this] {
        DocumentPdfEvent::selectFile(SelectDocumentType::Select).send(this);
    }, [this] { print(); }, content));

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_area = new DropArea(content);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(kDocumentMargin, kDocumentMargin, kDocumentMargin, kDocumentMargin);
    // The stacked views are added in this order: empty hint, image view, PDF holder.
    // `showDocument` brings one of them to the front.
    m_views = new QStackedLayout;
    areaLayout->addLayout(m_views);
    m_empty = new EmptyArea(m_area);
    m_views->addWidget(m_empty);
    m_image = new DocumentImageView(m_area);
    m_views->addWidget(m_image);
    m_pdfHolder = new QWidget(m_area);
    m_pdfHolder->setObjectName(QStringLiteral("pdfHolder"));
    auto *pdfColumn = new QVBoxLayout(m_pdfHolder);
    pdfColumn->setContentsMargins(0, 0, 0, 0);
    pdfColumn->setSpacing(8);
    m_views->addWidget(m_pdfHolder);
    body->addWidget(m_area, 1);
    // The mode panel keeps its fixed width at the right, and the drop area's stretch of 1 gives it
    // the rest.
    m_modePanel = new DocumentPdfElementWidget(content);
    body->addWidget(m_modePanel);
    column->addLayout(body, 1);

    m_frame = new DocumentResponsiveWidget(content, this);
    outer->addWidget(m_frame);

    DocumentPdfBloc &bloc = read<DocumentPdfBloc>(this);
    bloc.listen(this, [this](const DocumentPdfState &previous, const DocumentPdfState &current) {
        onState(previous, current);
    });
    // Shows the document the state machine already holds when the page is made; `listen` covers
    // only later states.
    showDocument(bloc.state());
}

DocumentPdfPage::~DocumentPdfPage() = default;

// Names the view in front: "image", "pdf" or "empty".
QString DocumentPdfPage::shownView() const
{
    QWidget *shown = m_views->currentWidget();
    if (shown == m_image) {
        return QStringLiteral("image");
    }
    return shown == m_pdfHolder ? QStringLiteral("pdf") : QStringLiteral("empty");
}

DocumentPdfView *DocumentPdfPage::pdfView() const
{
    return m_pdfView;
}

DocumentPdfPageWidget *DocumentPdfPage::pageNavigator() const
{
    return m_pageWidget;
}

void DocumentPdfPage::onState(const DocumentPdfState &previous, const DocumentPdfState &current)
{
    // The preview is compared by `cacheKey`, which changes whenever the image is replaced, so its
    // pixels are never compared.
    if (previous.file != current.file || previous.pdfController != current.pdfController
        || previous.isImage != current.isImage
        || !isSameList(previous.imageDataList, current.imageDataList)
        || previous.imagePreview.cacheKey() != current.imagePreview.cacheKey()) {
        showDocument(current);
    }
    // The progress overlay and tip dialog are updated only when one of their two messages changes.
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
}

void DocumentPdfPage::showDocument(const DocumentPdfState &state)
{
    // The viewer and navigator have to exist before the PDF branch below shows or hides the
    // navigator.
    ensurePdfView(state);
    if (!state.file) {
        m_views->setCurrentWidget(m_empty);
    } else if (state.isImage) {
        m_image->setImage(state.imagePreview);
        m_views->setCurrentWidget(m_image);
    } else {
        // The navigator is hidden only when exactly one page is held. With 0 pages, while the
        // document is still being read, it stays shown.
        m_pageWidget->setVisible(state.imageDataList.size() != 1);
        m_views->setCurrentWidget(m_pdfHolder);
    }
}

void DocumentPdfPage::ensurePdfView(const DocumentPdfState &state)
{
    // Only the first controller makes a view; the controller is kept for every later document, so
    // the view made here keeps showing it.
    if (!state.pdfController || m_pdfView) {
        return;
    }
    // The viewer and navigator share one controller and stack in the holder's column 8 px apart,
    // the viewer above.
    m_pdfView = new DocumentPdfView(state.pdfController, m_pdfHolder);
    m_pdfHolder->layout()->addWidget(m_pdfView);
    m_pageWidget = new DocumentPdfPageWidget(state.pdfController, m_pdfHolder);
    m_pdfHolder->layout()->addWidget(m_pageWidget);
}

void DocumentPdfPage::print()
{
    const DocumentPdfState &state = read<DocumentPdfBloc>(this).state();
    // Printing needs pages held by the state: with none, only the warning is shown.
    if (state.imageDataList.isEmpty()) {
        ToastHolder::warn(S::current().pdf_choose_doc(), this);
        return;
    }
    // The pages empty in the list are read from `pageFolder`, and the editor opens only while this
    // page still exists to send from.
    DocumentPdfEvent::jumpToEditorPage(this, state.imageDataList, state.pageFolder).send(this);
}

} // namespace tessivane::document
