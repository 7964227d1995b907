/*
 * Builds and opens the industry dialog on an AccountUserBloc. The dialog has a framed box naming
 * the chosen entry, a free-text field, and a scrolling list laid over the dialog below the box.
 * User actions go out as AccountUserEvents through the bloc, and the widgets change only in a
 * render pass. That pass runs once on the opening state and again from the bloc's listener when
 * the index, the custom text or the list differs. Opening and closing the list is state as well:
 * the box's press, a row choice and a press outside the list each send showTradeListView, and the
 * listener then shows or hides the list.
 */
#include "feature/account/user/account_user_trade_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/user/account_user_bloc.h"
#include "feature/account/user/account_user_form.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/field_box.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace tessivane {

namespace {

// Maps selectTradeIndex to its entry, or to null when the index is negative or past the end, so
// callers need no bounds check of their own; with three entries, index 3 gives null.
const TradeData *selectedTrade(const AccountUserState &state)
{
    const int index = state.selectTradeIndex;
    return index >= 0 && index < state.tradeDataList.size() ? &state.tradeDataList.at(index) : nullptr;
}

/// The framed box showing the chosen industry, with the arrow at its right end.
class TradeSelectionBox final : public QWidget
{
public:
    // onPress runs on a left press anywhere in the box; the fixed width matches the list's 335, so
    // the open list lines up under the box.
    TradeSelectionBox(std::function<void()> onPress, QWidget *parent)
        : QWidget(parent)
        , m_onPress(std::move(onPress))
    {
        setObjectName(QStringLiteral("trade_select"));
        setFixedSize(335, 25);
        setCursor(Qt::PointingHandCursor);
        // The name and the arrow lie in the frame, which holds the widget's own layout.
        FieldBox *box = FieldBox::fill(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(8, 0, 6, 0);
        m_name = new QLabel(box);
        m_name->setTextFormat(Qt::PlainText);
        TextStyleBuilder::instance().build(10, {.color = WidgetColors::text()}).applyTo(m_name);
        row->addWidget(m_name, 1);
        row->addWidget(new SvgIcon(QStringLiteral("arrow_down.svg"), QSize(15, 15), box));
    }
    // Keeps the full name for name() and the tooltip, while the label shows it elided to the room
    // left after the margins of 8 and 6, the 15-pixel arrow and 8 more pixels: 335 - 37 = 298.
    void setName(const QString &name)
    {
        m_full = name;
        m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, 335 - 8 - 6 - 15 - 8));
        m_name->setToolTip(name);
    }
    QString name() const { return m_full; }

protected:
    // The press is accepted for any button, so it does not go on to the parent; only the left
    // button calls onPress.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_onPress) {
            m_onPress();
        }
    }

private:
    std::function<void()> m_onPress;
    QLabel *m_name;
    QString m_full;
};

/// The rows of the industry list: the hovered row half tinted, else the chosen one fully, the
/// chosen row's text in the accent colour.
class TradeListRows final : public QWidget
{
public:
    TradeListRows(std::function<void(int)> onChoose, QWidget *parent)
        : QWidget(parent)
        , m_onChoose(std::move(onChoose))
    {
        setObjectName(QStringLiteral("trade_rows"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        TextStyleBuilder::instance().build(10).applyTo(this);
    }
    // Copies the rows and the chosen index and sets the height to one row per entry, with at least
    // one row. An empty list therefore keeps a 25-pixel strip. The list box is 120 high, less a
    // 1-pixel frame on each side, which leaves 118 pixels, so five rows (125) already scroll.
    void setRows(const QList<TradeData> &rows, int selected)
    {
        m_rows = rows;
        m_selected = selected;
        setFixedHeight(std::max(1, int(rows.size())) * AccountUserTradeDialog::kRowHeight);
        update();
    }
    int hovered() const { return m_hovered; }
    /// The top of row `index` in this widget.
    static int rowTop(int index) { return index * AccountUserTradeDialog::kRowHeight; }

protected:
    // The tint is fetched again for each row, so the half alpha set on the hovered row never
    // carries over to the chosen row drawn later. Text is elided to the row width less 10 pixels
    // on each side.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int i = 0; i < m_rows.size(); ++i) {
            const QRect row(0, rowTop(i), width(), AccountUserTradeDialog::kRowHeight);
            QColor tint = WidgetColors::selected();
            if (i == m_hovered) {
                tint.setAlphaF(0.5);
                painter.fillRect(row, tint);
            } else if (i == m_selected) {
                painter.fillRect(row, tint);
            }
            painter.setPen(i == m_selected ? WidgetColors::primary() : WidgetColors::text());
            const QRect text = row.adjusted(10, 0, -10, 0);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                             fontMetrics().elidedText(m_rows.at(i).name, Qt::ElideRight, text.width()));
        }
    }
    // Mouse tracking is on, so moves without a pressed button also move the hover; leaving the
    // widget clears it.
    void mouseMoveEvent(QMouseEvent *event) override { setHovered(indexAt(event->position().toPoint())); }
    void leaveEvent(QEvent *) override { setHovered(-1); }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        const int index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0 && m_onChoose) {
            m_onChoose(index);
        }
    }

private:
    // Turns a y position into a row by integer division: y 60 with 25-pixel rows is row 2. The y
    // >= 0 test is needed because -10 / 25 truncates to 0 and would pick the first row. A row at
    // or past the count gives -1, so a press in the strip of an empty list chooses nothing.
    int indexAt(QPoint at) const
    {
        const int index = at.y() / AccountUserTradeDialog::kRowHeight;
        return at.y() >= 0 && index < m_rows.size() ? index : -1;
    }
    // Repaints only when the hovered row really changes, so moves within one row cost no repaint.
    void setHovered(int index)
    {
        if (index != m_hovered) {
            m_hovered = index;
            update();
        }
    }

    std::function<void(int)> m_onChoose;
    QList<TradeData> m_rows;
    int m_selected = -1;
    int m_hovered = -1;
};

/// The framed, scrolling list laid over the dialog.
class TradeListBox final : public QWidget
{
public:
    // onChoose goes on to the rows widget. setWidgetResizable lets the scroll area widen the rows
    // to its viewport, while their fixed height decides whether it scrolls.
    TradeListBox(std::function<void(int)> onChoose, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("trade_list"));
        setFixedSize(AccountUserTradeDialog::kListWidth, AccountUserTradeDialog::kListHeight);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(DialogPanel::thinScrollBarStyle());
        m_rows = new TradeListRows(std::move(onChoose), m_scroll);
        m_scroll->setWidget(m_rows);
        layout->addWidget(m_scroll);
    }
    TradeListRows *rows() const { return m_rows; }
    // Scrolls so the middle of the chosen row is in view, with a one-row margin above and below;
    // -1 leaves the scroll position alone. For row 6 the middle is at y 162, so the view shows at
    // least 137 to 187.
    void showSelected(int index)
    {
        if (index >= 0) {
            m_scroll->ensureVisible(0, TradeListRows::rowTop(index) + AccountUserTradeDialog::kRowHeight / 2, 0,
                                    AccountUserTradeDialog::kRowHeight);
        }
    }

protected:
    // The half-pixel inset puts the one-pixel border on whole pixels inside the widget; the
    // layout's 1-pixel margins keep the scroll area off it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(WidgetColors::border());
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QScrollArea *m_scroll;
    TradeListRows *m_rows;
};

/// Closes the open list on a press anywhere outside it and the selection box: on the mask
/// around the dialog or elsewhere in the dialog.
class OutsideListPress final : public QObject
{
public:
    // The list and the box are held by QPointer, so once either is deleted the check below sees
    // null rather than a dangling pointer.
    OutsideListPress(QWidget *list, QWidget *selection, std::function<void()> onOutside, QObject *parent)
        : QObject(parent)
        , m_list(list)
        , m_selection(selection)
        , m_onOutside(std::move(onOutside))
    {}

protected:
    // Acts only on presses while the list is shown. A press counts as inside a widget when its
    // global position, mapped into that widget, falls in its rect; a widget already gone counts as
    // outside. It returns false, so the press carries on to the filtered object as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_list && m_list->isVisible()) {
            const QPointF global = static_cast<QMouseEvent *>(event)->globalPosition();
            const auto inside = [global](QWidget *widget) {
                return widget && widget->rect().contains(widget->mapFromGlobal(global).toPoint());
            };
            if (!inside(m_list) && !inside(m_selection)) {
                m_onOutside();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_selection;
    std::function<void()> m_onOutside;
};

} // namespace

AccountUserTradeDialog::AccountUserTradeDialog(QString tag)
    : m_tag(std::move(tag))
{}

// Builds the panel, fills its column, and wires the buttons, the list and the listener before
// AccountUserForm::open. The outside filter comes after open, so view->parentWidget() is asked
// only once the view is open; with no parent, only the view itself is watched.
void AccountUserTradeDialog::show(QWidget *context) const
{
    const S &s = S::current();
    // The shared pointer stays in this scope; the Save handler below keeps only a weak one, so a
    // bloc gone before the tap makes Save do nothing.
    const auto bloc = readShared<AccountUserBloc>(context);
    const auto send = AccountUserForm::sender(bloc);
    const QString tag = m_tag;
    // Tall enough for the open list, which lies over the dialog below the selection box.
    AccountDialogPanel *view = AccountUserForm::dialog(tag, 375, kListTop + kListHeight + 20, s.account_trade_modify());
    view->setObjectName(QStringLiteral("account_trade_dialog"));
    auto *column = view->column();
    column->addSpacing(15);
    auto *label = new QLabel(s.account_trade_select(), view);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::text()}).applyTo(label);
    column->addWidget(label);
    column->addSpacing(10);
    // The box only asks for the list; the listener below shows it.
    auto *selection = new TradeSelectionBox([send] { send(AccountUserEvent::showTradeListView(true)); }, view);
    column->addWidget(selection);
    column->addSpacing(12);
    // The controller starts from the state's custom text and is set to it again on every render.
    auto *ownText = new TextEditingController(bloc->state().customTrade, view);
    auto *own = new InputTextWidget(false, s.account_trade_input_hint(), KeyboardType::text(), 10, true, {},
                                    QSize(333, 25), ownText, {}, view);
    own->setObjectName(QStringLiteral("own_trade"));
    column->addWidget(own);
    // The room kept for the open list goes above the buttons, which stay at the dialog's foot.
    column->addStretch(1);
    // With a weight of 1000 against any stretch of 1 beside it in the panel's layout, the column
    // takes nearly all the spare height, so its own trailing stretch opens the gap.
    if (auto *outer = qobject_cast<QBoxLayout *>(view->layout())) {
        outer->setStretchFactor(column, 1000);
    }
    std::weak_ptr<AccountUserBloc> weak = bloc;
    // When the chosen entry has id 0 and the field is empty, Save warns and leaves the dialog
    // open. In every other case, including when nothing is chosen, it sends saveTrade with the
    // field's text and dismisses the dialog by its tag.
    AccountUserForm::addButtons(view, tag, s.save(), QStringLiteral("save"), [weak, ownText, tag] {
        const auto b = weak.lock();
        if (!b) {
            return;
        }
        const TradeData *chosen = selectedTrade(b->state());
        if (chosen != nullptr && chosen->id == 0 && ownText->text().isEmpty()) {
            b->hooks().notice(NoticeKind::Warn, S::current().account_trade_input_hint());
            return;
        }
        b->add(AccountUserEvent::saveTrade(ownText->text()));
        OverlayDialog::dismiss(tag);
    });

    // A row choice closes the list and then sends the new index; the listener's render then
    // updates the box's name and the own field.
    auto *list = new TradeListBox(
        [send](int index) {
            send(AccountUserEvent::showTradeListView(false));
            send(AccountUserEvent::tradeChanged(index));
        },
        view);
    // Just below the selection box: kListTop from the dialog's top, 20 from its left.
    list->move(DialogPanel::kShadow + 20, DialogPanel::kShadow + kListTop);

    // render touches everything except the list's visibility, which the listener handles
    // separately. With nothing chosen, the box shows an empty name and the own field is hidden.
    const auto render = [selection, own, ownText, list](const AccountUserState &state) {
        const TradeData *chosen = selectedTrade(state);
        selection->setName(chosen != nullptr ? chosen->name : QString());
        own->setVisible(chosen != nullptr && chosen->id == 0);
        ownText->setText(state.customTrade);
        list->rows()->setRows(state.tradeDataList, state.selectTradeIndex);
    };
    // The listener compares the previous and current states, so the opening state is applied here
    // directly.
    render(bloc->state());
    list->setVisible(bloc->state().isShowTradeListView);
    // raise puts the list above its sibling widgets in the view, so the open list covers the own
    // field and the buttons.
    list->raise();
    // A change of visibility raises the list again and scrolls it to the chosen row, both when it
    // opens and when it closes.
    bloc->listen(view, [render, list](const AccountUserState &previous, const AccountUserState &current) {
        if (previous.selectTradeIndex != current.selectTradeIndex || previous.customTrade != current.customTrade
            || previous.tradeDataList != current.tradeDataList) {
            render(current);
        }
        if (previous.isShowTradeListView != current.isShowTradeListView) {
            list->setVisible(current.isShowTradeListView);
            list->raise();
            list->showSelected(current.selectTradeIndex);
        }
    });
    AccountUserForm::open(tag, view, context);
    // The layer around the dialog and the dialog itself: a press outside the list closes it.
    auto *outside = new OutsideListPress(list, selection, [send] { send(AccountUserEvent::showTradeListView(false)); }, view);
    // One filter watches both objects; as a child of view, it goes away with the dialog.
    view->installEventFilter(outside);
    if (QWidget *layer = view->parentWidget()) {
        layer->installEventFilter(outside);
    }
}

} // namespace tessivane
