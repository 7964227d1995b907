/*
 * Builds the alignment picker: a title over a row holding one AlignOption per entry of
 * ResourceData::alignList. Each option paints its selected or normal SVG by comparing its own type
 * with currentAlign(). A tap calls choose, which routes the change by the kind of the element's
 * controller and then repaints every option. A listener on the element's controller, added in the
 * constructor and removed in the destructor, also repaints the options, so changes made elsewhere
 * show up. With no element, no option is marked and taps do nothing.
 */
#include "feature/editor/view/common/editor_element_align_text_widget.h"

#include "common/text_style_builder.h"
#include "widget/editor_picker_row.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using zuno::editor::TextAlignType;

/// One alignment option: its icon, the selected one while it is current.
class AlignOption final : public QWidget
{
public:
    AlignOption(TextAlignTypeModel model,
                std::function<std::optional<TextAlignType>()> current,
                std::function<void()> onTap,
                QWidget *parent)
        : QWidget(parent)
        , m_model(std::move(model))
        , m_current(std::move(current))
        , m_onTap(std::move(onTap))
    {
        setFixedSize(EditorElementAlignTextWidget::kIcon, EditorElementAlignTextWidget::kIcon);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The current alignment is read again on each paint and not cached, so a plain update() is
        // enough to move the mark; a nullopt matches no option.
        const bool selected = m_current() == m_model.alignType;
        QSvgRenderer icon(QStringLiteral(":/assets/mac/") + (selected ? m_model.selectedIcon : m_model.normalIcon));
        icon.render(&painter, QRectF(rect()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left-button release that is still inside the icon counts, so a press dragged off
        // the option does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    TextAlignTypeModel m_model;
    std::function<std::optional<TextAlignType>()> m_current;
    std::function<void()> m_onTap;
};

} // namespace

EditorElementAlignTextWidget::EditorElementAlignTextWidget(zuno::editor::ElementWidgetPtr element,
                                                           zuno::editor::LabelEditorConfigController &controller,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_element(std::move(element))
    , m_controller(controller)
{
    setObjectName(QStringLiteral("editorAlignText"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new QLabel(S::current().align(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::grey()}).applyTo(title);
    column->addWidget(title);
    const QList<TextAlignTypeModel> &options = ResourceData::alignList();
    auto *row = new EditorPickerRow(this);
    row->setObjectName(QStringLiteral("alignments"));
    // Each icon takes one gap, plus one trailing gap to match the margins: with five options the
    // row is 5 * (15 + 19) + 19 = 189 pixels wide.
    row->setFixedSize(int(options.size()) * (kIcon + kGap) + kGap, kRowHeight);
    auto *icons = new QHBoxLayout(row);
    icons->setContentsMargins(kGap, 0, kGap, 0);
    icons->setSpacing(kGap);
    for (const TextAlignTypeModel &model : options) {
        // The type is captured by value for each option, while the getter goes through this, so
        // each paint reads the live element.
        auto *option = new AlignOption(
            model, [this] { return currentAlign(); }, [this, type = model.alignType] { choose(type); }, row);
        // The names run align0, align1, … in list order, because the size is read before the
        // append.
        option->setObjectName(QStringLiteral("align%1").arg(m_options.size()));
        m_options.append(option);
        icons->addWidget(option, 0, Qt::AlignVCenter);
    }
    column->addWidget(row, 0, Qt::AlignLeft);
    if (m_element) {
        // The id is kept so the destructor can remove the listener; without that removal the
        // callback could run on a destroyed widget.
        m_listener = m_element->controller().addListener([this] {
            for (QWidget *option : std::as_const(m_options)) {
                option->update();
            }
        });
    }
}

EditorElementAlignTextWidget::~EditorElementAlignTextWidget()
{
    if (m_element) {
        m_element->controller().removeListener(m_listener);
    }
}

std::optional<TextAlignType> EditorElementAlignTextWidget::currentAlign() const
{
    if (!m_element) {
        return std::nullopt;
    }
    const zuno::editor::BaseElementController &controller = m_element->controller();
    // A text config is checked first; a table falls back to its first selected cell, and a table
    // with no selected cell gives nullopt.
    if (const auto text = controller.valueAs<zuno::editor::TextElementConfig>()) {
        return text->alignType;
    }
    if (const auto table = controller.valueAs<zuno::editor::TableElementConfig>()) {
        const auto cells = table->getSelectTextElement();
        if (!cells.isEmpty()) {
            return cells.first()->alignType;
        }
    }
    return std::nullopt;
}

void EditorElementAlignTextWidget::choose(TextAlignType type)
{
    if (!m_element) {
        return;
    }
    zuno::editor::BaseElementController &controller = m_element->controller();
    // A text element is changed through the label controller, a table through its own controller;
    // any other kind is left unchanged.
    if (controller.valueAs<zuno::editor::TextElementConfig>()) {
        m_controller.updateTextElementAlignType(type);
    } else if (auto *table = dynamic_cast<zuno::editor::TableElementController *>(&controller)) {
        table->updateTextAlign(type);
    }
    // The options repaint at once, so the mark moves even if no listener fires.
    for (QWidget *option : std::as_const(m_options)) {
        option->update();
    }
}

} // namespace tessivane
