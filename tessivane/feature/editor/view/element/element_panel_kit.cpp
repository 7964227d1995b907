/*
 * Gives the element panels their shared unit conversions, number parsing and comparison, listener
 * wiring and layout pieces. The conversions pass the canvas ratio through panelKitRatio.
 * changedValue builds on parseNumber and fieldText so that a panel writes only a value that
 * differs at the field's precision. listen and closeRows work with a PanelLoadGuard, whose open
 * scopes silence listeners, while followSelection and followElement tie a panel's refresh and load
 * to bloc state and document changes, with the panel as context. PanelFieldSync decides at each
 * load whether a field's holder takes the element's value or keeps the typed text.
 */
#include "feature/editor/view/element/element_panel_kit.h"

#include "common/text_style_builder.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/panel_scroll_area.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tessivane::editor {

namespace {

double panelKitRatio(double ratio)
{
    // Zero, negative, NaN and infinite ratios all count as 1, so the conversions never divide by
    // zero or spread a NaN.
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
}

constexpr int kPanelCheckIcon = 15;

} // namespace

namespace ElementPanelKit {

double pixelsToMillimetres(double pixels, double ratio)
{
    return pixels / panelKitRatio(ratio);
}

double millimetresToPixels(double millimetres, double ratio)
{
    return millimetres * panelKitRatio(ratio);
}

double fontSizeToQuarterMm(double fontSize, double ratio)
{
    // Example: font size 40 at ratio 8 gives 40 / 8 * 4 = 20 quarter millimetres (5 mm);
    // quarterMmToFontSize turns 20 back into 40.
    return fontSize / panelKitRatio(ratio) * 4;
}

double quarterMmToFontSize(double quarterMm, double ratio)
{
    return quarterMm / 4 * panelKitRatio(ratio);
}

QString fieldText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A negative number that rounds to zero, such as -0.04 at one decimal, prints as "-0.0"; with
    // no digit 1 to 9 in it the sign is dropped, giving "0.0", while "-0.5" keeps its sign.
    if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
        text.remove(0, 1);
    }
    return text;
}

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> changedValue(const QString &text, double shown, int decimals)
{
    const std::optional<double> value = parseNumber(text);
    // The comparison is on printed text, so values equal at the field's precision count as
    // unchanged: shown 12.34 at one decimal prints "12.3", so typing "12.3" gives none and "12.4"
    // gives 12.4.
    if (!value || fieldText(*value, decimals) == fieldText(shown, decimals)) {
        return std::nullopt;
    }
    return value;
}

void listen(InputValueNotifier *notifier,
            const PanelLoadGuard &guard,
            QObject *context,
            std::function<void(const QString &)> onChange)
{
    QObject::connect(notifier,
                     &InputValueNotifier::valueChanged,
                     context,
                     [&guard, onChange = std::move(onChange)](const QString &text) {
                         if (!guard.isLoading()) {
                             onChange(text);
                         }
                     });
}

void closeRows(QWidget *panel, PanelLoadGuard &guard)
{
    // The scope stays open until both deletions are done, so text handed in by fields losing focus
    // is dropped by the listeners.
    const auto closing = guard.load();
    // The layout goes first, then the direct child widgets; their own children go with them.
    delete panel->layout();
    qDeleteAll(panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

void followSelection(EditorBloc &bloc,
                     zuno::editor::LabelEditorConfigController &controller,
                     QWidget *panel,
                     std::function<void()> refresh,
                     std::function<bool(const EditorState &, const EditorState &)> alsoWhen)
{
    // A listener earlier in the same state change may have closed the panel already.
    bloc.listen(panel,
                whileAlive(panel, [refresh, alsoWhen = std::move(alsoWhen)](const EditorState &previous,
                                                                            const EditorState &current) {
                    if (previous.selectElementList != current.selectElementList
                        || (alsoWhen && alsoWhen(previous, current))) {
                        refresh();
                    }
                }));
    // The panel is the connection's context, so it ends with the panel; refresh runs after every
    // document change, selection changed or not.
    QObject::connect(&controller, &zuno::editor::LabelEditorConfigController::documentChanged, panel, std::move(refresh));
}

void followElement(EditorBloc &bloc,
                   zuno::editor::LabelEditorConfigController &controller,
                   QWidget *panel,
                   zuno::editor::ElementWidgetPtr element,
                   std::function<void(bool)> load,
                   std::function<void()> refresh)
{
    bloc.listen(panel,
                whileAlive(panel, [element = std::move(element), load, refresh = std::move(refresh)](
                                      const EditorState &previous, const EditorState &current) {
                    // A full load runs only when the selection changed and this element is now the
                    // selected one, so reselecting it resets a field being typed into; other state
                    // changes only refresh.
                    if (current.selectElementList != previous.selectElementList && current.selectElement() == element) {
                        load(true);
                    }
                    refresh();
                }));
    // Document changes load without all, so a field being typed into keeps its text unless the
    // element's value changed elsewhere.
    QObject::connect(&controller, &zuno::editor::LabelEditorConfigController::documentChanged, panel, [load] {
        load(false);
    });
}

std::function<void(QWidget *)> rowAdder(QVBoxLayout *column)
{
    // The position counts up from 0 and stays ahead of the stretch scrollColumn put last: the
    // first row goes in at 0 and pushes the stretch to 1, the second goes in at 1. Each adder
    // counts from 0 on its own, so one column takes one adder.
    return [column, at = 0](QWidget *row) mutable { column->insertWidget(at++, row); };
}

void addPositionRows(const std::function<void(QWidget *)> &add,
                     const zuno::editor::ElementWidgetPtr &element,
                     QWidget *content)
{
    add(divider(content));
    // The rule is added even without an element; only the position block needs one.
    if (element) {
        add(new EditorElementPositionBlock(element, content));
    }
}

QLabel *fieldTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldTitle"));
    // Plain text keeps a title from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::grey()}).applyTo(label);
    return label;
}

QWidget *titled(const QString &title, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTitleGap);
    column->addWidget(fieldTitle(title, box));
    // The field is moved into the box and is deleted with it.
    field->setParent(box);
    column->addWidget(field, 0, Qt::AlignLeft);
    return box;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    WidgetColors::fillBackground(*line, QColor(0xFFE4E7EDu));
    return line;
}

QVBoxLayout *scrollColumn(QWidget *panel, QScrollArea **area)
{
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new PanelScrollArea(panel);
    scroll->setObjectName(QStringLiteral("panelScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable makes the content follow the viewport's size; horizontal scrolling is turned
    // off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WidgetColors::fillBackground(*scroll->viewport(), Qt::white);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("panelContent"));
    WidgetColors::fillBackground(*content, Qt::white);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 15);
    column->setSpacing(kRowGap);
    // This stretch stays last and keeps the rows at the top; rowAdder inserts ahead of it.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    if (area != nullptr) {
        *area = scroll;
    }
    return column;
}

} // namespace ElementPanelKit

PanelFieldSync::PanelFieldSync(InputValueNotifier *holder, QWidget *editor, std::function<void(const QString &)> force)
    : m_holder(holder)
    , m_editor(editor)
    , m_force(std::move(force))
{}

void PanelFieldSync::load(const QString &shown, bool all)
{
    // Typing means the editor has focus; a deleted editor counts as not typing, since m_editor is
    // a QPointer.
    const bool typing = m_editor && m_editor->hasFocus();
    // Example: the field last showed "10" and the user is typing "12"; a load with "10" leaves the
    // typed text alone. An undo that makes the element 8 loads "8", which differs from "10", so
    // the holder and the field both show 8.
    if (all || !typing || shown != m_lastShown) {
        m_holder->setValue(shown);
        // force is needed only while typing, as the field reloads from its holder only when
        // unfocused.
        if (typing && !all && m_force) {
            m_force(shown);
        }
    }
    // Recorded even when the holder was left alone, so the next load compares with what the
    // element last held.
    m_lastShown = shown;
}

PanelFieldSync countFieldSync(InputCountWidget *field, InputValueNotifier *holder)
{
    FormattedLineEdit *edit = field->editor();
    return PanelFieldSync(holder, edit, [edit](const QString &text) {
        // Only differing text is set, so the caret is left alone otherwise; new text gets the
        // caret at its end.
        if (edit->text() != text) {
            edit->setEditingValue(TextEditingValue::collapsed(text, int(text.size())));
        }
    });
}

PanelCheckRow::PanelCheckRow(const QString &text, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("checkRow"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(ElementPanelKit::kFieldHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_box = new SvgIcon(QStringLiteral("icon_check_nor.svg"), QSize(kPanelCheckIcon, kPanelCheckIcon), this);
    m_box->setObjectName(QStringLiteral("checkBox"));
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    auto *caption = new QLabel(text, this);
    caption->setObjectName(QStringLiteral("checkCaption"));
    caption->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::text()}).applyTo(caption);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void PanelCheckRow::setChecked(bool checked)
{
    m_checked = checked;
    m_box->setName(checked ? QStringLiteral("icon_check_sel.svg") : QStringLiteral("icon_check_nor.svg"));
}

void PanelCheckRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap counts only when the left button is released inside the row, so pressing and dragging
    // off the row calls nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
    }
}

} // namespace tessivane::editor
