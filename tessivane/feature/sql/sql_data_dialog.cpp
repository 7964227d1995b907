/*
 * Builds the data-source dialog: a connection list on the left, a header with the chosen
 * connection's address and a table picker, a grid of the chosen table's columns and rows, and
 * close, refresh and reconnect buttons. Every user action becomes an event added to the route's
 * shared SqlBloc. The view redraws from the bloc's state through a single listener. That listener
 * compares the previous and current state, so the grid and the progress and tip messages change
 * only when their own parts of the state change. show() seeds the bloc with the given connections,
 * and closing hands the bloc's current list to the callback before the overlay is dismissed.
 */
#include "feature/sql/sql_data_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "widget/state_messages.h"
#include "model/sql/database_util.h"
#include "feature/sql/sql_bloc.h"
#include "feature/sql/sql_connect_dialog.h"
#include "feature/sql/sql_data_list_widget.h"
#include "feature/sql/sql_data_table_widget.h"
#include "generated/l10n.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_panel.h"
#include "widget/elided_text.h"
#include "widget/overlay_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessivane {

namespace {


/// The tab title over the grid with its short accent bar.
class TabTitle final : public QWidget
{
public:
    TabTitle(QString text, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
    {
        setFont(TextStyleBuilder::instance().build(12, {.fontWeight = QFont::Medium}).font(font()));
        // The size comes from the text: a title 60 px wide makes the widget 84 × 30, which leaves
        // 12 px on each side and the bottom rows for the accent bar.
        setFixedSize(fontMetrics().horizontalAdvance(m_text) + 24, 30);
        setAccessibleName(m_text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(WidgetColors::primary());
        // The text is centred in the top height − 5 rows (25 of the 30), so it stays clear of the
        // bar below.
        painter.drawText(QRect(0, 0, width(), height() - 5), Qt::AlignCenter, m_text);
        // The bar is 20 × 2, centred across the width, so at width 84 it starts at x 32; it sits
        // at y height − 3, leaving one empty row under it.
        painter.fillRect(QRect((width() - 20) / 2, height() - 3, 20, 2), WidgetColors::primary());
    }

private:
    QString m_text;
};

/// The dialog's content over the route's data-source state machine.
class SqlDataView final : public QWidget
{
public:
    // The bloc is shared with the dialog's close handler and with the connect dialog's callback;
    // the progress and tip dialogs are owned here and parented to this view.
    SqlDataView(std::shared_ptr<SqlBloc> bloc, QWidget *parent)
        : QWidget(parent)
        , m_bloc(std::move(bloc))
        , m_progress(std::make_unique<ProgressDialog>(this))
        , m_tip(std::make_unique<TipDialog>(this))
    {
        setObjectName(QStringLiteral("sqlDataView"));
        const S &s = S::current();
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(12);

        auto *middle = new QHBoxLayout;
        middle->setSpacing(14);
        // A chosen row sends its own index. The remove icon reads sqlIndex from the state at the
        // moment of the press, so it deletes whichever connection is chosen then.
        m_list = new SqlDataListWidget([this](int index) { m_bloc->add(sql::events::ChangeSqlIndexEvent{index}); },
                                       [this] { openConnect(); },
                                       [this] { m_bloc->add(sql::events::DeleteDatabaseEvent{m_bloc->state().sqlIndex}); }, this);
        middle->addWidget(m_list);

        auto *panel = new QVBoxLayout;
        panel->setSpacing(0);
        auto *header = new QWidget(this);
        header->setObjectName(QStringLiteral("headerBar"));
        header->setFixedHeight(40);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->setSpacing(8);
        m_address = new ElidedText(QString(), TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}),
                                   header);
        m_address->setObjectName(QStringLiteral("address"));
        headerRow->addWidget(m_address, 1);
        auto *tableCaption = new QLabel(s.sql_data_table(), header);
        tableCaption->setTextFormat(Qt::PlainText);
        TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(tableCaption);
        headerRow->addWidget(tableCaption);
        // 110 wide, or wider where the language's "empty" text needs it.
        const QFontMetrics metrics(TextStyleBuilder::instance().build(10).font(font()));
        // A text 80 px wide gives max(110, 124) = 124; a text 50 px wide gives 110.
        m_pickerWidth = std::max(110, metrics.horizontalAdvance(s.sql_data_table_empty()) + 44);
        m_tablePicker = new EditorElementComboBoxWidget(QSize(m_pickerWidth, 32), s.sql_data_table_empty(),
                                                        [this](QMouseEvent *) { openTables(); }, header);
        m_tablePicker->setObjectName(QStringLiteral("tablePicker"));
        headerRow->addWidget(m_tablePicker);
        panel->addWidget(header);
        panel->addSpacing(4);
        auto *tab = new TabTitle(s.editor_sql_data(), this);
        tab->setObjectName(QStringLiteral("dataTab"));
        panel->addWidget(tab);
        panel->addSpacing(6);
        m_table = new SqlDataTableWidget(this);
        panel->addWidget(m_table, 1);
        middle->addLayout(panel, 1);
        outer->addLayout(middle, 1);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addStretch(1);
        // Pressing close calls m_onClose, so setOnClose must run before any press; show() sets it
        // right after building the view.
        auto *close = new ButtonLineWidget(s.sql_close(), [this] { m_onClose(); }, 80, 30, 12);
        close->setObjectName(QStringLiteral("closeButton"));
        buttons->addWidget(close);
        auto *refresh = new ButtonLineWidget(s.sql_refresh(), [this] { m_bloc->add(sql::events::RefreshEvent{}); }, 80, 30, 12);
        refresh->setObjectName(QStringLiteral("refresh"));
        buttons->addWidget(refresh);
        auto *reconnect = new ButtonPrimaryWidget(s.sql_reconnect(), [this] { openConnect(); }, 140, 30, 12);
        reconnect->setObjectName(QStringLiteral("reconnect"));
        DialogPanel::fitButton(reconnect, 140);
        buttons->addWidget(reconnect);
        outer->addLayout(buttons);

        // From here on, every state change reaches render with both the old and the new state, and
        // render diffs the two.
        m_bloc->listen(this, [this](const sql::SqlState &previous, const sql::SqlState &current) {
            render(previous, current);
        });
        // Messages left in the state from an earlier opening are not shown again: only changes are.
        render(m_bloc->state(), m_bloc->state());
    }

    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

private:
    // The list, the address and the picker text are set on every call; the grid and the messages
    // are set only when their parts of the state differ.
    void render(const sql::SqlState &previous, const sql::SqlState &current)
    {
        const S &s = S::current();
        m_list->setConnections(current.sqlList, current.sqlIndex);
        // A connection counts as chosen only when sqlIndex lies inside the list. With −1, or with
        // an index equal to the list size, the address line shows the label and the colon with
        // nothing after them.
        const bool chosen = current.sqlIndex >= 0 && current.sqlIndex < current.sqlList.size();
        m_address->setText(s.data_source() + u':'
                           + (chosen ? sql::DatabaseUtil::getSqlConnectAddress(current.sqlList.at(current.sqlIndex))
                                     : QString()));
        // With no tables the picker shows the empty text; otherwise QList::value yields an empty
        // string for an out-of-range tableIndex.
        m_tablePicker->setText(current.tableNameList.isEmpty()
                                   ? s.sql_data_table_empty()
                                   : current.tableNameList.value(current.tableIndex));
        // On the first call previous and current are the same state, so m_gridFilled forces one
        // fill. After that the grid refills only when the columns or rows change, which keeps the
        // user's selected line and scroll position through unrelated state changes.
        if (!m_gridFilled || previous.columnNameList != current.columnNameList
            || previous.dataList != current.dataList) {
            m_gridFilled = true;
            m_table->setContents(current.columnNameList, current.dataList);
        }
        // While the connect dialog is open it shows the messages of the same state machine.
        if (m_connectOpen == 0
            && (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg)) {
            // The current load and error messages are passed together, whichever of the two
            // changed.
            showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
        }
    }

    // Does nothing without tables. Otherwise it lists the table names in a combo dialog under the
    // picker, as wide as the picker, with the current tableIndex marked.
    void openTables()
    {
        const sql::SqlState &state = m_bloc->state();
        if (state.tableNameList.isEmpty()) {
            return;
        }
        QList<BaseComboBoxModel> items;
        for (const QString &name : state.tableNameList) {
            items.append(BaseComboBoxModel{name});
        }
        // The choice callback captures the bloc, not this view, so it does not touch the view when
        // it runs.
        std::shared_ptr<SqlBloc> bloc = m_bloc;
        EditorComboBoxDialog(OverlayDialog::newTag(),
                             m_pickerWidth,
                             state.tableIndex,
                             items,
                             [bloc](int position) {
                                 bloc->add(sql::events::ChangeTableIndexEvent{position});
                             })
            .show(m_tablePicker);
    }

    // m_connectOpen counts connect dialogs opened from here that have not yet closed; render holds
    // back messages while the count is above zero.
    void openConnect()
    {
        std::shared_ptr<SqlBloc> bloc = m_bloc;
        // The count goes up before the dialog shows, so no message raised by the connect dialog's
        // own work is shown here as well.
        ++m_connectOpen;
        QPointer<SqlDataView> self(this);
        // `closed` runs twice, once from the source callback and once when the dialog's future
        // completes. The shared flag makes only the first run decrement the count, and `self`
        // skips the decrement if this view is already gone.
        auto open = std::make_shared<bool>(true);
        const auto closed = [self, open] {
            if (*open && self) {
                --self->m_connectOpen;
            }
            *open = false;
        };
        // The connect dialog hands its source over just before it closes: from then on this
        // dialog says what reading the source meets, however soon that comes.
        SqlConnectDialog(OverlayDialog::newTag(), [bloc, closed](const zuno::editor::DataSource &source) {
            closed();
            bloc->add(sql::events::AddSqlConnectEvent{source});
        })
            .show(this)
            .then(this, closed);
    }

    std::shared_ptr<SqlBloc> m_bloc;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    std::function<void()> m_onClose;
    SqlDataListWidget *m_list = nullptr;
    ElidedText *m_address = nullptr;
    EditorElementComboBoxWidget *m_tablePicker = nullptr;
    SqlDataTableWidget *m_table = nullptr;
    // Stays false until the first render has filled the grid.
    bool m_gridFilled = false;
    // Set in the constructor and reused as the width of the table combo dialog.
    int m_pickerWidth = 110;
    int m_connectOpen = 0;
};

} // namespace

SqlDataDialog::SqlDataDialog(QString tag, QList<zuno::editor::DataSource> connections, SqlDataDialogOpener::OnClose onClose)
    : m_tag(std::move(tag))
    , m_connections(std::move(connections))
    , m_onClose(std::move(onClose))
{}

QFuture<void> SqlDataDialog::show(QWidget *context) const
{
    // The bloc comes from the provider reachable from `context`, so the dialog works on that
    // route's state.
    std::shared_ptr<SqlBloc> bloc = readShared<SqlBloc>(context);
    auto *panel = new DialogPanel(kSize.width());
    panel->setObjectName(QStringLiteral("sqlDataDialog"));
    // The height is the 464 of content plus the shadow above and below.
    panel->setFixedHeight(kSize.height() + 2 * DialogPanel::kShadow);
    // Copies are taken for the close lambda because the SqlDataDialog built by opener() is a
    // temporary that is gone before the dialog closes.
    const QString tag = m_tag;
    const SqlDataDialogOpener::OnClose onClose = m_onClose;
    // The icon and the button close alike: the list as it stands goes back, then the dialog.
    auto close = [bloc, tag, onClose] {
        // The list is read at close time, so connections added or deleted in the dialog go back to
        // the caller.
        const QList<zuno::editor::DataSource> list = bloc->state().sqlList;
        if (onClose) {
            onClose(list);
        }
        OverlayDialog::dismiss(tag);
    };
    panel->addTitleRow(S::current().data_source(), close);
    panel->body()->addSpacing(8);
    auto *view = new SqlDataView(bloc, panel);
    view->setOnClose(close);
    panel->body()->addWidget(view, 1);
    // The view's listener is already in place when the connections are seeded, so the states this
    // event produces reach render.
    bloc->add(sql::events::GetSqlAddressEvent{m_connections});
    // The overlay's result value is dropped; the returned future only marks the close.
    return OverlayDialog::show(m_tag, panel, OverlayOptions{}, context).then([](const std::any &) {});
}

// Each call builds a dialog under a fresh tag and opens it; the returned future is not kept.
SqlDataDialogOpener::Opener SqlDataDialog::opener()
{
    return [](QWidget *context, QList<zuno::editor::DataSource> connections, SqlDataDialogOpener::OnClose onClose) {
        SqlDataDialog(OverlayDialog::newTag(), std::move(connections), std::move(onClose)).show(context);
    };
}

} // namespace tessivane
