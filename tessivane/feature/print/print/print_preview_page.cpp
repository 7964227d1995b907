/*
 * The print preview dialog: it lays out two columns (the label's name, size, page image and page
 * buttons on the left; the record range, page choice, range field and printer panel on the right)
 * and turns each user action into an event for the `PrintPreviewBloc` it reads from the context.
 * It redraws from two state streams: the preview's state through `render` and the printer
 * dispatcher's state through `renderPrinters`. `dialog` must run first, because it creates the
 * widgets and takes the bloc pointer that the other methods use. It then sends the opening event
 * with itself as context, so `render` blanks out any state that belongs to another dialog. When
 * the dispatcher reports a finished print, the dialog closes, passing true.
 */
#include "feature/print/print/print_preview_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "widget/state_messages.h"
#include "feature/print/data/print_data_page.h"
#include "feature/print/print/print_preview_bloc.h"
#include "printing/printer_manage/printer_manage_widget.h"
#include "printing/printer_manage/printer_set_widget.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "widget/button_primary_widget.h"
#include "widget/button_text_widget.h"
#include "widget/dialog_panel.h"
#include "widget/elided_text.h"
#include "widget/field_box.h"
#include "util/list_ext.h"
#include "widget/formatted_line_edit.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_input_formatter.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessivane {

using print::PageType;
using print::PrintPreviewEvent;

namespace {

// Widths and gaps in pixels. The panel's width is their sum plus padding on both sides: 440 + 24 +
// 340 + 2 × 20 = 844.
constexpr int kLeftWidth = 440;
constexpr int kRightWidth = 340;
constexpr int kColumnGap = 24;
constexpr int kPreviewPadding = 20;
// Fixed size of the page image box. Images larger than this box, less 16 pixels on each side, are
// scaled down to fit.
constexpr QSize kImageBox(440, 330);
constexpr int kFieldHeight = 32;

TextStyle previewCaptionStyle()
{
    return TextStyleBuilder::instance().build(13, {.color = WidgetColors::grey()});
}

TextStyle valueStyle()
{
    return TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()});
}

TextStyle sectionStyle()
{
    return TextStyleBuilder::instance().build(14, {.color = WidgetColors::text(), .fontWeight = QFont::Bold});
}

// Plain text format makes a label name or record value that contains markup characters show as
// typed, since QLabel would otherwise detect it as rich text.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    return label;
}

/// A caption followed by its value on one line, the value cut with an ellipsis when too long.
QWidget *captionRow(const QString &caption, const QString &value, const QString &name, QWidget *parent)
{
    // The value gets stretch factor 1, so it takes the row's spare width and is the part that is
    // cut. Its object name lets it be found with findChild.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(caption, previewCaptionStyle(), row));
    auto *text = new ElidedText(value, valueStyle(), row);
    text->setObjectName(name);
    layout->addWidget(text, 1);
    return row;
}

/// A page button: its arrow, greyed while it leads nowhere.
SvgIcon *pageButton(const QString &icon, const QString &name, std::function<void()> onPress, QWidget *parent)
{
    auto *button = new SvgIcon(icon, QSize(16, 16), parent);
    button->setObjectName(name);
    // A 28-pixel hit area around the 16-pixel arrow.
    button->setFixedSize(28, 28);
    // Paging quickly is a run of clicks, each one page.
    onTap(button, std::move(onPress), TapRepeat::EveryClick);
    return button;
}

} // namespace

PrintPreviewImageBox::PrintPreviewImageBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page_image"));
    setFixedSize(kImageBox);
}

// Stores the image and schedules a repaint. A null image leaves only the rounded background.
void PrintPreviewImageBox::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void PrintPreviewImageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(box, WidgetColors::pageBackground());
    if (m_image.isNull()) {
        return;
    }
    // Scaled down to fit when larger, never up: a small label stays at its own size.
    const QSize room = size() - QSize(32, 32);
    // Dividing by the device pixel ratio gives the size in logical pixels, so a high-DPI image is
    // not drawn larger than it is meant to be. Example: room is 408 × 298, and a 1000 × 500 image
    // scales to 408 × 204, placed at (16, 63).
    QSize drawn = m_image.size() / m_image.devicePixelRatio();
    if (drawn.width() > room.width() || drawn.height() > room.height()) {
        drawn = drawn.scaled(room, Qt::KeepAspectRatio);
    }
    const QRect target(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    // White under the image makes transparent label areas look like paper. The 1-pixel border is
    // drawn just outside the target so it covers no label pixels.
    painter.fillRect(target, Qt::white);
    painter.drawImage(target, m_image);
    painter.setPen(QPen(WidgetColors::border(), 1));
    painter.drawRect(QRectF(target).adjusted(-0.5, -0.5, 0.5, 0.5));
}

PageTypeChoice::PageTypeChoice(const QString &text, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_mark = new SvgIcon(QStringLiteral("box_circle_nor.svg"), QSize(14, 14), this);
    layout->addWidget(m_mark);
    layout->addWidget(plainLabel(text, valueStyle(), this));
    setCursor(Qt::PointingHandCursor);
}

// Only this method changes the mark; a tap just calls `m_onTap`. The mark therefore follows the
// page type that `render` reads from the bloc, not the click itself.
void PageTypeChoice::setChosen(bool chosen)
{
    m_chosen = chosen;
    m_mark->setName(chosen ? QStringLiteral("box_circle_sel.svg") : QStringLiteral("box_circle_nor.svg"));
}

void PageTypeChoice::mousePressEvent(QMouseEvent *event)
{
    // Only the left button acts, and only when a tap callback was given.
    if (event->button() == Qt::LeftButton && m_onTap) {
        m_onTap();
    }
}

PrintPreviewPage::PrintPreviewPage(QString tag, TemplateData templateData, int canvasImageIndex)
    : DialogWithTag(std::move(tag))
    , m_templateData(std::move(templateData))
    , m_canvasImageIndex(canvasImageIndex)
{
    setObjectName(QStringLiteral("print_preview_page"));
    // A translucent background keeps the area around the panel see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

PrintPreviewPage::~PrintPreviewPage() = default;

QFuture<std::optional<bool>> PrintPreviewPage::open(QWidget *context,
                                                    const TemplateData &templateData,
                                                    int canvasImageIndex)
{
    // Each call builds a new dialog with a fresh overlay tag and shows it over `context`. The
    // future carries the dialog's result.
    return (new PrintPreviewPage(OverlayDialog::newTag(), templateData, canvasImageIndex))->show(context);
}

QWidget *PrintPreviewPage::selectLink() const
{
    return m_select;
}

PageTypeChoice *PrintPreviewPage::choice(PageType type) const
{
    switch (type) {
    case PageType::All:
        return m_all;
    case PageType::CurrentPage:
        return m_current;
    case PageType::PageRange:
        return m_pageRange;
    }
    return nullptr;
}

// The context must already provide the shared `PrintPreviewBloc` and the `PrinterManageBloc`.
// There are two progress/tip pairs: one shows the preview's loading and errors, the other the
// dispatcher's print messages, so the two streams never share one overlay.
QWidget *PrintPreviewPage::dialog(QWidget *context)
{
    m_superBuildContext = context;
    m_bloc = readShared<PrintPreviewBloc>(context);
    PrinterManageBloc &printers = read<PrinterManageBloc>(context);
    m_progress = std::make_unique<ProgressDialog>(this);
    m_tip = std::make_unique<TipDialog>(this);
    m_printProgress = std::make_unique<ProgressDialog>(this);
    m_printTip = std::make_unique<TipDialog>(this);
    const S &s = S::current();

    auto *panel = new DialogPanel(kLeftWidth + kColumnGap + kRightWidth + 2 * kPreviewPadding, this, kPreviewPadding);
    auto *columns = new QHBoxLayout();
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnGap);
    panel->body()->addLayout(columns);

    // Left: the label and its pages.
    auto *left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(10);
    auto *title = plainLabel(s.print_preview(),
                             TextStyleBuilder::instance().build(16, {.color = WidgetColors::text(), .fontWeight = QFont::Bold}),
                             panel);
    title->setObjectName(QStringLiteral("title"));
    left->addWidget(title);
    left->addSpacing(4);
    left->addWidget(captionRow(s.print_label_name(), m_templateData.name, QStringLiteral("label_name"), panel));
    left->addWidget(captionRow(s.label_size(), m_templateData.getTemplateSize(), QStringLiteral("label_size"), panel));
    m_image = new PrintPreviewImageBox(panel);
    left->addWidget(m_image);
    auto *pages = new QHBoxLayout();
    pages->setSpacing(6);
    pages->addStretch(1);
    // The buttons step from the page asked for last, which may still be on its way.
    pages->addWidget(pageButton(QStringLiteral("arrow_double_left.svg"), QStringLiteral("first"), [this] {
        // First goes out only when the page asked for last is not already 0, so repeated clicks
        // queue no redundant events.
        if (m_bloc->pageAsked() != 0) {
            goToPage(0);
        }
    }, panel));
    pages->addWidget(pageButton(QStringLiteral("arrow_single_left.svg"), QStringLiteral("previous"), [this] {
        const int page = m_bloc->pageAsked();
        if (page > 0) {
            goToPage(page - 1);
        }
    }, panel));
    m_counter = plainLabel(QString(), valueStyle(), panel);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setMinimumWidth(72);
    pages->addWidget(m_counter);
    pages->addWidget(pageButton(QStringLiteral("arrow_single_right.svg"), QStringLiteral("next"), [this] {
        const int page = m_bloc->pageAsked();
        // Next stops at the last page. With 5 pages and page 4 asked, 4 + 1 < 5 fails and nothing
        // is sent.
        if (page + 1 < m_bloc->state().totalPage) {
            goToPage(page + 1);
        }
    }, panel));
    pages->addWidget(pageButton(QStringLiteral("arrow_double_right.svg"), QStringLiteral("last"), [this] {
        // With no pages `last` is −1. The event is sent whenever it differs from the page asked
        // for last.
        const int last = m_bloc->state().totalPage - 1;
        if (last != m_bloc->pageAsked()) {
            goToPage(last);
        }
    }, panel));
    pages->addStretch(1);
    left->addLayout(pages);
    // Red notice for barcodes too narrow to scan. It stays hidden until `render` gets hints.
    m_scanHint = plainLabel(QString(), TextStyleBuilder::instance().build(12, {.color = WidgetColors::danger()}),
                            panel);
    m_scanHint->setObjectName(QStringLiteral("scan_hint"));
    m_scanHint->setWordWrap(true);
    m_scanHint->setMaximumWidth(kLeftWidth);
    m_scanHint->hide();
    left->addWidget(m_scanHint);
    left->addStretch(1);
    columns->addLayout(left);

    // Right: records, pages, printer.
    auto *rightHost = new QWidget(panel);
    rightHost->setFixedWidth(kRightWidth);
    auto *right = new QVBoxLayout(rightHost);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    right->addWidget(plainLabel(s.print_data(), sectionStyle(), rightHost));
    auto *dataRow = new QHBoxLayout();
    dataRow->setSpacing(10);
    auto *dataBox = new QWidget(rightHost);
    dataBox->setFixedHeight(kFieldHeight);
    FieldBox *frame = FieldBox::fill(dataBox);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(10, 0, 10, 0);
    m_dataRange = plainLabel(QString(), valueStyle(), frame);
    m_dataRange->setObjectName(QStringLiteral("data_range"));
    m_dataRange->setMinimumWidth(0);
    // The Ignored horizontal policy keeps a long record range from widening the fixed column. The
    // frame cuts it off, and `render` puts the full text in the tooltip.
    m_dataRange->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frameLayout->addWidget(m_dataRange);
    dataRow->addWidget(dataBox, 1);
    m_select = new ButtonTextWidget(s.print_select(),
                                    TextStyleBuilder::instance().build(13, {.color = WidgetColors::primary()}),
                                    [this] { openSelection(); },
                                    rightHost);
    m_select->setObjectName(QStringLiteral("select"));
    // Hidden until `render` sees more than one record.
    m_select->hide();
    dataRow->addWidget(m_select);
    right->addLayout(dataRow);
    right->addSpacing(6);

    right->addWidget(plainLabel(s.pdf_page_range(), sectionStyle(), rightHost));
    auto *choices = new QHBoxLayout();
    choices->setSpacing(20);
    // The choices only send the event. Their marks change when `render` sees the bloc's new page
    // type.
    m_all = new PageTypeChoice(s.pdf_page_all(), [this] {
        m_bloc->add(print::preview::PrintPageTypeEvent{PageType::All});
    }, rightHost);
    m_all->setObjectName(QStringLiteral("page_all"));
    m_current = new PageTypeChoice(s.pdf_page_current(), [this] {
        m_bloc->add(print::preview::PrintPageTypeEvent{PageType::CurrentPage});
    }, rightHost);
    m_current->setObjectName(QStringLiteral("page_current"));
    m_pageRange = new PageTypeChoice(s.pdf_page_range(), [this] {
        m_bloc->add(print::preview::PrintPageTypeEvent{PageType::PageRange});
    }, rightHost);
    m_pageRange->setObjectName(QStringLiteral("page_range"));
    choices->addWidget(m_all);
    choices->addWidget(m_current);
    choices->addWidget(m_pageRange);
    choices->addStretch(1);
    right->addLayout(choices);

    auto *rangeHost = new QWidget(rightHost);
    rangeHost->setObjectName(QStringLiteral("range_host"));
    rangeHost->setFixedHeight(kFieldHeight);
    FieldBox *rangeFrame = FieldBox::fill(rangeHost);
    m_range = new FormattedLineEdit(rangeFrame);
    m_range->setObjectName(QStringLiteral("range"));
    m_range->setPlaceholderText(s.pdf_page_range_hint());
    m_range->setToolTip(s.pdf_page_range_hint());
    // Typing is limited to the range characters from `ListExt`. Every change of the text goes to
    // the bloc, which decides whether the range is valid.
    m_range->setInputFormatters({FilteringTextInputFormatter::allow(ListExt::rangeCharacters())});
    FieldBox::styleEditor(m_range, valueStyle());
    auto *rangeLayout = new QHBoxLayout(rangeFrame);
    rangeLayout->setContentsMargins(10, 0, 10, 0);
    rangeLayout->addWidget(m_range);
    QObject::connect(m_range, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_bloc->add(print::preview::PrintPageRangeChangeEvent{text});
    });
    // Shown by `render` only while the page type is PageRange.
    rangeHost->hide();
    m_rangeHost = rangeHost;
    right->addWidget(rangeHost);
    right->addSpacing(6);

    m_panel = new PrinterManageWidget(true, kRightWidth, false, rightHost);
    m_panel->setObjectName(QStringLiteral("printer_panel"));
    // A new print direction in the printer panel goes to the bloc, which turns the page on show.
    m_panel->printSet()->setOnPreviewDirection([this](const PrintDirectionTypeModel &option) {
        m_bloc->add(PrintPreviewEvent::printDirectionTypeChanged(option));
    });
    right->addWidget(m_panel);
    right->addStretch(1);
    columns->addWidget(rightHost);

    panel->body()->addSpacing(20);
    panel->addCancelAndAction(
        s.cancel(),
        [this] { dismiss(); },
        s.print(),
        [this] { m_bloc->add(print::preview::SubmitPrintEvent{}); },
        QStringLiteral("print"));
    // The print button is found by the object name given to `addCancelAndAction`, so that
    // `renderPrinters` can enable or disable it.
    m_print = panel->findChild<ButtonPrimaryWidget *>(QStringLiteral("print"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    m_bloc->listen(this, [this](const print::PrintPreviewState &previous, const print::PrintPreviewState &current) {
        render(previous, current);
    });
    printers.listen(this, [this](const print::PrinterManageState &previous, const print::PrinterManageState &current) {
        renderPrinters(previous, current);
    });
    // Passing the same state object as both previous and current sets only the print button's
    // enabled state. The identity check in `renderPrinters` then skips messages and the close.
    renderPrinters(printers.state(), printers.state());

    // The opening carries this dialog as context; All is the starting page choice. The state drawn
    // right after stays blank in `render` until a state whose context is this dialog arrives.
    m_bloc->add(print::preview::InitEditorConfigControllerEvent{m_templateData, m_canvasImageIndex, this});
    m_bloc->add(print::preview::PrintPageTypeEvent{PageType::All});
    render(m_bloc->state(), m_bloc->state());
    return this;
}

void PrintPreviewPage::render(const print::PrintPreviewState &previous, const print::PrintPreviewState &current)
{
    // A state left from an earlier opening is not this dialog's until its own opening arrives.
    if (current.context != this) {
        m_image->setImage(QImage());
        m_counter->setText(QStringLiteral("0 / 0"));
        m_select->hide();
        m_dataRange->clear();
        m_scanHint->hide();
        return;
    }
    showPage(current);
    m_scanHint->setText(current.scanHints.join(u'\n'));
    m_scanHint->setVisible(!current.scanHints.isEmpty());
    // The counter is one-based: index 0 of 3 pages shows "1 / 3".
    m_counter->setText(QStringLiteral("%1 / %2").arg(current.indexPage + 1).arg(current.totalPage));
    m_dataRange->setText(current.printDataRange);
    m_dataRange->setToolTip(current.printDataRange);
    // A single record offers nothing to choose, so Select shows only with more than one.
    m_select->setVisible(current.dataList.size() > 1);
    m_all->setChosen(current.pageType == PageType::All);
    m_current->setChosen(current.pageType == PageType::CurrentPage);
    m_pageRange->setChosen(current.pageType == PageType::PageRange);
    m_rangeHost->setVisible(current.pageType == PageType::PageRange);
    // The overlays and the cancel action are set again only when one of these four fields changes,
    // so a page change alone leaves them as they are.
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg
        || previous.context != current.context || previous.printCancellable != current.printCancellable) {
        // The cancel callback holds a QPointer, so a cancel after the dialog is gone sends
        // nothing. When the print cannot be cancelled, an empty function is given instead.
        QPointer<PrintPreviewPage> self(this);
        m_progress->setCancel(current.printCancellable ? std::function<void()>([self] {
            if (self) {
                self->m_bloc->add(print::preview::CancelPrintEvent{});
            }
        })
                                                       : std::function<void()>());
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
}

void PrintPreviewPage::showPage(const print::PrintPreviewState &state)
{
    // The image shows only with a controller, at least one selected record, a page index other
    // than −1 and a non-null image. Otherwise the box is cleared.
    const bool shown = state.editorConfigController && !state.selectDataList.isEmpty()
                       && state.indexPage != -1 && !state.currentImage.isNull();
    m_image->setImage(shown ? state.currentImage : QImage());
}

void PrintPreviewPage::renderPrinters(const print::PrinterManageState &previous,
                                      const print::PrinterManageState &current)
{
    // Print is enabled for a USB connection, or when `blePrinter` exists and reports Connected.
    // This is worked out again on every dispatcher state, including the first call from `dialog`.
    const bool enabled = current.connectType == ConnectType::Usb
                         || (current.blePrinter
                             && current.blePrinter->status() == PrinterConnectStatus::Connected);
    m_print->setEnabled(enabled);
    if (&previous == &current) {
        return;
    }
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_printProgress, *m_printTip, current.loadMsg, current.errorMsg);
    }
    // Only the change of `printComplete` from false to true removes the print overlay and closes
    // the dialog with true. A state that stays complete does not close it again.
    if (current.printComplete && !previous.printComplete) {
        m_printProgress->dismiss();
        dismiss(true);
    }
}

void PrintPreviewPage::goToPage(int page)
{
    m_bloc->add(PrintPreviewEvent::printIndexChange(page));
}

void PrintPreviewPage::openSelection()
{
    // The selection dialog opens over the context given to `dialog` while that context still
    // exists, else over this dialog.
    QWidget *opener = m_superBuildContext ? m_superBuildContext.data() : this;
    const print::PrintPreviewState &state = m_bloc->state();
    QPointer<PrintPreviewPage> self(this);
    auto *selection = new PrintDataPage(OverlayDialog::newTag(),
                                        state.dataList,
                                        state.columnNameList,
                                        [self](QList<print::PrintDataModel> records) {
                                            // The chosen records reach the bloc only if this
                                            // dialog still lives when the selection is confirmed.
                                            if (self) {
                                                self->m_bloc->add(PrintPreviewEvent::printDataListChange(records));
                                            }
                                        });
    selection->show(opener);
}

} // namespace tessivane
