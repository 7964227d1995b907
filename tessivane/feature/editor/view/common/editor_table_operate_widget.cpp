/*
 * Builds the table element's toolbar: a bordered row of TableOperateItemView buttons, one per
 * entry of ResourceData::tableOperateList(). Buttons report pointer enter, leave and left press to
 * EditorTableOperateWidget, which shows the button's hint, posts the hovered index to the
 * EditorBloc and runs the operation on the selected element's TableElementController. Icons are
 * recomputed by refresh from the table's config and the hovered index; refresh runs at
 * construction, on every bloc state change, on document changes of the controller present at
 * construction, and after each handled press.
 */
#include "feature/editor/view/common/editor_table_operate_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_operate_hint_dialog.h"
#include "widget/editor_picker_row.h"
#include "model/data/resource_data.h"
#include "widget/svg_icon.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/table/table_element_controller.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace tessivane::editor {

using zuno::editor::TableElementController;

/// One button of the toolbar: its current picture; the pointer entering, leaving and pressing it
/// is told to the toolbar.
class TableOperateItemView final : public QWidget
{
public:
    // index also picks the accessible name from the toolbar's items, so it must be in range.
    TableOperateItemView(EditorTableOperateWidget &bar, int index, QWidget *parent)
        : QWidget(parent)
        , m_bar(bar)
        , m_index(index)
    {
        setFixedSize(EditorTableOperateWidget::kItemWidth, EditorTableOperateWidget::kItemHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(bar.items().at(index).name);
    }

    void setIcon(const QString &icon)
    {
        // Repaints only on a real change, so refreshing after every state change leaves unchanged
        // buttons alone.
        if (icon != m_icon) {
            m_icon = icon;
            update();
        }
    }
    const QString &icon() const { return m_icon; }
    // Each button owns its hint bubble, so showing one button's hint does not move another's.
    EditorOperateHintDialog hint;

protected:
    void enterEvent(QEnterEvent *) override { m_bar.hoverItem(m_index, true); }
    void leaveEvent(QEvent *) override { m_bar.hoverItem(m_index, false); }
    // Only the left button runs the operation, and it runs on press, not on release.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_bar.operateClick(m_index);
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        constexpr int size = EditorTableOperateWidget::kIconSize;
        const QPixmap pixmap = SvgIcon::pixmap(m_icon, QSize(size, size), devicePixelRatioF());
        // An empty or unknown icon name gives a null pixmap, which draws nothing; otherwise the
        // icon is centred in the button.
        if (!pixmap.isNull()) {
            QPainter(this).drawPixmap(QPoint((width() - size) / 2, (height() - size) / 2), pixmap);
        }
    }

private:
    EditorTableOperateWidget &m_bar;
    int m_index;
    QString m_icon;
};

EditorTableOperateWidget::EditorTableOperateWidget(QWidget *parent)
    : QWidget(parent)
    , m_items(ResourceData::tableOperateList())
{
    setObjectName(QStringLiteral("tableOperate"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new EditorPickerRow(this);
    frame->setObjectName(QStringLiteral("tableOperateFrame"));
    // The frame's 1-px border takes a pixel on each side, hence the +2 and the 1-px margins: 6
    // items make the frame 6 × kItemWidth + 2 wide.
    frame->setFixedSize(kItemWidth * int(m_items.size()) + 2, kItemHeight + 2);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *view = new TableOperateItemView(*this, i, frame);
        // The object name drops the last underscore-separated part of the icon name, so a name
        // like table_merge_nor.svg gives table_merge.
        view->setObjectName(m_items.at(i).normalIcon.section(u'_', 0, -2));
        m_views.append(view);
        row->addWidget(view);
    }
    outer->addWidget(frame);
    // The stretch keeps the fixed-size frame on the left.
    outer->addStretch(1);

    EditorBloc &bloc = read<EditorBloc>(this);
    // A listener earlier in the same state change may have closed the panel holding this already.
    bloc.listen(this, [this, alive = QPointer<QObject>(this)](const EditorState &, const EditorState &) {
        if (alive) {
            refresh();
        }
    });
    // Cells are selected on the canvas without a new editor state.
    if (LabelEditorConfigController *document = bloc.state().editorConfigController) {
        // Only the controller present now is connected; a controller set later in the state is
        // not.
        connect(document, &LabelEditorConfigController::documentChanged, this, &EditorTableOperateWidget::refresh);
    }
    refresh();
}

EditorTableOperateWidget::~EditorTableOperateWidget() = default;

TableElementController *EditorTableOperateWidget::table() const
{
    // Null unless the primary selected element's controller is a table; callers then do nothing or
    // show the idle icons.
    const ElementWidgetPtr primary = read<EditorBloc>(this).state().selectElement();
    return primary ? dynamic_cast<TableElementController *>(&primary->controller()) : nullptr;
}

QString EditorTableOperateWidget::operateIcon(int index) const
{
    const EditorTableOperateModel &item = m_items.at(index);
    // The operation bar keeps its hovered item in the same editor field: only an item of this
    // toolbar under the pointer counts here.
    const int stateHovered = read<EditorBloc>(this).state().mouseOperationIndex;
    // E.g. with the pointer on this toolbar's item 2, m_hovered and the state both hold 2, so item
    // 2 counts as hovered; once another bar stores 5, the two differ and nothing here is hovered.
    const int hovered = stateHovered == m_hovered ? m_hovered : -1;
    const TableElementController *controller = table();
    const auto config = controller ? controller->config() : nullptr;
    switch (item.operateType) {
    case TableOperateType::Choice:
        // Choice shows its selected icon while hovered or while the table is in multiple mode.
        return hovered == index || (config && config->isMultiple) ? item.selectedIcon : item.normalIcon;
    case TableOperateType::Merge: {
        const auto selected = config ? config->getSelectTextElement() : QList<zuno::editor::TextElementConfigPtr>{};
        // Merge ignores hover: two or more selected cells offer merging, one merged cell offers
        // splitting, anything else shows the disabled icon.
        if (selected.size() >= 2) {
            return QStringLiteral("table_merge_nor.svg");
        }
        if (selected.size() == 1 && !selected.first()->isSingleCell()) {
            return QStringLiteral("table_split_sel.svg");
        }
        return QStringLiteral("table_merge_dis.svg");
    }
    default:
        return hovered == index ? item.selectedIcon : item.normalIcon;
    }
}

void EditorTableOperateWidget::operateClick(int index)
{
    TableElementController *controller = table();
    LabelEditorConfigController *document = read<EditorBloc>(this).state().editorConfigController;
    // Without a table or its config the press does nothing, not even a refresh.
    if (!controller || !controller->config()) {
        return;
    }
    const zuno::editor::ElementConfigPtr before = controller->value();
    switch (m_items.at(index).operateType) {
    case TableOperateType::Choice:
        // Choice toggles the table's multiple selection mode.
        controller->updateTableMultipleChange(!controller->config()->isMultiple);
        break;
    case TableOperateType::AddRow:
        controller->addRow();
        break;
    case TableOperateType::AddColumn:
        controller->addColumn();
        break;
    case TableOperateType::DeleteRow:
        controller->removeRow();
        break;
    case TableOperateType::DeleteColumn:
        controller->removeColumn();
        break;
    case TableOperateType::Merge: {
        // Merge follows the same rule as its icon, so a press under the disabled icon changes
        // nothing and records nothing.
        const auto selected = controller->config()->getSelectTextElement();
        if (selected.size() >= 2) {
            controller->mergeCell();
        } else if (selected.size() == 1 && !selected.first()->isSingleCell()) {
            controller->splitCell();
        }
        break;
    }
    }
    // Undo restores whole documents: a table edit without its own record would be lost by the
    // next undo. A press that changed nothing records nothing.
    if (document && controller->value() != before) {
        document->addRecords();
    }
    // Refreshed even when nothing changed, so the icons match the table after the press.
    refresh();
}

void EditorTableOperateWidget::hoverItem(int index, bool entered)
{
    EditorBloc &bloc = read<EditorBloc>(this);
    // m_hovered is set before the event is posted, so operateIcon can match it against the state's
    // index when that state arrives.
    m_hovered = entered ? index : -1;
    if (entered) {
        itemHint(index).show(m_items.at(index).name, itemView(index));
        bloc.add(MouseOperationIndexEvent{index});
    } else {
        itemHint(index).dismiss();
        // Leaving always posts -1 for the shared hovered index.
        bloc.add(MouseOperationIndexEvent{-1});
    }
}

QWidget *EditorTableOperateWidget::itemView(int index) const
{
    // index is not checked; hoverItem passes the index each button was built with.
    return m_views.at(index);
}

EditorOperateHintDialog &EditorTableOperateWidget::itemHint(int index) const
{
    return m_views.at(index)->hint;
}

void EditorTableOperateWidget::refresh()
{
    // Every button's icon is recomputed; setIcon skips repaints for unchanged ones.
    for (int i = 0; i < m_views.size(); ++i) {
        m_views.at(i)->setIcon(operateIcon(i));
    }
}

} // namespace tessivane::editor
