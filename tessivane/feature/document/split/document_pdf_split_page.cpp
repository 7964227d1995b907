/*
 * Builds the label split dialog. `show` hands the pages to the shared split state machine and
 * opens an overlay panel whose body holds the count fields, the all-pages check box, the preview
 * and the page navigator. The widgets only send events; `SplitBody` listens to the state, passes
 * changes to the preview, and, when a new non-empty cut arrives while its dialog is showing, hands
 * the tiles to `onSplit` and closes the dialog. `SplitPreview` derives its box from the first
 * page's proportions, lays the line widget over it and paints the shown page inside it.
 */
#include "feature/document/split/document_pdf_split_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/document/pdf/document_pdf_state.h"
#include "feature/document/split/document_pdf_split_bloc.h"
#include "feature/document/split/document_pdf_split_line_widget.h"
#include "feature/document/widget/document_check_box.h"
#include "feature/document/widget/document_crop_page_widget.h"
#include "feature/document/widget/document_responsive_widget.h"
#include "feature/document/widget/fitted_image.h"
#include "feature/document/widget/page_preview_loader.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace tessivane::document {

namespace {

/// The preview: a box with the first page's proportions, as large as the area allows; in it
/// the shown page, fitted inside (never enlarged) and centred; over it the split lines. The
/// page is decoded off the window's thread; until it comes only the box's lines show, with the
/// turning mark.
class SplitPreview final : public QWidget
{
public:
    // The line widget starts empty at 1 × 1 until `layOut` places it. The loader's callback stores
    // the decoded image and the page's own size, then repaints.
    explicit SplitPreview(QWidget *parent)
        : QWidget(parent)
        , m_lines(new DocumentPdfSplitLineWidget(QSize(), 1, 1, this))
        , m_loader(new PagePreviewLoader(this, [this](const PagePreviewLoader::Shown &shown) {
            m_page.setImage(shown.image);
            m_pageSize = shown.pageSize;
            update();
        }))
    {
        setObjectName(QStringLiteral("splitPreview"));
        setMinimumSize(100, 100);
    }

    /// Takes the box's proportions and the counts of `state`; with `pageChanged`, also decodes
    /// its shown page anew.
    void present(const DocumentPdfSplitState &state, bool pageChanged)
    {
        // Only numbers are taken from the state; the image arrives later through the loader.
        m_width = state.pdfWidth;
        m_height = state.pdfHeight;
        m_rows = state.row;
        m_columns = state.column;
        if (pageChanged) {
            // The page shown before is not shown over the new one's place.
            m_page.setImage(QImage());
            m_pageSize = QSize();
            m_loader->load(state.imageList, state.folder, state.pageIndex);
        }
        layOut();
        update();
    }

    /// The box the lines are drawn over.
    QRect box() const
    {
        // While the first page's size is unknown (0) there is no box, so neither lines nor page
        // are shown.
        if (m_width <= 0 || m_height <= 0) {
            return {};
        }
        // The frame lies just outside the box: the box keeps clear of the edges.
        const QRect area = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
        // The width is the smaller of the area's width and the width its height allows at the
        // page's proportions. For example, an area of 400 × 300 and a page of 600 × 800 give
        // min(400, 225) = 225, a height of 300, and a left offset of (400 − 225) / 2 = 87.
        const double width = std::min(double(area.width()), double(area.height()) * m_width / m_height);
        const double boxHeight = width * m_height / m_width;
        const QSize size{int(width), int(boxHeight)};
        return QRect(area.topLeft()
                         + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                     size);
    }

protected:
    void resizeEvent(QResizeEvent *) override { layOut(); }

    void paintEvent(QPaintEvent *) override
    {
        const QRect area = box();
        // Nothing is painted here until the page's image has come.
        if (area.isEmpty() || m_page.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(area, Qt::white);
        // Fitted by the page's own size: the image decoded for showing may be smaller.
        QSizeF fitted = QSizeF(m_pageSize.isEmpty() ? m_page.image().size() : m_pageSize);
        // The page is only ever shrunk, keeping its proportions. For example, 200 × 100 in a 150 ×
        // 300 box becomes 150 × 75; a smaller page keeps its own size.
        if (fitted.width() > area.width() || fitted.height() > area.height()) {
            fitted = fitted.scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
        }
        const QRectF target(QPointF(area.center()) + QPointF(0.5, 0.5)
                                - QPointF(fitted.width() / 2, fitted.height() / 2),
                            fitted);
        m_page.draw(painter, target);
    }

private:
    void layOut()
    {
        const QRect area = box();
        // `setLines` is still called when there is no box, so the widget holds the current counts
        // once the size arrives.
        m_lines->setVisible(!area.isEmpty());
        m_lines->setLines(area, m_rows, m_columns);
    }

    // The margin equals the bleed, so the frame, which lies outside the box, stays within the
    // preview.
    static constexpr int kEdge = DocumentPdfSplitLineWidget::kBleed;

    DocumentPdfSplitLineWidget *m_lines;
    PagePreviewLoader *m_loader;
    FittedImage m_page;
    QSize m_pageSize;
    int m_width = 0;
    int m_height = 0;
    int m_rows = 1;
    int m_columns = 1;
};

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
    return label;
}

/// The body under the title: the count fields and the check box, the preview and the
/// navigator, kept up to date from the split state machine.
class SplitBody final : public QWidget
{
public:
    SplitBody(std::shared_ptr<DocumentPdfSplitBloc> bloc,
              std::function<void(const QList<QByteArray> &)> onSplit,
              QString tag)
        : m_bloc(std::move(bloc))
        , m_onSplit(std::move(onSplit))
        , m_tag(std::move(tag))
        , m_rows(new InputValueNotifier(QStringLiteral("1"), this))
        , m_columns(new InputValueNotifier(QStringLiteral("1"), this))
    {
        const S &s = S::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);

        auto *fields = new QHBoxLayout;
        fields->setSpacing(6);
        fields->addWidget(fieldLabel(s.pdf_row_count(), this));
        auto *rows = new InputCountWidget(QSize(100, 30), QString(), false, InputType::CropRows,
                                          m_rows, QString(), true, this);
        rows->setObjectName(QStringLiteral("rows"));
        fields->addWidget(rows);
        fields->addSpacing(14);
        fields->addWidget(fieldLabel(s.pdf_col_count(), this));
        auto *columns = new InputCountWidget(QSize(100, 30), QString(), false, InputType::CropCols,
                                             m_columns, QString(), true, this);
        columns->setObjectName(QStringLiteral("columns"));
        fields->addWidget(columns);
        fields->addStretch();
        column->addLayout(fields);
        // Each edit goes to the bloc; text that is no count is ignored there.
        connect(m_rows, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
            m_bloc->add(DocumentPdfSplitEvent::rowValueChange(text));
        });
        connect(m_columns, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
            m_bloc->add(DocumentPdfSplitEvent::columnValueChange(text));
        });

        // The state is read once to set up the widgets; later changes arrive through `listen`.
        const DocumentPdfSplitState &state = m_bloc->state();
        m_applyAll = new DocumentCheckBox(s.pdf_apply_all(), [this] {
            // The check box toggles from the bloc's current value, not its own, and `onState` sets
            // it back from the state, so the state machine holds the only value.
            m_bloc->add(DocumentPdfSplitEvent::isAllDocumentChange(!m_bloc->state().isAllDocument));
        }, this);
        m_applyAll->setChecked(state.isAllDocument);
        column->addWidget(m_applyAll, 0, Qt::AlignRight);

        m_preview = new SplitPreview(this);
        column->addWidget(m_preview, 1);
        // `pageChanged` is true so that the first decoding of the shown page starts.
        m_preview->present(state, true);

        auto *navigator = new DocumentCropPageWidget(state.pageIndex, int(state.imageList.size()), [this](int index) {
            m_bloc->add(DocumentPdfSplitEvent::pageIndexChange(index));
        }, this);
        // The navigator is hidden only when the list holds exactly one page.
        navigator->setVisible(state.imageList.size() != 1);
        column->addWidget(navigator);

        m_bloc->listen(this, [this](const DocumentPdfSplitState &previous, const DocumentPdfSplitState &current) {
            onState(previous, current);
        });
    }

private:
    void onState(const DocumentPdfSplitState &previous, const DocumentPdfSplitState &current)
    {
        m_applyAll->setChecked(current.isAllDocument);
        // A different index, list or folder means another page, so its image is decoded anew;
        // otherwise the preview only updates the box and the counts.
        const bool pageChanged = previous.pageIndex != current.pageIndex
                                 || !isSameList(previous.imageList, current.imageList)
                                 || previous.folder != current.folder;
        if (pageChanged || previous.pdfWidth != current.pdfWidth || previous.pdfHeight != current.pdfHeight
            || previous.row != current.row || previous.column != current.column) {
            m_preview->present(current, pageChanged);
        }
        // A cancelled dialog's body lives on until the event loop deletes it: the pages cut for a
        // dialog opened after it are that dialog's to hand over, not its own as well.
        if (!isSameList(previous.cropImageList, current.cropImageList) && !current.cropImageList.isEmpty()
            && OverlayDialog::isShowing(m_tag)) {
            // The callback and the tag are copied into locals before the call, so neither
            // `onSplit` nor the dismissal reads members of this body afterwards.
            const auto onSplit = m_onSplit;
            const QString tag = m_tag;
            onSplit(current.cropImageList);
            OverlayDialog::dismiss(tag);
        }
    }

    std::shared_ptr<DocumentPdfSplitBloc> m_bloc;
    std::function<void(const QList<QByteArray> &)> m_onSplit;
    QString m_tag;
    InputValueNotifier *m_rows;
    InputValueNotifier *m_columns;
    DocumentCheckBox *m_applyAll = nullptr;
    SplitPreview *m_preview = nullptr;
};

} // namespace

// The constructor only stores its arguments; nothing is shown until `show`.
DocumentPdfSplitPage::DocumentPdfSplitPage(QList<QByteArray> pages,
                                           std::function<void(const QList<QByteArray> &)> onSplit,
                                           QString tag,
                                           std::shared_ptr<PageFolder> folder)
    : m_pages(std::move(pages))
    , m_folder(std::move(folder))
    , m_onSplit(std::move(onSplit))
    , m_tag(std::move(tag))
{}

void DocumentPdfSplitPage::show(QWidget *context) const
{
    // The bloc is shared: the body and the confirm button each hold it, so it outlives this call.
    std::shared_ptr<DocumentPdfSplitBloc> bloc = readShared<DocumentPdfSplitBloc>(context);
    // The pages are saved before the body is built, since the body reads the state when it is
    // constructed.
    bloc->add(DocumentPdfSplitEvent::saveImageList(m_pages, m_folder));

    auto *panel = new DialogPanel(kWidth);
    panel->setObjectName(QStringLiteral("documentPdfSplitPage"));
    // The fixed height includes the panel's shadow on both edges.
    panel->setFixedHeight(kHeight + 2 * DialogPanel::kShadow);
    const QString tag = m_tag;
    // Closing from the title row or cancelling only dismisses by tag; nothing is handed over.
    panel->addTitleRow(S::current().pdf_label_split(), [tag] { OverlayDialog::dismiss(tag); });
    panel->body()->addWidget(new DocumentResponsiveWidget(new SplitBody(bloc, m_onSplit, m_tag), panel), 1);
    panel->addCancelAndAction(
        S::current().cancel(), [tag] { OverlayDialog::dismiss(tag); }, S::current().confirm(),
        [bloc] { bloc->add(DocumentPdfSplitEvent::confirmSplit()); }, QStringLiteral("confirm"));
    // The dialog is shown under `m_tag`, the tag `onState` checks with `isShowing` before it hands
    // the tiles over.
    OverlayDialog::show(m_tag, panel, OverlayOptions{}, context);
}

} // namespace tessivane::document
