/*
 * Builds the line panel from a direction-based header, the shared stroke rows and a position
 * block, all bound to the element selected at construction. The stroke rows read and write through
 * accessors that send width and type changes to the editor controller, and only while isCurrent
 * holds. load fills the rows under the load guard; followElement calls it again, or only refreshes
 * the stroke rows, as the element changes. The destructor closes the rows using the same guard.
 */
#include "feature/editor/view/element/editor_line_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/editor_stroke_rows.h"
#include "generated/l10n.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/line/line_element_config.h>

#include <QVBoxLayout>

namespace tessivane::editor {

EditorLineElementWidget::EditorLineElementWidget(zuno::editor::LabelEditorConfigController &controller,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(read<EditorBloc>(parent))
    , m_element(m_bloc.state().selectElement())
    , m_ratio(controller.getCanvasRatio())
{
    setObjectName(QStringLiteral("linePanel"));
    using namespace ElementPanelKit;
    const auto line = m_element ? m_element->controller().valueAs<zuno::editor::LineElementConfig>() : nullptr;
    // Without a line configuration the header falls back to a horizontal line.
    const auto [icon, title] = headerFor(line ? line->lineDirection : zuno::editor::LineDirection::Horizontal);

    QVBoxLayout *column = scrollColumn(this);
    QWidget *content = column->parentWidget();
    const auto add = rowAdder(column);
    add(new EditorElementTypeWidget(icon, title, content));
    add(divider(content));
    // Writes go through the accessors only while this panel's element is the last selected one.
    m_stroke = new EditorStrokeRows(
        m_ratio,
        m_guard,
        EditorStrokeRows::accessOf<zuno::editor::LineElementConfig>(
            m_element,
            [this] { return isCurrent(); },
            [this](double pixels) { m_controller.updateLineElementLineWidth(pixels); },
            [this](const zuno::editor::LineType &type) { m_controller.updateLineElementLineType(type); }),
        content);
    add(m_stroke);
    add(divider(content));
    m_position = new EditorElementPositionBlock(m_element, content);
    add(m_position);

    // First fill of all rows; later calls come from followElement with all set as it decides.
    load(true);
    ElementPanelKit::followElement(
        m_bloc, controller, this, m_element, [this](bool all) { load(all); }, [this] { m_stroke->refresh(); });
}

EditorLineElementWidget::~EditorLineElementWidget()
{
    // The rows are closed with the load guard before the panel's children are destroyed.
    ElementPanelKit::closeRows(this, m_guard);
}

std::pair<QString, QString> EditorLineElementWidget::headerFor(zuno::editor::LineDirection direction)
{
    const S &s = S::current();
    switch (direction) {
    case zuno::editor::LineDirection::Vertical:
        return {QStringLiteral("edit_ver_line_nor.svg"), s.editor_vertical_line()};
    case zuno::editor::LineDirection::LeanInRight:
        return {QStringLiteral("edit_right_line_nor.svg"), s.editor_slanting_right_line()};
    case zuno::editor::LineDirection::LeanInLeft:
        return {QStringLiteral("edit_oline_nor.svg"), s.editor_slanting_left_line()};
    case zuno::editor::LineDirection::Horizontal:
        break;
    }
    // Reached for Horizontal and for any direction not listed above.
    return {QStringLiteral("edit_hor_line_nor.svg"), s.editor_horizontal_line()};
}

bool EditorLineElementWidget::isCurrent() const
{
    // True when the element this panel was built for is the last one in the controller's
    // selection.
    return ElementPanelKit::isLastSelected(m_controller.selectElementList(), m_element);
}

void EditorLineElementWidget::load(bool all)
{
    const auto line = m_element ? m_element->controller().valueAs<zuno::editor::LineElementConfig>() : nullptr;
    if (!line) {
        return;
    }
    // Held while the rows are written; the key is passed after the load.
    const auto loading = m_guard.load();
    m_stroke->load(all);
    m_stroke->setResetKey(line->key.toString());
}

} // namespace tessivane::editor
