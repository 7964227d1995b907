/*
 * Builds the icon panel: a header, a divider and a position block bound to the element that is
 * selected when the panel is made.
 */
#include "feature/editor/view/element/editor_icon_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/element_panel_kit.h"
#include "generated/l10n.h"

#include <QVBoxLayout>

namespace tessivane::editor {

// Read once from the parent's bloc and kept for the panel's lifetime.
EditorIconElementWidget::EditorIconElementWidget(QWidget *parent)
    : QWidget(parent)
    , m_element(read<EditorBloc>(parent).state().selectElement())
{
    setObjectName(QStringLiteral("iconPanel"));
    using namespace ElementPanelKit;
    QVBoxLayout *column = scrollColumn(this);
    QWidget *content = column->parentWidget();
    // Fixed indexes put the header, divider and block first and in this order, ahead of any item
    // already in the column.
    column->insertWidget(0, new EditorElementTypeWidget(QStringLiteral("edit_icon_nor.svg"), S::current().editor_icon(), content));
    column->insertWidget(1, divider(content));
    // The block follows the element itself: every move or resize of the icon shows at once.
    m_position = new EditorElementPositionBlock(m_element, content);
    column->insertWidget(2, m_position);
}

EditorIconElementWidget::~EditorIconElementWidget() = default;

} // namespace tessivane::editor
