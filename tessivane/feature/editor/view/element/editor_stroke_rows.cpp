/*
 * Shows and edits the line type and line width of the owning panel's element only through the
 * Access callbacks it is given. The type row opens a list dialog over the line types from
 * ResourceData. The width row converts between stored canvas pixels and millimetres with one
 * decimal, using the canvas ratio. The owner calls load to fill the width field and refresh to
 * redraw the type name.
 */
#include "feature/editor/view/element/editor_stroke_rows.h"

#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessivane::editor {

EditorStrokeRows::EditorStrokeRows(double canvasRatio, const PanelLoadGuard &guard, Access access, QWidget *parent)
    : QWidget(parent)
    , m_ratio(canvasRatio)
    , m_access(std::move(access))
    , m_options(ResourceData::lineTypeList())
{
    setObjectName(QStringLiteral("strokeRows"));
    using namespace ElementPanelKit;
    const S &s = S::current();
    m_width = new InputValueNotifier({}, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    m_typeField = new EditorElementComboBoxWidget(EditorElementComboBoxWidget::kPanelSize, {},
                                                  [this](QMouseEvent *) { openTypes(); });
    m_typeField->setObjectName(QStringLiteral("lineType"));
    column->addWidget(titled(s.line_type(), m_typeField, this));
    m_widthField = new InputCountWidget(EditorElementComboBoxWidget::kPanelSize, {}, false, InputType::LineWidth,
                                        m_width, {}, true);
    m_widthField->setObjectName(QStringLiteral("lineWidth"));
    column->addWidget(titled(s.line_width(), m_widthField, this));
    m_widthSync.emplace(countFieldSync(m_widthField, m_width));
    listen(m_width, guard, this, [this](const QString &text) { onWidth(text); });
}

QString EditorStrokeRows::widthText(double pixels) const
{
    return ElementPanelKit::fieldText(ElementPanelKit::pixelsToMillimetres(pixels, m_ratio), 1);
}

int EditorStrokeRows::indexOf(const zuno::editor::LineType &type) const
{
    // Linear search, where the first option with an equal line type wins.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).lineType == type) {
            return i;
        }
    }
    return -1;
}

void EditorStrokeRows::load(bool all)
{
    const std::optional<Stroke> stroke = m_access.current();
    if (!stroke) {
        // With no stroke the width field keeps whatever it showed before.
        return;
    }
    m_widthSync->load(widthText(stroke->lineWidth), all);
    refresh();
}

void EditorStrokeRows::setResetKey(const QString &key)
{
    m_widthField->setRefreshKey(key);
}

void EditorStrokeRows::refresh()
{
    const std::optional<Stroke> stroke = m_access.current();
    if (stroke) {
        const int index = indexOf(stroke->lineType);
        // A line type that is not among the options blanks the field instead of leaving a stale
        // name.
        m_typeField->setText(index < 0 ? QString() : m_options.at(index).name);
    }
}

void EditorStrokeRows::openTypes()
{
    const std::optional<Stroke> stroke = m_access.current();
    // selected is -1 when there is no stroke or its line type is not listed.
    const int selected = stroke ? indexOf(stroke->lineType) : -1;
    EditorComboBoxDialog(OverlayDialog::newTag(), EditorElementComboBoxWidget::kPanelSize.width(), selected,
                         EditorComboBoxDialog::rowsOf(m_options),
                         [self = QPointer<EditorStrokeRows>(this)](int position) {
                             if (self && position >= 0 && position < self->m_options.size()
                                 && self->m_access.current()) {
                                 self->m_access.setType(self->m_options.at(position).lineType);
                             }
                         })
        .show(m_typeField);
}

void EditorStrokeRows::onWidth(const QString &text)
{
    const std::optional<Stroke> stroke = m_access.current();
    if (!stroke) {
        return;
    }
    // The comparison is made in millimetres with one decimal, as shown, so only a typed value that
    // differs from the shown width yields a number.
    const auto value = ElementPanelKit::changedValue(text, ElementPanelKit::pixelsToMillimetres(stroke->lineWidth, m_ratio), 1);
    if (value) {
        // The value is converted back to canvas pixels before it is written, and setWidth does
        // nothing unless the element is still the primary one.
        m_access.setWidth(ElementPanelKit::millimetresToPixels(*value, m_ratio));
        if (const std::optional<Stroke> now = m_access.current()) {
            // The field is given the width read back after the write.
            m_widthSync->applied(widthText(now->lineWidth));
        }
    }
}

} // namespace tessivane::editor
