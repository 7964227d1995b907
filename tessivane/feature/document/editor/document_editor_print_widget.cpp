/*
 * Builds the print settings panel in a scroll area and keeps it in step with DocumentEditorBloc.
 * Each choice row made by addOption sends one DocumentEditorEvent when tapped. The size fields,
 * threshold slider and page range field send their events as they change. render() reads every
 * state, at start and on each change: it marks the chosen rows, shows the custom size, threshold
 * and range parts only when they apply, and writes the paper and threshold back without echoing
 * events. Rows are found again by object name, so the names given in the constructor and in render
 * must match.
 */
#include "feature/document/editor/document_editor_print_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/document/editor/document_editor_bloc.h"
#include "widget/editor_element_type_widget.h"
#include "printing/printer_manage/printer_manage_widget.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "common/router_extension.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "util/list_ext.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_text_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/panel_scroll_area.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/text_input_formatter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tessivane::document {

namespace {

// These are sizes in pixels of a choice row, a custom size field and the two buttons.
constexpr int kRowHeight = 25;
constexpr int kFieldWidth = 75;
constexpr int kFieldHeight = 30;
constexpr int kButtonHeight = 25;

QLabel *caption(const QString &content, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    // Plain text keeps a caption from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold}).applyTo(label);
    return label;
}

/// The decimal text a side shows: 102 reads "102.0".
QString sideText(double millimetres)
{
    // Six decimals, with trailing zeros dropped but one kept after the point: 210.5 gives
    // "210.500000", then "210.5", and 0.125 gives "0.125".
    QString text = QString::number(millimetres, 'f', 6);
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0"))) {
        text.chop(1);
    }
    return text;
}

QString paperName(int index)
{
    // Names a paper row by its index in the paper list; render marks rows by the same index, so
    // both must read the list in the same order.
    return QStringLiteral("paper%1").arg(index);
}

} // namespace

DocumentEditorPrintWidget::DocumentEditorPrintWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentPrintPanel"));
    setFixedWidth(kWidth);
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 0, 0, 0);
    auto *scroll = new PanelScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("printPanelBody"));
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, Qt::white);
    body->setPalette(palette);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    // The column is 185 wide whether the scroll bar shows or not: the bar takes the right margin.
    const int side = (kWidth - kColumnWidth) / 2;
    // Polished first so the bar's size hint has the style's width. The body is kWidth - 1 - bar
    // wide, with margins side and side - bar - 1, which leaves kWidth - 2 * side for the column
    // while side - bar - 1 is not below zero. The 1 is the outer layout's left margin.
    scroll->verticalScrollBar()->ensurePolished();
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    column->setContentsMargins(side, 8, std::max(0, side - bar - 1), 16);
    body->setFixedWidth(kWidth - 1 - bar);
    column->setSpacing(4);

    // A header row with the document icon and title, then a one-pixel divider.
    column->addWidget(new EditorElementTypeWidget(QStringLiteral("portal_document_nor.svg"), s.portal_document_print(), body));
    auto *divider = new QWidget(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E4E7ED;"));
    column->addWidget(divider);
    column->addSpacing(6);

    // There is one row per paper in the list, and each sends its paper type.
    const QList<PrintSizeModel> papers = ResourceData::getPaperSizeList();
    for (int i = 0; i < papers.size(); ++i) {
        const PaperSizeType type = papers[i].type;
        column->addWidget(addOption(body, paperName(i), papers[i].label, [this, type] {
            DocumentEditorEvent::paperSizeTypeChange(type).send(this);
        }));
    }

    m_custom = new QWidget(body);
    // The custom size block sits 22 pixels in under the paper rows and shows only for the Custom
    // paper.
    m_custom->setObjectName(QStringLiteral("customSize"));
    auto *customRows = new QVBoxLayout(m_custom);
    customRows->setContentsMargins(22, 4, 0, 4);
    customRows->setSpacing(6);
    // The side values start as "0" until render writes the paper into them.
    m_width = new InputValueNotifier(QStringLiteral("0"), this);
    m_height = new InputValueNotifier(QStringLiteral("0"), this);
    const auto sideRow = [this, customRows](const QString &text, InputValueNotifier *value, InputCountWidget *&field) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *label = new QLabel(text, m_custom);
        TextStyleBuilder::instance().build(11, {.color = WidgetColors::grey()}).applyTo(label);
        row->addWidget(label, 1);
        field = new InputCountWidget(QSize(kFieldWidth, kFieldHeight), QString(), false, InputType::Integer, value,
                                     QString(), true, m_custom);
        row->addWidget(field);
        customRows->addLayout(row);
    };
    sideRow(s.pdf_width_mm(), m_width, m_widthField);
    sideRow(s.pdf_height_mm(), m_height, m_heightField);
    column->addWidget(m_custom);
    connect(m_width, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
        bool ok = false;
        // Text that does not parse as a number, such as an empty field, sends nothing.
        const double value = text.trimmed().toDouble(&ok);
        // The fields follow the paper: a fixed paper written into them is no custom side.
        if (ok && value != read<DocumentEditorBloc>(this).state().paperSize.width()) {
            DocumentEditorEvent::setPaperWidth(value).send(this);
        }
    });
    connect(m_height, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok && value != read<DocumentEditorBloc>(this).state().paperSize.height()) {
            DocumentEditorEvent::setPaperHeight(value).send(this);
        }
    });

    column->addSpacing(8);
    column->addWidget(caption(s.pdf_print_effect(), body));
    auto *effects = new QVBoxLayout;
    effects->setSpacing(0);
    effects->addWidget(addOption(body, QStringLiteral("docMode"), s.pdf_doc_mode(), [this] {
        DocumentEditorEvent::printEffectTypeChange(PrintEffectType::DocumentMode).send(this);
    }));
    effects->addWidget(addOption(body, QStringLiteral("imageMode"), s.pdf_image_mode(), [this] {
        DocumentEditorEvent::printEffectTypeChange(PrintEffectType::ImageMode).send(this);
    }));
    column->addLayout(effects);

    // The threshold row shows only in document mode.
    m_threshold = new QWidget(body);
    m_threshold->setObjectName(QStringLiteral("threshold"));
    auto *thresholdRow = new QHBoxLayout(m_threshold);
    thresholdRow->setContentsMargins(0, 2, 0, 2);
    thresholdRow->setSpacing(6);
    auto *quality = new QLabel(s.pdf_quality(), m_threshold);
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::grey()}).applyTo(quality);
    thresholdRow->addWidget(quality);
    m_slider = new QSlider(Qt::Horizontal, m_threshold);
    m_slider->setObjectName(QStringLiteral("thresholdSlider"));
    m_slider->setRange(0, kSliderSteps);
    m_slider->setPageStep(4);
    thresholdRow->addWidget(m_slider, 1);
    m_sliderValue = new QLabel(m_threshold);
    m_sliderValue->setMinimumWidth(24);
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::text()}).applyTo(m_sliderValue);
    thresholdRow->addWidget(m_sliderValue);
    column->addWidget(m_threshold);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // The slider position counts steps of kSliderStep, and the label shows the value rounded
        // down.
        const double value = position * kSliderStep;
        m_sliderValue->setText(QString::number(int(std::floor(value))));
        // While the slider is dragged, each move only keeps the value; the release handler below
        // sends the value that redraws the preview.
        if (m_slider->isSliderDown()) {
            DocumentEditorEvent::imageQualityChange(value).send(this);
        } else {
            // A click on the groove or a key moves it without a drag: that is a release too.
            DocumentEditorEvent::imageBuildChange(value).send(this);
        }
    });
    // Moves during the drag sent only imageQualityChange, so the release sends the final value for
    // the redraw.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        DocumentEditorEvent::imageBuildChange(m_slider->value() * kSliderStep).send(this);
    });

    column->addSpacing(8);
    column->addWidget(caption(s.pdf_align_way(), body));
    auto *arrangements = new QVBoxLayout;
    arrangements->setSpacing(0);
    // Each row has an object name, a label and an arrangement; the names are the ones render
    // marks.
    const QList<std::pair<QString, std::pair<QString, PrintArrangeType>>> ways{
        {QStringLiteral("stretch"), {s.pdf_stretch(), PrintArrangeType::Stretch}},
        {QStringLiteral("fill"), {s.pdf_fill(), PrintArrangeType::Fill}},
        {QStringLiteral("aspectRatio"), {s.pdf_aspect_ratio_fit(), PrintArrangeType::AspectRatio}}};
    for (const auto &[name, way] : ways) {
        const PrintArrangeType type = way.second;
        arrangements->addWidget(addOption(body, name, way.first, [this, type] {
            DocumentEditorEvent::printArrangeTypeChange(type).send(this);
        }));
    }
    column->addLayout(arrangements);

    column->addSpacing(8);
    column->addWidget(caption(s.pdf_page_range(), body));
    // One option a row: "Page range" beside the others does not fit the column in English.
    auto *choices = new QVBoxLayout;
    choices->setSpacing(0);
    const QList<std::pair<QString, std::pair<QString, PageType>>> pageTypes{
        {QStringLiteral("pageAll"), {s.pdf_page_all(), PageType::All}},
        {QStringLiteral("pageCurrent"), {s.pdf_page_current(), PageType::CurrentPage}},
        {QStringLiteral("pageRange"), {s.pdf_page_range(), PageType::PageRange}}};
    for (const auto &[name, choice] : pageTypes) {
        const PageType type = choice.second;
        choices->addWidget(addOption(body, name, choice.first, [this, type] {
            DocumentEditorEvent::printPageType(type).send(this);
        }));
    }
    column->addLayout(choices);
    // The range text is sent on every change, and the formatter lets through only the characters
    // that ListExt::rangeCharacters allows.
    m_range = new InputTextWidget(
        false, s.pdf_page_range_hint(), KeyboardType::text(), 11, false,
        [this](const QString &text) { DocumentEditorEvent::printPageRangeStrChange(text).send(this); },
        QSize(kColumnWidth, 30), nullptr, {}, body);
    m_range->setObjectName(QStringLiteral("rangeField"));
    m_range->editor()->setInputFormatters({FilteringTextInputFormatter::allow(ListExt::rangeCharacters())});
    m_range->setToolTip(s.pdf_page_range_hint());
    column->addWidget(m_range);

    column->addSpacing(8);
    m_printer = new PrinterManageWidget(false, kColumnWidth, false, body);
    column->addWidget(m_printer);

    column->addSpacing(12);
    auto *print = new ButtonPrimaryWidget(s.pdf_print(), [this] { DocumentEditorEvent::print(this).send(this); },
                                          kColumnWidth, kButtonHeight, 11);
    // The buttons are made without a parent and then placed in the body.
    print->setParent(body);
    print->setObjectName(QStringLiteral("print"));
    column->addWidget(print);
    m_print = print;
    column->addSpacing(8);
    // The back button pops the route.
    auto *back = new ButtonLineWidget(s.pdf_prev_page(), [this] { RouterHolder::pop(this); }, kColumnWidth,
                                      kButtonHeight, 11);
    back->setParent(body);
    back->setObjectName(QStringLiteral("back"));
    column->addWidget(back);
    m_back = back;
    column->addStretch();

    // The first render uses the state at construction; after that, each new state renders the
    // whole panel.
    DocumentEditorBloc &bloc = read<DocumentEditorBloc>(this);
    render(bloc.state());
    bloc.listen(this, [this](const DocumentEditorState &, const DocumentEditorState &current) { render(current); });
}

DocumentEditorPrintWidget::~DocumentEditorPrintWidget() = default;

QWidget *DocumentEditorPrintWidget::addOption(QWidget *parent,
                                              const QString &name,
                                              const QString &text,
                                              std::function<void()> onTap)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    row->setMinimumHeight(kRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new SvgIcon(QStringLiteral("box_circle_nor.svg"), QSize(14, 14), row);
    // The icon and label let mouse events through, so a tap anywhere on the row reaches the row's
    // tap handler.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    auto *label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1);
    tessivane::onTap(row, std::move(onTap));
    // Each row is registered under its name and starts unmarked until render marks the chosen one.
    m_options.append({name, row, icon, label});
    mark(name, false);
    return row;
}

void DocumentEditorPrintWidget::mark(const QString &name, bool chosen)
{
    // Every row with this name is updated, so row names must differ for one row to be marked
    // alone.
    for (const Option &option : m_options) {
        if (option.name == name) {
            option.mark->setName(chosen ? QStringLiteral("box_circle_sel.svg") : QStringLiteral("box_circle_nor.svg"));
            TextStyleBuilder::instance()
                .build(11, {.color = chosen ? WidgetColors::primary() : WidgetColors::grey()})
                .applyTo(option.label);
        }
    }
}

QWidget *DocumentEditorPrintWidget::option(const QString &name) const
{
    // Returns the first row with this name, or null when there is none.
    for (const Option &option : m_options) {
        if (option.name == name) {
            return option.row;
        }
    }
    return nullptr;
}

void DocumentEditorPrintWidget::render(const DocumentEditorState &state)
{
    const QList<PrintSizeModel> papers = ResourceData::getPaperSizeList();
    for (int i = 0; i < papers.size(); ++i) {
        // Rows whose paper type equals the state's are marked, and the rest are cleared.
        mark(paperName(i), papers[i].type == state.paperSizeType);
    }
    m_custom->setVisible(state.paperSizeType == PaperSizeType::Custom);
    // Only a change of the paper rewrites the fields, so typing is never overwritten mid-word.
    const QString width = sideText(state.paperSize.width());
    const QString height = sideText(state.paperSize.height());
    // The last paper written is kept as this widget's shownPaper property.
    if (property("shownPaper").toSizeF() != state.paperSize) {
        setProperty("shownPaper", state.paperSize);
        bool ok = false;
        // Even on a paper change, a field is rewritten only when its text does not parse or
        // differs from the new side. A typed "102" against a paper 102 wide stays "102" rather
        // than becoming "102.0".
        if (m_width->value().toDouble(&ok) != state.paperSize.width() || !ok) {
            m_width->setValue(width);
        }
        if (m_height->value().toDouble(&ok) != state.paperSize.height() || !ok) {
            m_height->setValue(height);
        }
    }
    const bool documentMode = state.printEffectType == PrintEffectType::DocumentMode;
    mark(QStringLiteral("docMode"), documentMode);
    mark(QStringLiteral("imageMode"), !documentMode);
    m_threshold->setVisible(documentMode);
    // During a drag the slider is left where it is held. Otherwise it is set to lround(quality /
    // kSliderStep) with its signals blocked, so the move sends no event back.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround(state.imageQuality / kSliderStep)));
    }
    // The label follows the state even during a drag, rounded down.
    m_sliderValue->setText(QString::number(int(std::floor(state.imageQuality))));
    mark(QStringLiteral("stretch"), state.printArrangeType == PrintArrangeType::Stretch);
    mark(QStringLiteral("fill"), state.printArrangeType == PrintArrangeType::Fill);
    mark(QStringLiteral("aspectRatio"), state.printArrangeType == PrintArrangeType::AspectRatio);
    mark(QStringLiteral("pageAll"), state.pageType == PageType::All);
    mark(QStringLiteral("pageCurrent"), state.pageType == PageType::CurrentPage);
    mark(QStringLiteral("pageRange"), state.pageType == PageType::PageRange);
    // The range field shows only for the page range choice.
    m_range->setVisible(state.pageType == PageType::PageRange);
}

} // namespace tessivane::document
