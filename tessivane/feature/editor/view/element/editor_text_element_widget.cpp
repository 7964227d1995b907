/*
 * Builds the text element's property panel and keeps its prefix and suffix fields in step with the
 * element that was selected when the panel was created. The constructor stacks the type header, a
 * data-source slot, the prefix and suffix row, the shared EditorTextStyleBlock and the position
 * block into one scrolling column. Selection or data-source changes in the EditorBloc call
 * load(true), and document changes call load(false). Typed prefix and suffix text goes through
 * onAffix to the controller. The panel's guard is shared with the style block, so one load covers
 * both.
 */
#include "feature/editor/view/element/editor_text_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_data_source_element_widget.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/editor_text_style_block.h"
#include "generated/l10n.h"
#include "widget/input_text_form_widget.h"
#include "widget/input_value_notifier.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivane::editor {

EditorTextElementWidget::EditorTextElementWidget(zuno::editor::LabelEditorConfigController &controller,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(read<EditorBloc>(parent))
    , m_element(m_bloc.state().selectElement())
    , m_ratio(controller.getCanvasRatio())
{
    setObjectName(QStringLiteral("textPanel"));
    using namespace ElementPanelKit;
    const S &s = S::current();
    m_prefix = new InputValueNotifier({}, this);
    m_suffix = new InputValueNotifier({}, this);

    QVBoxLayout *column = scrollColumn(this);
    QWidget *content = column->parentWidget();
    const auto add = rowAdder(column);
    add(new EditorElementTypeWidget(QStringLiteral("edit_text_nor.svg"), s.editor_text(), content));
    add(divider(content));
    m_dataSourceSlot = new QWidget(content);
    m_dataSourceSlot->setObjectName(QStringLiteral("dataSourceSlot"));
    auto *slotLayout = new QVBoxLayout(m_dataSourceSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(new EditorDataSourceElementWidget(controller, m_bloc, m_dataSourceSlot));
    add(m_dataSourceSlot);
    add(divider(content));

    auto *affixes = new QWidget(content);
    auto *affixRow = new QHBoxLayout(affixes);
    affixRow->setContentsMargins(0, 0, 0, 0);
    affixRow->setSpacing(25);
    const QSize half(kHalfWidth, kFieldHeight);
    m_prefixField = new InputTextFormWidget(half, 1, false, m_prefix, true, {}, {});
    m_prefixField->setObjectName(QStringLiteral("prefix"));
    affixRow->addWidget(titled(s.editor_prefix(), m_prefixField, affixes));
    m_suffixField = new InputTextFormWidget(half, 1, false, m_suffix, true, {}, {});
    m_suffixField->setObjectName(QStringLiteral("suffix"));
    affixRow->addWidget(titled(s.editor_suffix(), m_suffixField, affixes));
    affixRow->addStretch(1);
    add(affixes);

    m_style = new EditorTextStyleBlock(controller, m_bloc, m_element, m_ratio, m_guard, [this] { return isCurrent(); },
                                       true, content);
    add(m_style);
    add(divider(content));
    m_position = new EditorElementPositionBlock(m_element, content);
    add(m_position);

    // The syncs must exist before load(true), because load dereferences them without checking.
    m_prefixSync.emplace(m_prefix, m_prefixField->editor());
    m_suffixSync.emplace(m_suffix, m_suffixField->editor());
    // Fields are filled before the listeners below are attached, and load also holds the same
    // guard that is handed to listen.
    load(true);
    listen(m_prefix, m_guard, this, [this](const QString &text) { onAffix(true, text); });
    listen(m_suffix, m_guard, this, [this](const QString &text) { onAffix(false, text); });
    m_bloc.listen(this, ElementPanelKit::whileAlive(this, [this](const EditorState &previous, const EditorState &current) {
        onState(previous, current);
    }));
    // A document change reloads with all set to false, unlike the full reload that selection
    // changes trigger.
    connect(&controller, &zuno::editor::LabelEditorConfigController::documentChanged, this, [this] { load(false); });
}

EditorTextElementWidget::~EditorTextElementWidget()
{
    // Rows are closed under this panel's guard before the child widgets go away.
    ElementPanelKit::closeRows(this, m_guard);
}

bool EditorTextElementWidget::isCurrent() const
{
    // Edits are sent only while this panel's element is the last one in the controller's selection
    // list, so a stale panel never writes.
    return ElementPanelKit::isLastSelected(m_controller.selectElementList(), m_element);
}

void EditorTextElementWidget::load(bool all)
{
    // A null element or one whose value is not a TextElementConfig leaves every field as it is.
    const auto text = m_element ? m_element->controller().valueAs<zuno::editor::TextElementConfig>() : nullptr;
    if (!text) {
        return;
    }
    const auto loading = m_guard.load();
    m_prefixSync->load(text->prefixContent, all);
    m_suffixSync->load(text->suffixContent, all);
    m_style->load(all);
    // The element key becomes the refresh key of every field, so fields loaded for a different
    // element are reset rather than kept.
    m_resetKey = text->key.toString();
    m_prefixField->setRefreshKey(m_resetKey);
    m_suffixField->setRefreshKey(m_resetKey);
    m_style->setResetKey(m_resetKey);
}

void EditorTextElementWidget::onState(const EditorState &previous, const EditorState &current)
{
    if (current.selectElementList != previous.selectElementList
        || current.dataSourceIndex != previous.dataSourceIndex) {
        // Other state changes are ignored, and a reload only happens when the bloc still has this
        // panel's element selected.
        if (current.selectElement() == m_element) {
            load(true);
        }
    }
}

void EditorTextElementWidget::onAffix(bool prefix, const QString &text)
{
    const auto current = m_element ? m_element->controller().valueAs<zuno::editor::TextElementConfig>() : nullptr;
    if (!current || !isCurrent()) {
        return;
    }
    // Text equal to the stored content is not sent, so focusing a field and leaving it adds no
    // undo step.
    if (prefix && text != current->prefixContent) {
        m_controller.updateTextElementPrefix(text);
        // The sync is told the value was written, so the next load does not treat it as a pending
        // edit.
        m_prefixSync->applied(text);
    } else if (!prefix && text != current->suffixContent) {
        m_controller.updateTextElementSuffix(text);
        m_suffixSync->applied(text);
    }
}

} // namespace tessivane::editor
