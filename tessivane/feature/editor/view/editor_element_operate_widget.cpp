/*
 * Draws the operation bar above the canvas as a row of OperateItemView icons, one per entry of
 * editorOperateList(), followed by the data-source button. Each view reports the pointer entering
 * or leaving it and left presses back to the bar through hoverItem and clickItem. Those show the
 * hint, push the hovered index into EditorBloc, or call the matching LabelEditorConfigController
 * operation. refresh recomputes every tint and cursor from the controller's selection and undo
 * history and from the bloc state. It runs once at construction, again on each controller signal,
 * and on bloc changes to the hovered index, the selection or the connection list.
 */
#include "feature/editor/view/editor_element_operate_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_operate_hint_dialog.h"
#include "generated/l10n.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <memory>

namespace tessivane::editor {

namespace {

constexpr int kBarHeight = 48;
constexpr int kItemSize = 32;
constexpr int kIconSize = 20;

const QColor kTintLocked(0xFF023087u);
const QColor kTintNormal(0xFF707E97u);
const QColor kTintDisabled(0xFFBBC4D4u);

// Reads the lock flag of the first entry of the controller's selection; an empty selection gives
// false, so callers need no emptiness check of their own.
bool firstSelectedIsLocked(const zuno::editor::LabelEditorConfigController &controller)
{
    const auto &selection = controller.selectElementList();
    return !selection.isEmpty() && selection.first()->controller().value()->isLock;
}

/// The dot before the data-source icon.
class StatusDot final : public QWidget
{
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(8, 8);
        // Mouse events pass through the dot to the data-source button beneath it, so a press on
        // the dot still reaches the button's tap handler.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setConnected(bool connected)
    {
        m_connected = connected;
        setProperty("connected", connected);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Filled with the primary colour while connected and the danger colour otherwise; with no
        // pen the ellipse fills the whole 8 by 8 rect.
        painter.setBrush(m_connected ? WidgetColors::primary() : WidgetColors::danger());
        painter.drawEllipse(rect());
    }

private:
    bool m_connected = false;
};

} // namespace

/// One icon of the bar, drawn in its tint; the pointer entering and leaving it is told to the bar.
class OperateItemView final : public QWidget
{
public:
    // The view is a child of the bar and keeps its index into the bar's item list, which is how
    // enter, leave and press events find their item.
    OperateItemView(EditorElementOperateWidget &bar, int index, const QString &icon)
        : QWidget(&bar)
        , m_bar(bar)
        , m_index(index)
        , m_icon(icon)
    {
        setFixedSize(kItemSize, kItemSize);
        setCursor(Qt::PointingHandCursor);
    }

    void setTint(const QColor &tint)
    {
        // refresh sets a tint on every view each time it runs, so a repaint is requested only when
        // the colour actually changes.
        if (tint != m_tint) {
            m_tint = tint;
            update();
        }
    }
    const QColor &tint() const { return m_tint; }
    // Each item owns its own hint bubble; hoverItem shows it on entry and dismisses it on exit.
    EditorOperateHintDialog hint;

protected:
    void enterEvent(QEnterEvent *) override { m_bar.hoverItem(m_index, true); }
    void leaveEvent(QEvent *) override { m_bar.hoverItem(m_index, false); }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only left presses act; presses on disabled items still reach clickItem, which ignores
        // them.
        if (event->button() == Qt::LeftButton) {
            m_bar.clickItem(m_index);
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap = SvgIcon::pixmap(m_icon, QSize(kIconSize, kIconSize), ratio);
        // An icon that fails to load leaves the item blank.
        if (pixmap.isNull()) {
            return;
        }
        {
            QPainter tint(&pixmap);
            // SourceIn keeps the icon's alpha and replaces its colour, so every opaque pixel takes
            // m_tint and transparent ones stay clear; the inner scope ends this painter before the
            // pixmap is drawn.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), m_tint);
        }
        QPainter painter(this);
        // Centres the 20-pixel icon in the 32-pixel item: an offset of (32 - 20) / 2 = 6 on each
        // axis.
        painter.drawPixmap(QPoint((width() - kIconSize) / 2, (height() - kIconSize) / 2), pixmap);
    }

private:
    EditorElementOperateWidget &m_bar;
    int m_index;
    QString m_icon;
    QColor m_tint = kTintNormal;
};

EditorElementOperateWidget::EditorElementOperateWidget(zuno::editor::LabelEditorConfigController &controller,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_items(editorOperateList())
{
    setObjectName(QStringLiteral("editorOperateBar"));
    setFixedHeight(kBarHeight);
    WidgetColors::fillBackground(*this, Qt::white);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *view = new OperateItemView(*this, i, m_items.at(i).icon);
        // Names each view after the text of its icon before the first dot, so an icon name.svg
        // gives name.
        view->setObjectName(m_items.at(i).icon.section(u'.', 0, 0));
        m_views.append(view);
        row->addWidget(view);
        // Groups: lock | undo redo | aligns | distributions | layers | copy delete.
        if (i == 0 || i == 2 || i == 8 || i == 10 || i == 12) {
            row->addSpacing(10);
        }
    }
    row->addStretch(1);
    m_dataSourceButton = new QWidget(this);
    m_dataSourceButton->setObjectName(QStringLiteral("dataSourceButton"));
    auto *source = new QHBoxLayout(m_dataSourceButton);
    source->setContentsMargins(6, 0, 6, 0);
    source->setSpacing(4);
    auto *dot = new StatusDot(m_dataSourceButton);
    dot->setObjectName(QStringLiteral("dataSourceDot"));
    m_dataSourceDot = dot;
    source->addWidget(dot);
    auto *sqlIcon = new SvgIcon(QStringLiteral("sql.svg"), QSize(kIconSize, kIconSize), m_dataSourceButton);
    sqlIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    source->addWidget(sqlIcon);
    row->addWidget(m_dataSourceButton);
    // A tap always clears the selection first; the opener runs only when setDataSourceOpener has
    // set one, otherwise the tap only deselects.
    onTap(m_dataSourceButton, [this] {
        m_controller.cancelSelectAllElement();
        if (m_openDataSources) {
            m_openDataSources();
        }
    });

    // Undo history, selection and document changes all alter which items are enabled, so each
    // triggers a full refresh.
    connect(&m_controller, &zuno::editor::LabelEditorConfigController::undoRedoChanged, this,
            &EditorElementOperateWidget::refresh);
    connect(&m_controller, &zuno::editor::LabelEditorConfigController::selectionChanged, this,
            &EditorElementOperateWidget::refresh);
    connect(&m_controller, &zuno::editor::LabelEditorConfigController::documentChanged, this,
            &EditorElementOperateWidget::refresh);
    read<EditorBloc>(this).listen(this, [this](const EditorState &previous, const EditorState &current) {
        // Only changes to the hovered index, the selection or the connection list refresh the bar;
        // other state changes are ignored.
        if (previous.mouseOperationIndex != current.mouseOperationIndex
            || previous.selectElementList != current.selectElementList || previous.sqlList != current.sqlList) {
            refresh();
        }
    });
    refresh();
}

EditorElementOperateWidget::~EditorElementOperateWidget() = default;

bool EditorElementOperateWidget::isItemEnabled(int index) const
{
    using T = EditorOperateType;
    const qsizetype selected = m_controller.selectElementList().size();
    switch (m_items.at(index).type) {
    case T::Undo:
        return m_controller.canUndo();
    case T::Redo:
        return m_controller.canRedo();
    case T::LeftAlign:
    case T::VerticalCenterAlign:
    case T::RightAlign:
    case T::TopAlign:
    case T::HorizontalCenterAlign:
    case T::BottomAlign:
        // Aligning needs one selected element and distributing needs three: with two selected, the
        // distribution items are grey and their clicks do nothing.
        return selected > 0;
    case T::HorizontalDistribution:
    case T::VerticalDistribution:
        return selected >= 3;
    // Lock, the layer moves, copy and delete stay enabled with nothing selected; clickItem does
    // nothing for lock on an empty selection.
    default:
        return true;
    }
}

QColor EditorElementOperateWidget::itemTint(int index) const
{
    return m_views.at(index)->tint();
}

QWidget *EditorElementOperateWidget::itemView(int index) const
{
    return m_views.at(index);
}

EditorOperateHintDialog &EditorElementOperateWidget::itemHint(int index) const
{
    return m_views.at(index)->hint;
}

QString EditorElementOperateWidget::hintText(int index) const
{
    // The lock hint follows the first selected element, reading Unlock over a locked one and Lock
    // otherwise; with nothing selected it shows the item's own name.
    if (m_items.at(index).type == EditorOperateType::Lock && !m_controller.selectElementList().isEmpty()) {
        return firstSelectedIsLocked(m_controller) ? S::current().editor_unlock() : S::current().editor_lock();
    }
    return m_items.at(index).name;
}

void EditorElementOperateWidget::refresh()
{
    // The table toolbar keeps its hovered item in the same editor field: only an item of this
    // bar under the pointer counts here.
    const int stateHovered = read<EditorBloc>(this).state().mouseOperationIndex;
    // Example: the table toolbar sets the state index to 3 while m_hovered is -1, so hovered
    // becomes -1 and item 3 of this bar keeps its normal tint.
    const int hovered = stateHovered == m_hovered ? m_hovered : -1;
    for (int i = 0; i < m_views.size(); ++i) {
        QColor tint;
        // With a selection, the lock tint shows the lock state and ignores hover; with none it
        // falls through and colours like any enabled item.
        if (m_items.at(i).type == EditorOperateType::Lock && !m_controller.selectElementList().isEmpty()) {
            tint = firstSelectedIsLocked(m_controller) ? kTintLocked : kTintNormal;
        } else if (!isItemEnabled(i)) {
            tint = kTintDisabled;
        } else {
            tint = i == hovered ? kTintLocked : kTintNormal;
        }
        m_views.at(i)->setTint(tint);
        m_views.at(i)->setCursor(isItemEnabled(i) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // m_dataSourceDot is only assigned the StatusDot built in the constructor, so the cast holds;
    // the dot shows connected while the state's connection list has any entry.
    static_cast<StatusDot *>(m_dataSourceDot)->setConnected(!read<EditorBloc>(this).state().sqlList.isEmpty());
}

void EditorElementOperateWidget::hoverItem(int index, bool entered)
{
    EditorBloc &bloc = read<EditorBloc>(this);
    // m_hovered is set before the event is added so that a refresh after the bloc change finds the
    // state index equal to it and highlights this item.
    m_hovered = entered ? index : -1;
    if (entered) {
        itemHint(index).show(hintText(index), itemView(index));
        bloc.add(MouseOperationIndexEvent{index});
    } else {
        itemHint(index).dismiss();
        bloc.add(MouseOperationIndexEvent{-1});
    }
}

void EditorElementOperateWidget::clickItem(int index)
{
    if (!isItemEnabled(index)) {
        return;
    }
    using T = EditorOperateType;
    EditorBloc &bloc = read<EditorBloc>(this);
    auto &c = m_controller;
    switch (m_items.at(index).type) {
    case T::Lock: {
        const auto &selection = c.selectElementList();
        // Toggling applies only to exactly one selected element; several selected raise a warning
        // toast, and an empty selection does nothing.
        if (selection.size() == 1) {
            bloc.add(EditorElementLockEvent{!selection.first()->controller().value()->isLock});
        } else if (selection.size() > 1) {
            ToastHolder::warn(S::current().editor_select_one_layer(), this);
        }
        break;
    }
    case T::Undo:
        c.undo();
        break;
    case T::Redo:
        c.redo();
        break;
    case T::LeftAlign:
        c.leftAlign();
        break;
    case T::RightAlign:
        c.rightAlign();
        break;
    case T::TopAlign:
        c.topAlign();
        break;
    case T::BottomAlign:
        c.bottomAlign();
        break;
    // The item reading "horizontal centre" centres along the width, and the one reading
    // "vertical centre" along the height: the operation names say which axis the centres share.
    case T::VerticalCenterAlign:
        c.horizontalCenterAlign();
        break;
    case T::HorizontalCenterAlign:
        c.verticalCenterAlign();
        break;
    case T::HorizontalDistribution:
        c.horizontalDistribution();
        break;
    case T::VerticalDistribution:
        c.verticalDistribution();
        break;
    case T::LayerBottom:
        c.layerBottom();
        break;
    case T::LayerUp:
        c.layerUp();
        break;
    case T::CopyElement:
        c.updateCopyElement();
        break;
    case T::RemoveElement:
        bloc.add(EditorElementDeleteEvent{});
        break;
    default:
        break;
    }
}

} // namespace tessivane::editor
