/*
 * Builds the property panel of a shape element and keeps it in step with the element that was
 * selected when the panel was made. The line type and width rows come from EditorStrokeRows, bound
 * to the shape config through setters that act only while this element is the primary selection.
 * The corner radius field is handled here. load fills every field under the panel's guard, refresh
 * redraws only what depends on the config, and followElement calls them when the element or the
 * selection changes.
 */
#include "feature/editor/view/element/editor_shape_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/editor_stroke_rows.h"
#include "generated/l10n.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/shape/shape_element_config.h>

#include <QVBoxLayout>

namespace tessivane::editor {

EditorShapeElementWidget::EditorShapeElementWidget(zuno::editor::LabelEditorConfigController &controller,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(read<EditorBloc>(parent))
    , m_element(m_bloc.state().selectElement())
    , m_ratio(controller.getCanvasRatio())
{
    setObjectName(QStringLiteral("shapePanel"));
    using namespace ElementPanelKit;
    const S &s = S::current();
    m_radius = new InputValueNotifier({}, this);

    QVBoxLayout *column = scrollColumn(this);
    QWidget *content = column->parentWidget();
    const auto add = rowAdder(column);
    add(new EditorElementTypeWidget(QStringLiteral("edit_shape_nor.svg"), s.editor_shape(), content));
    add(divider(content));
    m_stroke = new EditorStrokeRows(
        m_ratio,
        m_guard,
        EditorStrokeRows::accessOf<zuno::editor::ShapeElementConfig>(
            m_element,
            [this] { return isCurrent(); },
            [this](double pixels) { m_controller.updateShapeElementLineWidth(pixels); },
            [this](const zuno::editor::LineType &type) { m_controller.updateShapeElementLineType(type); }),
        content);
    add(m_stroke);
    m_radiusField = new InputCountWidget(EditorElementComboBoxWidget::kPanelSize, {}, false, InputType::Integer,
                                         m_radius, {}, true);
    m_radiusField->setObjectName(QStringLiteral("radius"));
    m_radiusRow = titled(s.round_radius(), m_radiusField, content);
    add(m_radiusRow);
    add(divider(content));
    m_position = new EditorElementPositionBlock(m_element, content);
    add(m_position);

    // Must exist before load below, which writes through it.
    m_radiusSync.emplace(countFieldSync(m_radiusField, m_radius));
    // The first fill replaces the text of every field, and the radius listener is connected only
    // after it.
    load(true);
    listen(m_radius, m_guard, this, [this](const QString &text) { onRadius(text); });
    ElementPanelKit::followElement(
        m_bloc, controller, this, m_element, [this](bool all) { load(all); }, [this] { refresh(); });
}

EditorShapeElementWidget::~EditorShapeElementWidget()
{
    ElementPanelKit::closeRows(this, m_guard);
}

bool EditorShapeElementWidget::isCurrent() const
{
    return ElementPanelKit::isLastSelected(m_controller.selectElementList(), m_element);
}

void EditorShapeElementWidget::load(bool all)
{
    // Nothing is read or written when the element is gone or its config is not a shape config.
    const auto shape = m_element ? m_element->controller().valueAs<zuno::editor::ShapeElementConfig>() : nullptr;
    if (!shape) {
        return;
    }
    // Kept alive until load returns, so the fill happens under the same guard the value listeners
    // were given.
    const auto loading = m_guard.load();
    m_stroke->load(all);
    // The radius is shown as a whole number, and the config's key becomes the reset key of both
    // the stroke width field and the radius field.
    m_radiusSync->load(ElementPanelKit::fieldText(shape->radius, 0), all);
    const QString key = shape->key.toString();
    m_stroke->setResetKey(key);
    m_radiusField->setRefreshKey(key);
    refresh();
}

void EditorShapeElementWidget::refresh()
{
    const auto shape = m_element ? m_element->controller().valueAs<zuno::editor::ShapeElementConfig>() : nullptr;
    if (shape) {
        // Only a rounded rectangle has a corner radius; other shape types hide the row.
        m_radiusRow->setVisible(shape->shapeType == zuno::editor::ShapeType::RoundRect);
        m_stroke->refresh();
    }
}

void EditorShapeElementWidget::onRadius(const QString &text)
{
    const auto shape = m_element ? m_element->controller().valueAs<zuno::editor::ShapeElementConfig>() : nullptr;
    // An edit that arrives while another element is the primary selection is dropped.
    if (!shape || !isCurrent()) {
        return;
    }
    // changedValue yields a number only when the text differs from the stored radius shown with
    // zero decimals, e.g. a radius of 4 with "4" typed writes nothing, while "6" writes 6.
    if (const auto value = ElementPanelKit::changedValue(text, shape->radius, 0)) {
        m_controller.updateShapeElementRadius(*value);
        if (const auto now = m_element->controller().valueAs<zuno::editor::ShapeElementConfig>()) {
            // The field is told the radius read back after the update, not the typed text.
            m_radiusSync->applied(ElementPanelKit::fieldText(now->radius, 0));
        }
    }
}

} // namespace tessivane::editor
