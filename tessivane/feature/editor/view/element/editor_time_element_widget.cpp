/*
 * Builds the property panel of a date element and keeps it in step with that element. The
 * constructor lays out every row in one scrolling column and binds the day and minute fields to
 * their notifiers through field syncs. It then loads once and leaves later updates to
 * followElement: a full load on reselection, a partial load on each document change, and refresh
 * on each state change. Each edit checks that the element is still the last selected one, writes
 * through the controller, then shows the element's text again, since a partial load leaves the
 * content box alone. m_guard, shared with the style block, keeps the change listeners silent while
 * values are loaded or rows are taken down.
 */
#include "feature/editor/view/element/editor_time_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_element_date_dialog.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "feature/editor/view/common/editor_element_time_picker_view_dialog.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/editor_text_style_block.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_text_form_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/date/date_element_config.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tessivane::editor {

namespace {

constexpr int kTimeContentHeight = 54;
/// The column's width less room for its scroll bar.
constexpr int kTimeContentWidth = 255;

std::shared_ptr<const zuno::editor::DateElementConfig> dateModelOf(const zuno::editor::ElementWidgetPtr &element)
{
    // Gives null when there is no element or valueAs gives none; every method below then does
    // nothing.
    return element ? element->controller().valueAs<zuno::editor::DateElementConfig>() : nullptr;
}

} // namespace

EditorTimeElementWidget::EditorTimeElementWidget(zuno::editor::LabelEditorConfigController &controller,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(read<EditorBloc>(parent))
    , m_element(m_bloc.state().selectElement())
    , m_ratio(controller.getCanvasRatio())
    , m_timeTypes(ResourceData::dateTimeTypeList())
{
    setObjectName(QStringLiteral("timePanel"));
    using namespace ElementPanelKit;
    const S &s = S::current();
    // These holders carry what the content box and the two shift fields show; load fills them and
    // the shift listeners read their changes.
    m_content = new InputValueNotifier({}, this);
    m_days = new InputValueNotifier({}, this);
    m_minutes = new InputValueNotifier({}, this);

    // scrollColumn gives this panel its layout; the rows' parent is the content widget inside the
    // scroll area, which is what parentWidget returns here.
    QVBoxLayout *column = scrollColumn(this);
    QWidget *content = column->parentWidget();
    const auto add = rowAdder(column);
    add(new EditorElementTypeWidget(QStringLiteral("edit_time_nor.svg"), s.editor_time(), content));
    add(divider(content));

    m_contentField = new InputTextFormWidget(QSize(kTimeContentWidth, kTimeContentHeight), 3, true, m_content, true, {}, {});
    m_contentField->setObjectName(QStringLiteral("content"));
    add(titled(s.data_source(), m_contentField, content));

    const QSize combo = EditorElementComboBoxWidget::kPanelSize;
    m_timeTypeField = new EditorElementComboBoxWidget(combo, {}, [this](QMouseEvent *) { openTimeTypes(); });
    m_timeTypeField->setObjectName(QStringLiteral("timeType"));
    add(titled(s.time_type(), m_timeTypeField, content));
    m_formatField = new EditorElementComboBoxWidget(combo, {}, [this](QMouseEvent *) { openPatterns(); });
    m_formatField->setObjectName(QStringLiteral("timeFormat"));
    add(titled(s.date_format(), m_formatField, content));
    m_momentField = new EditorElementComboBoxWidget(combo, {}, [this](QMouseEvent *) { openDateDialog(); });
    m_momentField->setObjectName(QStringLiteral("moment"));
    // The moment row is kept as a member because refresh hides it while the element uses the
    // system time.
    m_momentRow = titled(s.select_time(), m_momentField, content);
    add(m_momentRow);

    auto *shifts = new QWidget(content);
    auto *shiftRow = new QHBoxLayout(shifts);
    shiftRow->setContentsMargins(0, 0, 0, 0);
    shiftRow->setSpacing(25);
    const QSize half(kHalfWidth, kFieldHeight);
    m_dayField = new InputCountWidget(half, {}, false, InputType::Integer, m_days, {}, true);
    m_dayField->setObjectName(QStringLiteral("dayShift"));
    shiftRow->addWidget(titled(s.day_shift(), m_dayField, shifts));
    m_minuteField = new InputCountWidget(half, {}, false, InputType::Integer, m_minutes, {}, true);
    m_minuteField->setObjectName(QStringLiteral("minuteShift"));
    shiftRow->addWidget(titled(s.minute_shift(), m_minuteField, shifts));
    shiftRow->addStretch(1);
    add(shifts);

    // The style block gets this panel's guard by reference and the same isCurrent check, so the
    // same load scopes silence it; false makes a typed font size go to every selected text and
    // date element.
    m_style = new EditorTextStyleBlock(controller, m_bloc, m_element, m_ratio, m_guard, [this] { return isCurrent(); },
                                       false, content);
    add(m_style);
    add(divider(content));
    m_position = new EditorElementPositionBlock(m_element, content);
    add(m_position);

    // The syncs must exist before load(true), which dereferences them.
    m_daySync.emplace(countFieldSync(m_dayField, m_days));
    m_minuteSync.emplace(countFieldSync(m_minuteField, m_minutes));
    load(true);
    // The listeners are attached after the first load, though the guard would keep them silent
    // during it anyway.
    listen(m_days, m_guard, this, [this](const QString &text) { onShift(true, text); });
    listen(m_minutes, m_guard, this, [this](const QString &text) { onShift(false, text); });
    // The element's text changes every second under the current time: the box keeps the text it
    // was loaded with, or that a change of this panel gave it; the other fields follow undo and
    // the like.
    ElementPanelKit::followElement(
        m_bloc, controller, this, m_element, [this](bool all) { load(all); }, [this] { refresh(); });
}

EditorTimeElementWidget::~EditorTimeElementWidget()
{
    // Takes the rows down under the guard, so a shift field that loses focus while being deleted
    // cannot write its text to the element.
    ElementPanelKit::closeRows(this, m_guard);
}

bool EditorTimeElementWidget::isCurrent() const
{
    // The panel edits only the last element of the selection; once another is selected, every edit
    // below is dropped.
    return ElementPanelKit::isLastSelected(m_controller.selectElementList(), m_element);
}

void EditorTimeElementWidget::load(bool all)
{
    const auto date = dateModelOf(m_element);
    if (!date) {
        return;
    }
    // Everything written to the holders until this method returns happens inside the load scope,
    // so the listeners do not turn it into edits.
    const auto loading = m_guard.load();
    if (all) {
        m_content->setValue(date->content);
    }
    m_daySync->load(QString::number(date->dayOffset), all);
    m_minuteSync->load(QString::number(date->minuteOffset), all);
    m_style->load(all);
    // Every field gets the element's key as its refresh key; a changed key makes a field show its
    // holder's value again.
    const QString key = date->key.toString();
    m_contentField->setRefreshKey(key);
    m_dayField->setRefreshKey(key);
    m_minuteField->setRefreshKey(key);
    m_style->setResetKey(key);
    refresh();
}

void EditorTimeElementWidget::refresh()
{
    const auto date = dateModelOf(m_element);
    if (!date) {
        return;
    }
    // Entries are matched only by whether they use the system time, so the first entry with the
    // same flag names the type; if none matches, the field keeps its old text.
    for (const TimeTypeComboBoxModel &option : std::as_const(m_timeTypes)) {
        if (option.dateTimeType.isSystem() == date->timeType.isSystem()) {
            m_timeTypeField->setText(option.name);
            break;
        }
    }
    m_formatField->setText(date->timeFormat);
    m_momentRow->setVisible(!date->timeType.isSystem());
    const QString picked = m_bloc.state().dataStr;
    // The moment shown comes from the editor state, not from the element; an empty one shows the
    // prompt instead.
    m_momentField->setText(picked.isEmpty() ? S::current().select_time() : picked);
}

void EditorTimeElementWidget::onShift(bool days, const QString &text)
{
    const auto date = dateModelOf(m_element);
    // parseNumber refuses blanks, a lone sign and non-finite numbers, so such text changes
    // nothing.
    const std::optional<double> value = ElementPanelKit::parseNumber(text);
    if (!date || !value || !isCurrent()) {
        return;
    }
    // A shift beyond what a date can hold is refused by the element; keep the number in range
    // of an int before handing it over.
    const double whole = std::clamp(std::trunc(*value), -2.0e9, 2.0e9);
    // trunc cuts toward zero: "2.9" gives 2 and "-2.9" gives -2, while "5e9" is first clamped to
    // 2000000000.
    const int shift = int(whole);
    // An offset equal to the stored one writes nothing and records no undo step.
    if (days && shift != date->dayOffset) {
        m_controller.updateDateElementDayOffset(shift);
    } else if (!days && shift != date->minuteOffset) {
        m_controller.updateDateElementMinuteOffset(shift);
    } else {
        return;
    }
    // The sync records what the element holds after the write, so the next load does not take it
    // for a change made elsewhere.
    if (const auto now = dateModelOf(m_element)) {
        (days ? m_daySync : m_minuteSync)->applied(QString::number(days ? now->dayOffset : now->minuteOffset));
    }
    // The content text depends on the offset and a partial load leaves the content box alone, so
    // it is shown here.
    showContent();
}

void EditorTimeElementWidget::showContent()
{
    if (const auto date = dateModelOf(m_element)) {
        m_content->setValue(date->content);
    }
}

void EditorTimeElementWidget::chooseTimeType(int row)
{
    // A row outside the list is ignored.
    if (row >= 0 && row < m_timeTypes.size() && isCurrent()) {
        m_controller.updateDateElementTimeType(m_timeTypes.at(row).dateTimeType);
        showContent();
    }
}

void EditorTimeElementWidget::choosePattern(const QString &pattern)
{
    if (isCurrent()) {
        m_controller.updateDateElementTimeFormat(pattern);
        showContent();
    }
}

void EditorTimeElementWidget::openTimeTypes()
{
    const auto date = dateModelOf(m_element);
    // Stays -1 when there is no date element or no entry shares its system-time flag.
    int selected = -1;
    for (int i = 0; date && i < m_timeTypes.size(); ++i) {
        if (m_timeTypes.at(i).dateTimeType.isSystem() == date->timeType.isSystem()) {
            selected = i;
            break;
        }
    }
    EditorComboBoxDialog(OverlayDialog::newTag(), EditorElementComboBoxWidget::kPanelSize.width(), selected,
                         EditorComboBoxDialog::rowsOf(m_timeTypes),
                         [self = QPointer<EditorTimeElementWidget>(this)](int row) {
                             if (self) {
                                 self->chooseTimeType(row);
                             }
                         })
        .show(m_timeTypeField);
}

void EditorTimeElementWidget::openPatterns()
{
    const auto date = dateModelOf(m_element);
    // Without a date element the picker starts from an empty pattern.
    EditorElementTimePickerViewDialog(date ? date->timeFormat : QString(),
                                      [self = QPointer<EditorTimeElementWidget>(this)](const QString &pattern) {
                                          if (self) {
                                              self->choosePattern(pattern);
                                          }
                                      },
                                      OverlayDialog::newTag())
        .show(m_formatField);
}

void EditorTimeElementWidget::openDateDialog()
{
    const EditorState &state = m_bloc.state();
    // No callback is given here; the moment field's text comes from the state's dataStr, which
    // refresh reads on every state change.
    EditorElementDateDialog(OverlayDialog::newTag(), state.dataStr, state.timeStr).show(m_momentField);
}

} // namespace tessivane::editor
