/*
 * Builds the mode panel: a header, a divider, four radio rows and a "next" button. Tapping a row
 * only sends the row's number (1 to 4) to `DocumentPdfBloc`; the marks follow the state that comes
 * back through `onState`. "Next" reads the state once a document is chosen. Auto trim sends
 * `autoCrop`, direct print goes to the editor with the pages held, and split or custom crop first
 * wait for `renderToFolder` and then open their dialog. A trim result that arrives in the state is
 * sent on to the page editor with its folder.
 */
#include "feature/document/pdf/document_pdf_element_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/document/crop/document_crop_bloc.h"
#include "feature/document/crop/document_crop_page.h"
#include "feature/document/pdf/document_pdf_bloc.h"
#include "feature/document/split/document_pdf_split_bloc.h"
#include "feature/document/split/document_pdf_split_page.h"
#include "widget/editor_element_type_widget.h"
#include "generated/l10n.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessivane::document {

namespace {

constexpr int kPadding = 20;

// Plain text keeps the strings from being read as rich text. Mouse events pass through the label,
// so a tap on a title or description reaches the row's tap filter.
QLabel *text(const QString &content, double size, const QColor &color, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyleBuilder::instance()
        .build(size, {.color = color, .fontWeight = bold ? QFont::DemiBold : QFont::Normal})
        .applyTo(label);
    return label;
}

/// The framed example of the label split: the hint above the picture of a 2 × 2 sheet.
QWidget *splitExample(QWidget *parent)
{
    auto *frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("splitExample"));
    // The frame lets taps through as well, so a tap on the example selects the split row like any
    // other part of it.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setStyleSheet(QStringLiteral("#splitExample { border: 1px solid #DCDFE6; border-radius: 4px; }"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addWidget(text(S::current().pdf_cut_doc_custom_tip(), 10, WidgetColors::hint(), frame));
    column->addWidget(new SvgIcon(QStringLiteral("document_Image.svg"), QSize(150, 96), frame), 0,
                      Qt::AlignHCenter);
    return frame;
}

} // namespace

DocumentPdfElementWidget::DocumentPdfElementWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentModePanel"));
    setFixedWidth(kWidth);
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 8, kPadding, kPadding);
    column->setSpacing(0);
    column->addWidget(new EditorElementTypeWidget(QStringLiteral("portal_document_nor.svg"),
                                                  s.portal_document_print(), this));
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setStyleSheet(QStringLiteral("background: #E4E7ED;"));
    column->addWidget(divider);
    column->addSpacing(8);

    struct Mode
    {
        QString title;
        QString more;
    };
    const QList<Mode> modes{{s.pdf_auto_cut(), s.pdf_cut_doc_blank()},
                            {s.pdf_split(), s.pdf_cut_doc_split()},
                            {s.pdf_custom_cut(), QString()},
                            {s.pdf_print(), QString()}};
    for (int i = 0; i < modes.size(); ++i) {
        // Rows count from 1 because `next` casts the selected number straight to `DocumentMode`,
        // so this order must match that enum's numbering.
        const int index = i + 1;
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("mode%1").arg(index));
        auto *rowLayout = new QGridLayout(row);
        rowLayout->setContentsMargins(0, 10, 0, 10);
        rowLayout->setHorizontalSpacing(8);
        rowLayout->setVerticalSpacing(4);
        auto *mark = new SvgIcon(QStringLiteral("box_circle_nor.svg"), QSize(14, 14), row);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(mark, 0, 0, Qt::AlignVCenter);
        rowLayout->addWidget(text(modes[i].title, 13, WidgetColors::text(), row, true), 0, 1);
        if (!modes[i].more.isEmpty()) {
            rowLayout->addWidget(text(modes[i].more, 11, WidgetColors::grey(), row), 1, 1);
        }
        // Only the split row (2) gets the example: its label goes in grid row 2 and the framed
        // picture in grid row 3, under the title and description.
        if (index == 2) {
            rowLayout->addWidget(text(s.pdf_example().trimmed(), 11, WidgetColors::grey(), row), 2, 1);
            rowLayout->addWidget(splitExample(row), 3, 1);
        }
        // The text column takes the rest of the width and wraps, while the 14 px mark keeps its
        // column.
        rowLayout->setColumnStretch(1, 1);
        // The tap changes no mark itself; the mark switches when the new `selectIndex` comes back
        // through `onState`.
        tessivane::onTap(row, [this, index] {
            DocumentPdfEvent::selectIndex(index).send(this);
        });
        column->addWidget(row);
        m_rows.append(row);
        m_marks.append(mark);
    }

    column->addSpacing(60);
    // The button spans the panel between its paddings: 225 - 2 × 20 = 185 px wide and 32 px high.
    auto *next = new ButtonPrimaryWidget(s.pdf_next_step(), [this] { this->next(); },
                                         kWidth - 2 * kPadding, 32, 12);
    next->setParent(this);
    next->setObjectName(QStringLiteral("next"));
    column->addWidget(next);
    m_next = next;
    column->addStretch();

    // The mark for the selection the state already holds is set here; `listen` then keeps it in
    // step with later states.
    DocumentPdfBloc &bloc = read<DocumentPdfBloc>(this);
    showSelection(bloc.state().selectIndex);
    bloc.listen(this, [this](const DocumentPdfState &previous, const DocumentPdfState &current) {
        onState(previous, current);
    });
}

void DocumentPdfElementWidget::onState(const DocumentPdfState &previous, const DocumentPdfState &current)
{
    if (previous.selectIndex != current.selectIndex) {
        showSelection(current.selectIndex);
    }
    // Each new trim result goes on to the page editor.
    if (!isSameList(previous.cropImageList, current.cropImageList) && !current.cropImageList.isEmpty()) {
        DocumentPdfEvent::jumpToEditorPage(this, current.cropImageList, current.cropFolder).send(this);
    }
}

void DocumentPdfElementWidget::showSelection(int selectIndex)
{
    // Marks are indexed from 0 and `selectIndex` from 1, so `selectIndex` 3 selects `m_marks[2]`.
    // A number outside 1 to 4 leaves every mark unselected.
    for (int i = 0; i < m_marks.size(); ++i) {
        m_marks[i]->setName(i + 1 == selectIndex ? QStringLiteral("box_circle_sel.svg")
                                                 : QStringLiteral("box_circle_nor.svg"));
    }
}

void DocumentPdfElementWidget::next()
{
    const DocumentPdfState &state = read<DocumentPdfBloc>(this).state();
    // With no document chosen, "next" only shows the warning, whatever mode is selected.
    if (!state.file) {
        ToastHolder::warn(S::current().pdf_choose_doc(), this);
        return;
    }
    // The switch has no default, so a `selectIndex` that names no mode does nothing.
    switch (static_cast<DocumentMode>(state.selectIndex)) {
    case DocumentMode::AutoCrop:
        DocumentPdfEvent::autoCrop().send(this);
        break;
    case DocumentMode::Split:
    case DocumentMode::CustomCrop:
        openWithAllPages(static_cast<DocumentMode>(state.selectIndex));
        break;
    case DocumentMode::DirectPrint:
        // The pages go as held; those empty in the list are read from `pageFolder`.
        DocumentPdfEvent::jumpToEditorPage(this, state.imageDataList, state.pageFolder).send(this);
        break;
    }
}

QCoro::Task<> DocumentPdfElementWidget::openWithAllPages(DocumentMode mode)
{
    // Rendering can take a while, and the panel may be destroyed meanwhile; `self` is checked
    // after each wait.
    QPointer<DocumentPdfElementWidget> self(this);
    // The pages go to the dialog as the document holds them: a PDF's pages on disk, read one
    // at a time where they are shown and cut.
    auto completing = read<DocumentPdfBloc>(this).renderToFolder();
    // `renderToFolder` is false when a page failed (its error is already shown) or another
    // document replaced this one. In both cases no dialog opens.
    if (!co_await completing || !self) {
        co_return;
    }
    const DocumentPdfState &state = read<DocumentPdfBloc>(self).state();
    // Without a single page there is nothing to split or crop, so no dialog is shown.
    if (state.imageDataList.isEmpty()) {
        co_return;
    }
    // The result's pages kept on disk are in the folder of the dialog's state machine.
    if (mode == DocumentMode::Split) {
        // The callback may run after the panel is gone, so it goes through `self`. The crop folder
        // is looked up only when the result arrives, from the split dialog's state machine.
        const auto toEditor = [self](const QList<QByteArray> &result) {
            if (self) {
                DocumentPdfEvent::jumpToEditorPage(self, result, read<DocumentPdfSplitBloc>(self).state().cropFolder)
                    .send(self);
            }
        };
        DocumentPdfSplitPage(state.imageDataList, toEditor, OverlayDialog::newTag(), state.pageFolder).show(self);
    } else {
        // Same as the split branch, but the folder comes from the crop dialog's state machine.
        const auto toEditor = [self](const QList<QByteArray> &result) {
            if (self) {
                DocumentPdfEvent::jumpToEditorPage(self, result, read<DocumentCropBloc>(self).state().cropFolder)
                    .send(self);
            }
        };
        DocumentCropPage(state.imageDataList, toEditor, OverlayDialog::newTag(), state.pageFolder).show(self);
    }
}

// A white panel with a 1 px border-coloured line down its left edge, dividing it from the document
// area.
void DocumentPdfElementWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, 1, height()), WidgetColors::border());
}

} // namespace tessivane::document
