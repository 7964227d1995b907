/*
 * The data-source connect dialog: a column of kinds (spreadsheet on this computer, cloud
 * spreadsheet, MySQL) on the left switches a stack of input panels on the right, and the connect
 * button turns the inputs into events for the shared SqlBloc. The view never changes its own
 * selection. Each tap only adds an event, and the bloc's state comes back through render, which
 * redraws the rows, tabs and files and shows loading or error text. When the state carries a newly
 * made source, the view passes it to the callback and closes its overlay by tag. show() gives the
 * bloc the signed-in user, the cloud folders and a reset database list before the view is built.
 */
#include "feature/sql/sql_connect_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/app/app_bloc.h"
#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "common/login_gate.h"
#include "widget/state_messages.h"
#include "model/sql/database_excel_utils.h"
#include "model/sql/download_util.h"
#include "feature/sql/sql_bloc.h"
#include "feature/sql/sql_row_widget.h"
#include "generated/l10n.h"
#include "util/file_utils.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_panel.h"
#include "widget/formatted_line_edit.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_text_widget.h"
#include "widget/list_view_empty_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using sql::ConnectSQLType;

// Width of the kind rows; kLabelWidth lines up the MySQL captions so their inputs start in one
// column; kInput sizes those inputs and the database picker, and its width is also the width of
// the database drop-down.
constexpr int kKindColumn = 100;
constexpr int kLabelWidth = 120;
constexpr QSize kInput{300, 32};

// Plain-text format makes names and paths show literally, never as rich text.
QLabel *plainLabel(const QString &text, double size, QWidget *parent, QColor color = WidgetColors::text(),
                   QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(size, {.color = color, .fontWeight = weight}).applyTo(label);
    return label;
}

// A one-pixel horizontal rule; auto-fill is needed for the border colour set on the palette to be
// painted.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    WidgetColors::fillBackground(*line, WidgetColors::border());
    return line;
}

/// A tab of the cloud folders: the name, in the accent colour with a short bar under it when
/// chosen.
class FolderTab final : public QWidget
{
public:
    // The font is set before measuring so the width uses the 12-point metrics: a name 60 px wide
    // gives an 84×32 tab.
    FolderTab(QString name, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyleBuilder::instance().build(12).font(font()));
        setFixedSize(fontMetrics().horizontalAdvance(m_name) + 24, 32);
        setAccessibleName(m_name);
    }
    // Only repaints; the tap handler decides selection through the bloc, and renderFolders sets
    // it.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    // The text sits in the top height−6 pixels to leave room for the bar; on an 84 px tab the 20
    // px bar starts at x = 32, two pixels high, two above the bottom.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_selected ? WidgetColors::primary() : WidgetColors::text());
        painter.drawText(QRect(0, 0, width(), height() - 6), Qt::AlignCenter, m_name);
        if (m_selected) {
            painter.fillRect(QRect((width() - 20) / 2, height() - 4, 20, 2), WidgetColors::primary());
        }
    }
    // The tap fires on press, not release, and the accepted event does not reach the tab row
    // behind it.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_onTap();
    }

private:
    QString m_name;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

/// The dialog's content over the route's data-source state machine.
class SqlConnectView final : public QWidget
{
public:
    // The progress and tip dialogs are owned here and die with the view; the five text controllers
    // are Qt children of the view.
    SqlConnectView(std::shared_ptr<SqlBloc> bloc, AppBloc *appBloc, QString tag,
                   SqlConnectDialog::Callback callback, QWidget *parent)
        : QWidget(parent)
        , m_bloc(std::move(bloc))
        , m_tag(std::move(tag))
        , m_callback(std::move(callback))
        , m_progress(std::make_unique<ProgressDialog>(this))
        , m_tip(std::make_unique<TipDialog>(this))
        , m_file(new TextEditingController(QString(), this))
        , m_host(new TextEditingController(QString(), this))
        , m_port(new TextEditingController(QString(), this))
        , m_user(new TextEditingController(QString(), this))
        , m_password(new TextEditingController(QString(), this))
    {
        setObjectName(QStringLiteral("sqlConnectView"));
        const S &s = S::current();
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(12);

        auto *middle = new QHBoxLayout;
        middle->setSpacing(20);
        auto *kinds = new QVBoxLayout;
        kinds->setSpacing(0);
        // Rows follow the order of ConnectDatabaseModel::kinds(); a tap only sends its type, and
        // render marks the row whose type the state then holds.
        const QList<ConnectDatabaseModel> models = ConnectDatabaseModel::kinds();
        for (int i = 0; i < models.size(); ++i) {
            const ConnectSQLType type = models.at(i).type;
            auto *row = new SqlRowWidget(models.at(i).name, [this, type] {
                m_bloc->add(sql::events::ChangeConnectSqlTypeEvent{type});
            }, this);
            row->setObjectName(QStringLiteral("kind_%1").arg(i));
            row->setFixedWidth(kKindColumn);
            row->setAccentWhenSelected(true);
            row->setCentred(true);
            kinds->addWidget(row);
            m_kindRows.append({row, type});
        }
        kinds->addStretch(1);
        middle->addLayout(kinds);
        auto *rule = new QFrame(this);
        rule->setFixedWidth(1);
        rule->setAutoFillBackground(true);
        WidgetColors::fillBackground(*rule, WidgetColors::border());
        middle->addWidget(rule);

        // The insertion order must match the index render picks: 0 local file, 1 cloud, 2 MySQL.
        m_panels = new QStackedWidget(this);
        m_panels->addWidget(buildLocalPanel());
        m_panels->addWidget(buildCloudPanel());
        m_panels->addWidget(buildMySqlPanel());
        middle->addWidget(m_panels, 1);
        outer->addLayout(middle, 1);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addStretch(1);
        m_connect = new ButtonPrimaryWidget(s.sql_join(), [this] { connectPressed(); }, 100, 30, 12);
        m_connect->setObjectName(QStringLiteral("connect"));
        buttons->addWidget(m_connect);
        // Closing goes through the overlay tag, which also destroys this view.
        auto *close = new ButtonLineWidget(s.sql_close(), [this] { OverlayDialog::dismiss(m_tag); }, 80, 30, 12);
        close->setObjectName(QStringLiteral("closeButton"));
        buttons->addWidget(close);
        outer->addLayout(buttons);

        // appBloc is null when no AppBloc was provided (see show); then no sign-in is followed.
        // m_lastUser starts as the current user so a later state change with the same user does
        // not fetch folders again.
        if (appBloc != nullptr) {
            m_lastUser = appBloc->state().currentUser;
            appBloc->listen(this, [this](const app::AppState &, const app::AppState &current) {
                // A sign-in from inside the dialog loads the user's cloud folders.
                if (current.currentUser && current.currentUser != m_lastUser) {
                    m_bloc->add(sql::events::GetCurrentUserEvent{current.currentUser});
                    m_bloc->add(sql::events::GetCloudDataFolderListEvent{});
                }
                m_lastUser = current.currentUser;
            });
        }
        // Every bloc state change is drawn from its previous and current state.
        m_bloc->listen(this, [this](const sql::SqlState &previous, const sql::SqlState &current) {
            render(previous, current);
        });
        // Messages left in the state from an earlier opening are not shown again: only changes are.
        render(m_bloc->state(), m_bloc->state());
    }

private:
    // The file field only displays the path takeFile sets; the button is the way to choose a file.
    QWidget *buildLocalPanel()
    {
        const S &s = S::current();
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("localPanel"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 20, 0, 0);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(plainLabel(s.sql_file_name(), 12, panel));
        auto *field = new InputTextWidget(true, QString(), KeyboardType::text(), 12, false, {}, QSize(320, 30), m_file,
                                          {}, panel);
        field->setObjectName(QStringLiteral("filePath"));
        // Shown only: the keyboard skips it.
        field->editor()->setFocusPolicy(Qt::NoFocus);
        row->addWidget(field);
        auto *pick = new ButtonPrimaryWidget(s.sql_select_file(), [this] { pickFile(); }, 80, 30, 12);
        pick->setObjectName(QStringLiteral("selectFile"));
        row->addWidget(pick);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        return panel;
    }

    // Both lists keep a stretch as their last item: tabs and file rows are inserted at their index
    // in front of it, so they stay packed at the start. The tab strip is 34 px high for 32 px tabs
    // and has no scroll bars.
    QWidget *buildCloudPanel()
    {
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("cloudPanel"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *tabs = new QWidget(panel);
        m_tabRow = new QHBoxLayout(tabs);
        m_tabRow->setContentsMargins(0, 0, 0, 0);
        m_tabRow->setSpacing(4);
        m_tabRow->addStretch(1);
        auto *tabScroll = new QScrollArea(panel);
        tabScroll->setWidget(tabs);
        tabScroll->setWidgetResizable(true);
        tabScroll->setFrameShape(QFrame::NoFrame);
        tabScroll->setFixedHeight(34);
        tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        whiteScrollGround(tabScroll);
        column->addWidget(tabScroll);
        column->addWidget(divider(panel));

        m_cloudStack = new QStackedWidget(panel);
        auto *files = new QWidget;
        m_fileRows = new QVBoxLayout(files);
        m_fileRows->setContentsMargins(0, 0, 0, 0);
        m_fileRows->setSpacing(0);
        m_fileRows->addStretch(1);
        auto *fileScroll = new QScrollArea;
        fileScroll->setObjectName(QStringLiteral("cloudFiles"));
        fileScroll->setWidget(files);
        fileScroll->setWidgetResizable(true);
        fileScroll->setFrameShape(QFrame::NoFrame);
        fileScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fileScroll->setStyleSheet(DialogPanel::thinScrollBarStyle());
        whiteScrollGround(fileScroll);
        // Page 0 of the cloud stack is the file list, page 1 the empty notice; renderFiles picks
        // the page.
        m_cloudStack->addWidget(fileScroll);
        auto *empty = new ListViewEmptyWidget(QStringLiteral("no_data.svg"), S::current().empty_no_content());
        empty->setObjectName(QStringLiteral("cloudEmpty"));
        m_cloudStack->addWidget(empty);
        column->addWidget(m_cloudStack, 1);
        return panel;
    }

    /// A row of the MySQL panel: the label right-aligned in its column, then the input.
    InputTextWidget *addInputRow(QVBoxLayout *column, QWidget *panel, const QString &label, const QString &hint,
                                 TextEditingController *controller, const QString &name)
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *caption = plainLabel(label, 12, panel);
        caption->setFixedWidth(kLabelWidth);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(caption);
        auto *input = new InputTextWidget(false, hint, KeyboardType::text(), 12, false, {}, kInput, controller, {},
                                          panel);
        input->setObjectName(name);
        row->addWidget(input);
        row->addStretch(1);
        column->addLayout(row);
        return input;
    }

    // The database section stays hidden until the state holds the server's database list (see
    // render), so the panel first asks only for server and sign-in.
    QWidget *buildMySqlPanel()
    {
        const S &s = S::current();
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("mySqlPanel"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(plainLabel(s.sql_connect(), 12, panel, WidgetColors::text(), QFont::Bold));
        addInputRow(column, panel, s.sql_server_name(), s.sql_server_name_hint(), m_host, QStringLiteral("serverName"));
        addInputRow(column, panel, s.sql_port(), s.sql_port_hint(), m_port, QStringLiteral("port"));
        column->addWidget(divider(panel));
        column->addWidget(plainLabel(s.sql_id(), 12, panel, WidgetColors::text(), QFont::Bold));
        addInputRow(column, panel, s.sql_user_account(), s.sql_user_account_hint(), m_user,
                    QStringLiteral("userAccount"));
        InputTextWidget *password = addInputRow(column, panel, s.sql_password(), s.sql_password_hint(), m_password,
                                                QStringLiteral("password"));
        password->editor()->setEchoMode(QLineEdit::Password);

        m_databaseSection = new QWidget(panel);
        m_databaseSection->setObjectName(QStringLiteral("databaseSection"));
        auto *section = new QVBoxLayout(m_databaseSection);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(8);
        section->addWidget(divider(m_databaseSection));
        section->addWidget(plainLabel(s.sql_directory(), 12, m_databaseSection, WidgetColors::text(), QFont::Bold));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *caption = plainLabel(s.sql_database_name(), 12, m_databaseSection);
        caption->setFixedWidth(kLabelWidth);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(caption);
        m_databasePicker = new EditorElementComboBoxWidget(kInput, s.sql_select_database(), [this](QMouseEvent *) {
            openDatabases();
        }, m_databaseSection);
        m_databasePicker->setObjectName(QStringLiteral("databasePicker"));
        row->addWidget(m_databasePicker);
        row->addStretch(1);
        section->addLayout(row);
        column->addWidget(m_databaseSection);
        column->addStretch(1);
        return panel;
    }

    // Cheap parts are set on each call; the folder tabs and file rows are rebuilt only when their
    // data or chosen index changed, and the messages are handled only when one of their four
    // fields changed.
    void render(const sql::SqlState &previous, const sql::SqlState &current)
    {
        for (const auto &[row, type] : m_kindRows) {
            row->setSelected(type == current.connectType);
        }
        m_panels->setCurrentIndex(current.connectType == ConnectSQLType::LocalExcel   ? 0
                                  : current.connectType == ConnectSQLType::CloudExcel ? 1
                                                                                      : 2);
        // The emptiness check rebuilds the tabs whenever the widgets and the list disagree about
        // being empty, even if the stored copy matches.
        if (m_folderRowsShown != current.folderList || previous.folderIndex != current.folderIndex
            || m_tabs.isEmpty() != current.folderList.isEmpty()) {
            renderFolders(current);
        }
        // An empty widget list always rebuilds, so the first render (and any render of an empty
        // list) sets the cloud stack to the empty notice.
        if (m_filesShown != current.cloudDataList || previous.dataIndex != current.dataIndex || m_fileWidgets.isEmpty()) {
            renderFiles(current);
        }
        m_databaseSection->setVisible(!current.databaseList.isEmpty());
        // An index inside the list shows that name: with ["a", "b"] and index 1 the picker reads
        // "b"; −1 or out of range shows the prompt.
        m_databasePicker->setText(current.databaseIndex >= 0 && current.databaseIndex < current.databaseList.size()
                                      ? current.databaseList.at(current.databaseIndex)
                                      : S::current().sql_select_database());
        // Once MySQL databases are listed, the button reads "confirm", matching the second step in
        // connectPressed.
        m_connect->setText(current.connectType == ConnectSQLType::MySql && !current.databaseList.isEmpty()
                               ? S::current().confirm()
                               : S::current().sql_join());

        // After the hand-over no more messages or callbacks run, even though the state keeps
        // changing while the overlay closes.
        if (m_handedOver
            || (previous.loadMsg == current.loadMsg && previous.errorMsg == current.errorMsg
                && previous.addDataSource == current.addDataSource
                && previous.isShowLogin == current.isShowLogin)) {
            return;
        }
        // Loading and error text go to the owned progress and tip dialogs.
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
        if (current.addDataSource) {
            const zuno::editor::DataSource made = *current.addDataSource;
            // What reading the new source meets is for the opener to say: this dialog is closing.
            m_handedOver = true;
            // Asks the bloc to drop the made source, so the shared state no longer carries it.
            m_bloc->add(sql::events::RemoveAddDataSourceEvent{});
            // Tag and callback are copied to locals so nothing after dismiss reads members of the
            // view being closed.
            const QString tag = m_tag;
            const SqlConnectDialog::Callback callback = m_callback;
            // The callback runs first; the dialog (and this view) goes last.
            if (callback) {
                callback(made);
            }
            OverlayDialog::dismiss(tag);
            return;
        }
        // The login dialog opens only on the false-to-true change, not on every state that still
        // has the flag set.
        if (current.isShowLogin && !previous.isShowLogin) {
            LoginGate::openLoginDialog(this);
        }
    }

    // Old tabs are hidden at once and deleted later from the event loop; each new tab captures its
    // own index, and the chosen one is marked from the state.
    void renderFolders(const sql::SqlState &current)
    {
        m_folderRowsShown = current.folderList;
        for (FolderTab *tab : std::as_const(m_tabs)) {
            tab->hide();
            tab->deleteLater();
        }
        m_tabs.clear();
        for (int i = 0; i < current.folderList.size(); ++i) {
            auto *tab = new FolderTab(current.folderList.at(i).name, [this, i] {
                m_bloc->add(sql::events::ChangeFolderIndexEvent{i});
            }, m_tabRow->parentWidget());
            tab->setObjectName(QStringLiteral("folderTab_%1").arg(i));
            tab->setSelected(i == current.folderIndex);
            m_tabRow->insertWidget(i, tab);
            m_tabs.append(tab);
        }
    }

    // Same rebuild as the tabs, one row per cloud file, with the add time at the end of the row.
    void renderFiles(const sql::SqlState &current)
    {
        m_filesShown = current.cloudDataList;
        for (SqlRowWidget *row : std::as_const(m_fileWidgets)) {
            row->hide();
            row->deleteLater();
        }
        m_fileWidgets.clear();
        for (int i = 0; i < current.cloudDataList.size(); ++i) {
            const CloudFileData &file = current.cloudDataList.at(i);
            auto *row = new SqlRowWidget(file.name, [this, i] { m_bloc->add(sql::events::ChangeDataIndexEvent{i}); },
                                         m_fileRows->parentWidget());
            row->setObjectName(QStringLiteral("cloudFile_%1").arg(i));
            // The extension is what follows the last '.' of the address, lowercased: "…/Book.XLSX"
            // gives "xlsx" and the spreadsheet icon; an address with no dot yields the whole
            // address, so it gets no icon.
            const QString extension = file.url.mid(file.url.lastIndexOf(u'.') + 1).toLower();
            if (extension == u"xlsx" || extension == u"xls") {
                row->setIcon(QStringLiteral("data_excel.svg"));
            }
            row->setTrailingText(file.addTime);
            row->setSelected(i == current.dataIndex);
            m_fileRows->insertWidget(i, row);
            m_fileWidgets.append(row);
        }
        // An empty list shows the empty notice instead of the list.
        m_cloudStack->setCurrentIndex(current.cloudDataList.isEmpty() ? 1 : 0);
    }

    // A cancelled file picker returns nothing and changes nothing.
    void pickFile()
    {
        const std::optional<QString> picked = FileUtils::openExcel(this);
        if (!picked) {
            return;
        }
        const QString file = *picked;
        // The bloc knows an address only for a file whose uploaded contents are still unchanged at
        // that path, so the consent question is skipped only then.
        if (m_bloc->uploadedAddress(file)) {
            // Uploaded already, unchanged: nothing new leaves the computer.
            takeFile(file);
            return;
        }
        // The file goes to the cloud store so that the label finds it later: said before it
        // leaves the computer. A cancel leaves everything as it was: no copy, no upload, and
        // the earlier pick (if any) stays the one a connection uses.
        QPointer<SqlConnectView> self(this);
        // The consent dialog may confirm after the view is gone; the guarded pointer turns that
        // into a no-op.
        HintConfirmDialog(OverlayDialog::newTag(), S::current().sql_upload_consent(), std::nullopt, {}, [self, file] {
            if (self) {
                self->takeFile(file);
            }
        }).show(this);
    }

    /// Copies the picked spreadsheet, shows it and starts its upload (or takes its address).
    void takeFile(const QString &file)
    {
        // The copy's location is derived from the file's URL. The path, the shown text and the
        // upload request are set only when the copy finishes, so until then a connection still
        // uses the earlier pick, or asks for a file if there was none.
        const QString localPath = DownloadUtil::excelSavePath(QUrl::fromLocalFile(file).toString());
        QPointer<SqlConnectView> self(this);
        QCoro::connect(sql::DatabaseExcelUtils::saveFileToLocal(file, localPath), this, [self, file, localPath] {
            if (!self) {
                return;
            }
            self->m_localPath = localPath;
            self->m_pickedFile = file;
            self->m_file->setText(file);
            // SqlBloc handles this event for the picked file; by its declared contract the upload
            // sets the address only for the latest pick.
            self->m_bloc->add(sql::events::GetQiNiuTokenEvent{file});
        });
    }

    // The names are copied when the drop-down opens, and a position outside that copy is ignored.
    // The chosen name is kept here for the connect event, and the index goes to the bloc for the
    // picker's text.
    void openDatabases()
    {
        const sql::SqlState &state = m_bloc->state();
        QList<BaseComboBoxModel> items;
        for (const QString &name : state.databaseList) {
            items.append(BaseComboBoxModel{name});
        }
        QPointer<SqlConnectView> self(this);
        const QStringList names = state.databaseList;
        EditorComboBoxDialog(OverlayDialog::newTag(), kInput.width(), state.databaseIndex, items,
                             [self, names](int position) {
                                 if (!self || position < 0 || position >= names.size()) {
                                     return;
                                 }
                                 self->m_database = names.at(position);
                                 self->m_bloc->add(sql::events::ChangeDatabaseIndexEvent{position});
                             })
            .show(m_databasePicker);
    }

    // Each kind sends its own event. MySQL takes two presses: the first, with no database list,
    // asks the server for its databases; the second connects with the chosen one.
    void connectPressed()
    {
        const S &s = S::current();
        const sql::SqlState &state = m_bloc->state();
        switch (state.connectType) {
        case ConnectSQLType::MySql: {
            const QList<std::pair<TextEditingController *, QString>> required{
                {m_host, s.sql_server_name_hint()},
                {m_port, s.sql_port_hint()},
                {m_user, s.sql_user_account_hint()},
                {m_password, s.sql_password_hint()}};
            // The first empty field in the order server, port, account, password is reported, and
            // nothing is sent.
            for (const auto &[input, hint] : required) {
                if (input->text().isEmpty()) {
                    ToastHolder::error(hint, this);
                    return;
                }
            }
            // Where the server is and who logs in are trimmed; the password is taken as typed.
            const QString host = m_host->text().trimmed();
            const QString port = m_port->text().trimmed();
            const QString user = m_user->text().trimmed();
            const QString password = m_password->text();
            // With no database list yet, this press only fetches the list; render then shows the
            // database section.
            if (state.databaseList.isEmpty()) {
                m_bloc->add(sql::events::GetMySqlDatabaseEvent{host, port, user, password});
                return;
            }
            // The list is shown but no database is chosen: reported, nothing sent.
            if (m_database.isEmpty()) {
                ToastHolder::error(s.sql_select_database(), this);
                return;
            }
            m_bloc->add(sql::events::ConnectMySqlEvent{host, port, user, password, m_database});
            return;
        }
        // The shown path is checked, but the event carries the original path and the copy's
        // location recorded when the copy finished.
        case ConnectSQLType::LocalExcel:
            if (m_file->text().isEmpty()) {
                ToastHolder::error(s.sql_select_file_hint(), this);
                return;
            }
            m_bloc->add(sql::events::ConnectLocalExcelEvent{m_pickedFile, m_localPath});
            return;
        case ConnectSQLType::CloudExcel:
            // No arguments: the bloc connects the cloud file it holds from the folder and file
            // choices.
            m_bloc->add(sql::events::ConnectCloudExcelEvent{});
            return;
        }
    }

    std::shared_ptr<SqlBloc> m_bloc;
    QString m_tag;
    SqlConnectDialog::Callback m_callback;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    TextEditingController *m_file;
    TextEditingController *m_host;
    TextEditingController *m_port;
    TextEditingController *m_user;
    TextEditingController *m_password;
    // The database name chosen in the drop-down; empty until one is picked.
    QString m_database;
    // Where the picked spreadsheet was copied to; set together with m_pickedFile.
    QString m_localPath;
    QString m_pickedFile;
    // The signed-in user the app listener saw last, so only a change of user fetches folders.
    std::shared_ptr<const ClientEntity> m_lastUser;
    /// The new source went to the callback; the dialog is closing.
    bool m_handedOver = false;

    // Each kind row with the type it stands for, checked against the state in render.
    QList<std::pair<SqlRowWidget *, ConnectSQLType>> m_kindRows;
    QStackedWidget *m_panels = nullptr;
    QHBoxLayout *m_tabRow = nullptr;
    QList<FolderTab *> m_tabs;
    // The folder and file data the tabs and rows were last built from, compared in render to skip
    // rebuilds.
    QList<FolderData> m_folderRowsShown;
    QStackedWidget *m_cloudStack = nullptr;
    QVBoxLayout *m_fileRows = nullptr;
    QList<SqlRowWidget *> m_fileWidgets;
    QList<CloudFileData> m_filesShown;
    QWidget *m_databaseSection = nullptr;
    EditorElementComboBoxWidget *m_databasePicker = nullptr;
    ButtonPrimaryWidget *m_connect = nullptr;
};

} // namespace

// The order here is the top-to-bottom order of the kind column.
QList<ConnectDatabaseModel> ConnectDatabaseModel::kinds()
{
    const S &s = S::current();
    ConnectDatabaseModel local;
    local.name = s.local_excel_sql();
    local.type = ConnectSQLType::LocalExcel;
    ConnectDatabaseModel cloud;
    cloud.name = s.cloud_data_sql();
    cloud.type = ConnectSQLType::CloudExcel;
    ConnectDatabaseModel mySql;
    mySql.name = s.cloud_my_sql();
    mySql.type = ConnectSQLType::MySql;
    return {local, cloud, mySql};
}

SqlConnectDialog::SqlConnectDialog(QString tag, Callback callback)
    : m_tag(std::move(tag))
    , m_callback(std::move(callback))
{}

// The SqlBloc is shared with the route, so its state outlives this dialog. The AppBloc is
// optional: read throws when none is provided, and the dialog then runs without sign-in following.
QFuture<void> SqlConnectDialog::show(QWidget *context) const
{
    std::shared_ptr<SqlBloc> bloc = readShared<SqlBloc>(context);
    AppBloc *appBloc = nullptr;
    try {
        appBloc = &read<AppBloc>(context);
    } catch (const ProviderNotFoundException &) {
        // Outside the application (a bare test view): no sign-in to follow.
    }
    auto *panel = new DialogPanel(kSize.width());
    panel->setObjectName(QStringLiteral("sqlConnectDialog"));
    // The height adds the shadow margin above and below the content size.
    panel->setFixedHeight(kSize.height() + 2 * DialogPanel::kShadow);
    const QString tag = m_tag;
    panel->addTitleRow(S::current().connect_database(), [tag] { OverlayDialog::dismiss(tag); });
    panel->body()->addSpacing(8);

    // What the dialog opens with: the signed-in user and their cloud folders, and no databases.
    std::shared_ptr<const ClientEntity> user = appBloc != nullptr ? appBloc->state().currentUser : nullptr;
    // The user is always sent, including none, so the state reflects who is signed in now. Folders
    // are requested only for a signed-in user, and the database list is reset so MySQL starts at
    // the first step.
    bloc->add(sql::events::GetCurrentUserEvent{user});
    if (user) {
        bloc->add(sql::events::GetCloudDataFolderListEvent{});
    }
    bloc->add(sql::events::InitDatabaseListEvent{});

    panel->body()->addWidget(new SqlConnectView(bloc, appBloc, m_tag, m_callback, panel), 1);
    // The overlay's result value is discarded, so callers can only wait for the close.
    return OverlayDialog::show(m_tag, panel, OverlayOptions{}, context).then([](const std::any &) {});
}

// Closes by tag, the same way as the close button and the title row.
void SqlConnectDialog::dismiss() const
{
    OverlayDialog::dismiss(m_tag);
}

} // namespace tessivane
