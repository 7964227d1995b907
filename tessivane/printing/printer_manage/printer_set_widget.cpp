/*
 * Builds the print-options column of the printer panel: a copies field, three pickers for paper
 * type, direction and position, and the system-print check box. Each row is made by addRow, which
 * puts captions beside or above their controls depending on whether the constructor found enough
 * room. Every choice is sent as a PrinterManageEvent to the PrinterManageBloc found with read. The
 * bloc's state comes back through the listener registered at the end of the constructor, whose
 * render call shows or hides rows by connection type and moves each picker's chosen position. The
 * option lists are fixed at construction, so pickers and state are matched by value through
 * positionOf.
 */
#include "printing/printer_manage/printer_set_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "printing/printer_manage/print_pre_view_set_widget.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

// Space between a caption and its control in side-by-side rows; it is also subtracted from the
// panel width when sizing the controls.
constexpr int kGap = 10;
/// The narrowest control that still sits beside its caption: a picker shows each of its options
/// whole in it. A narrower panel puts the captions above their controls.
constexpr int kSideBySideControl = 200;

// Shared style of every caption; captionWidth measures with it, so the fixed caption width fits
// only while both use this same style.
TextStyle captionStyle()
{
    return TextStyleBuilder::instance().build(12, {.color = WidgetColors::grey()});
}

/// The position of the option whose value is `value`, -1 when none.
template<typename Option, typename Value, typename Member>
int positionOf(const QList<Option> &options, const Value &value, Member member)
{
    // Linear scan comparing each option's member through the pointer-to-member; for example
    // &PrintDirectionTypeModel::direction compares each option's direction field with the state's
    // value. When values repeat, the first match wins.
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).*member == value) {
            return i;
        }
    }
    return -1;
}

// Converts each option to a PrintSetModel caption in the same order, so a picker's row index is
// also the option's index in the source list the tap lambdas read.
template<typename Option>
QList<PrintSetModel> captionsOf(const QList<Option> &options)
{
    return QList<PrintSetModel>(options.cbegin(), options.cend());
}

} // namespace

// Measures the four caption texts of the current language in the caption font with a throwaway
// label, then adds 4 pixels of slack; captions of 48, 60, 72 and 90 pixels give 94. The value is
// recomputed on every call, which is why the constructor and addRow agree only while the language
// stays the same.
int PrinterSetWidget::captionWidth()
{
    const S &s = S::current();
    QLabel probe;
    captionStyle().applyTo(&probe);
    const QFontMetrics metrics(probe.font());
    int widest = 0;
    for (const QString &title : {s.print_copies(),
                                 s.print_paper_type(),
                                 s.print_direction_type(),
                                 s.print_paper_position_type()}) {
        widest = std::max(widest, metrics.horizontalAdvance(title));
    }
    return widest + 4;
}

PrinterSetWidget::PrinterSetWidget(int width, QWidget *parent)
    : QWidget(parent)
    , m_paperTypes(ResourceData::getPrintPaperTypeList())
    , m_directions(ResourceData::getPrintDirectionList())
    , m_positions(ResourceData::getPaperLocationList())
{
    setObjectName(QStringLiteral("print_set"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Stacks when the room left beside a caption is under kSideBySideControl. With width 300 and
    // caption width 94, 300 - 94 - 10 = 196 < 200, so rows stack and each control gets the full
    // 300; at width 310 the control gets 206 beside its caption.
    m_stacked = width - captionWidth() - kGap < kSideBySideControl;
    const int controlWidth = m_stacked ? width : width - captionWidth() - kGap;
    const QSize control(controlWidth, kRowHeight);

    // Copies start at 1 with every panel.
    m_copiesValue = new InputValueNotifier(QStringLiteral("1"), this);
    // Each edit of m_copiesValue reaches copiesTyped through the connection below, so the bloc's
    // copy count follows the field keystroke by keystroke.
    m_copies = new InputCountWidget(control,
                                    s.print_copies_hint(),
                                    false,
                                    InputType::PrintCount,
                                    m_copiesValue,
                                    QString(),
                                    true,
                                    this);
    QObject::connect(m_copiesValue, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
        copiesTyped(text);
    });
    // addRow reads m_stacked, so every row must be added after m_stacked is set above.
    addRow(s.print_copies(), m_copies, QStringLiteral("copies"));

    // The pickers take their first chosen positions from this state; every later change arrives
    // through render.
    const print::PrinterManageState &state = read<PrinterManageBloc>(this).state();
    m_paperType = new PrintPreViewSetWidget(control,
                                            captionsOf(m_paperTypes),
                                            positionOf(m_paperTypes, state.paperType, &PrintPaperTypeModel::paperType),
                                            [this](int at) {
                                                // The tapped row indexes m_paperTypes directly,
                                                // which holds because captionsOf kept the list
                                                // order.
                                                PrinterManageEvent::printPaperTypeChanged(m_paperTypes.at(at)).send(this);
                                            },
                                            this);
    m_paperTypeRow = addRow(s.print_paper_type(), m_paperType, QStringLiteral("paper_type"));

    m_direction = new PrintPreViewSetWidget(control,
                                            captionsOf(m_directions),
                                            positionOf(m_directions, state.direction, &PrintDirectionTypeModel::direction),
                                            [this](int at) {
                                                const PrintDirectionTypeModel option = m_directions.at(at);
                                                PrinterManageEvent::printDirectionTypeChanged(option).send(this);
                                                // The preview callback runs only after the event is
                                                // sent, and only when the state marks a label
                                                // preview and a callback was set through
                                                // setOnPreviewDirection.
                                                if (read<PrinterManageBloc>(this).state().isLabelPreview
                                                    && m_onPreviewDirection) {
                                                    m_onPreviewDirection(option);
                                                }
                                            },
                                            this);
    addRow(s.print_direction_type(), m_direction, QStringLiteral("direction"));

    m_position = new PrintPreViewSetWidget(control,
                                           captionsOf(m_positions),
                                           positionOf(m_positions, state.position, &PaperLocationTypeModel::align),
                                           [this](int at) {
                                               PrinterManageEvent::paperLocationTypeChanged(m_positions.at(at)).send(this);
                                           },
                                           this);
    // Only the paper-type and position rows are kept, because render hides just those two for USB;
    // the copies and direction rows always show.
    m_positionRow = addRow(s.print_paper_position_type(), m_position, QStringLiteral("position"));

    m_systemPrint = new QWidget(this);
    m_systemPrint->setObjectName(QStringLiteral("system_print"));
    auto *box = new QHBoxLayout(m_systemPrint);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    // The mark starts unchecked; render then swaps its icon between box_sel.svg and box_nor.svg
    // from useSystemPrint.
    m_systemPrintMark = new SvgIcon(QStringLiteral("box_nor.svg"), QSize(14, 14), m_systemPrint);
    m_systemPrintMark->setObjectName(QStringLiteral("mark"));
    box->addWidget(m_systemPrintMark, 0, Qt::AlignVCenter);
    auto *text = new QLabel(s.print_use_system(), m_systemPrint);
    text->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(text);
    box->addWidget(text);
    box->addStretch();
    // A tap sends a toggle, not a value: the bloc flips useSystemPrint itself, and the mark
    // changes only when that state comes back through render.
    onTap(m_systemPrint, [this] { PrinterManageEvent(print::manage::SystemPrintChangeEvent{}).send(this); });
    column->addWidget(m_systemPrint);

    // Registered after every widget exists, because render touches all rows and pickers; the
    // previous state is ignored, so every change redraws everything.
    read<PrinterManageBloc>(this).listen(this, [this](const print::PrinterManageState &, const print::PrinterManageState &current) {
        render(current);
    });
    // A first render from the state read before the rows were built, so row visibility matches the
    // connection type before any change arrives.
    render(state);
}

void PrinterSetWidget::setOnPreviewDirection(std::function<void(const PrintDirectionTypeModel &)> callback)
{
    m_onPreviewDirection = std::move(callback);
}

// Wraps a caption and a control in a named row and appends it to the constructor's column. When
// stacked, the row is vertical with 6 pixels of spacing; otherwise it is horizontal, with the
// caption fixed at captionWidth, kGap spacing and a trailing stretch that keeps the control at its
// own width. The control is reparented into the row, and the row is returned so callers can hide
// it.
QWidget *PrinterSetWidget::addRow(const QString &title, QWidget *control, const QString &name)
{
    auto *row = new QWidget(this);
    row->setObjectName(name);
    QBoxLayout *layout = m_stacked ? static_cast<QBoxLayout *>(new QVBoxLayout(row)) : new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_stacked ? 6 : kGap);
    auto *caption = new QLabel(title, row);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setTextFormat(Qt::PlainText);
    captionStyle().applyTo(caption);
    if (!m_stacked) {
        caption->setFixedWidth(captionWidth());
    }
    layout->addWidget(caption);
    control->setParent(row);
    layout->addWidget(control);
    if (!m_stacked) {
        layout->addStretch();
    }
    // Precondition: the constructor's QVBoxLayout must already be this widget's layout, since the
    // cast assumes it.
    static_cast<QVBoxLayout *>(this->layout())->addWidget(row);
    return row;
}

void PrinterSetWidget::copiesTyped(const QString &text)
{
    // What the field would commit: digits only, 1..1000, an empty or unreadable text 1.
    const int copies = InputCountWidget::inputValueControls(InputType::PrintCount, text).toInt();
    // Sends only on a real change; for example, an emptied field counts as 1, and when the state
    // already holds 1 nothing is sent.
    if (copies != read<PrinterManageBloc>(this).state().copies) {
        PrinterManageEvent::printCopiesChange(copies).send(this);
    }
}

// Redraws from the whole state. USB hides the paper-type and position rows and shows the
// system-print box; any other connection type does the reverse. Each picker gets the position of
// the state's value, which positionOf gives as -1 when the value is not among the options.
void PrinterSetWidget::render(const print::PrinterManageState &state)
{
    const bool usb = state.connectType == ConnectType::Usb;
    m_paperTypeRow->setVisible(!usb);
    m_positionRow->setVisible(!usb);
    m_systemPrint->setVisible(usb);
    m_systemPrintMark->setName(state.useSystemPrint ? QStringLiteral("box_sel.svg")
                                                    : QStringLiteral("box_nor.svg"));
    m_paperType->setChosen(positionOf(m_paperTypes, state.paperType, &PrintPaperTypeModel::paperType));
    m_direction->setChosen(positionOf(m_directions, state.direction, &PrintDirectionTypeModel::direction));
    m_position->setChosen(positionOf(m_positions, state.position, &PaperLocationTypeModel::align));
}

} // namespace tessivane
