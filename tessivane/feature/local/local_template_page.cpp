/*
 * Builds the local templates page and keeps it in step with LocalTemplateBloc. The constructor
 * lays out the search row, the title and divider, and the list area. It subscribes to the bloc and
 * app states, draws the state the bloc already holds, then asks for the current page of records
 * and, when someone is signed in, that user's cloud folders. State changes come in through
 * onState: the grid is redrawn only when the load count or a record list changes, the pager only
 * when the total changes, and loading, error and overwrite-question changes go to the dialogs.
 * User actions go the other way as LocalTemplateEvent values sent from this widget: search typing
 * and submit, page clicks, card taps and card-menu rows. Callbacks that can run after the page is
 * gone hold a QPointer and do nothing once it is null.
 */
#include "feature/local/local_template_page.h"

#include "common/provider.h"
#include "common/login_gate.h"
#include "feature/app/app_bloc.h"
#include "feature/local/local_template_bloc.h"
#include "widget/template_card_page.h"
#include "common/portal_pages.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/action_dialog.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_text_dialog.h"
#include "widget/label_delete_dialog.h"
#include "widget/list_view_empty_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/search_input_widget.h"
#include "widget/table_pager_indicator.h"
#include "widget/template_empty_widget.h"
#include "widget/template_list_widget.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

/// The records the grid shows: the search results while a search text is set.
const QList<TemplateData> &shownList(const local::LocalTemplateState &state)
{
    // A non-empty keyword picks the search results even when they are empty, so a search that
    // finds nothing gets the no-results view instead of falling back to all records.
    return state.keyword.isEmpty() ? state.localTemplateList : state.searchTemplateList;
}

} // namespace

LocalTemplatePage::LocalTemplatePage(QWidget *parent)
    : BaseStatefulState(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("localTemplatePage"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, 20, kMargin, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // The first callback runs on every change of text and only stores the keyword in the state;
    // the second, on submit, is the one that loads results.
    m_search = new SearchInputWidget(
        QSize(480, 25),
        s.label_input_hint(),
        [this](const QString &text) {
            local::LocalTemplateEvent::searchKeywordChange(text).send(this);
        },
        [this] { local::LocalTemplateEvent::searchLocalTemplate().send(this); },
        this);
    m_search->setObjectName(QStringLiteral("search"));
    top->addWidget(m_search);
    top->addStretch(1);
    top->addWidget(TemplateCardPage::newLabelButton(this, this));
    column->addLayout(top);
    column->addSpacing(18);

    auto *title = new QLabel(s.my_create(), this);
    title->setObjectName(QStringLiteral("myCreate"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance()
        .build(15, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold})
        .applyTo(title);
    column->addWidget(title);
    column->addSpacing(8);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #DCDFE6; border: none;"));
    column->addWidget(divider);
    column->addSpacing(12);

    // showList and showPager put the grid, the empty view and the pager into these two hosts.
    const TemplateCardPage::ListArea area = TemplateCardPage::addListArea(this, column);
    m_listHost = area.list;
    m_pagerHost = area.pager;

    LocalTemplateBloc &bloc = read<LocalTemplateBloc>(this);
    bloc.listen(this, [this](const local::LocalTemplateState &previous, const local::LocalTemplateState &current) {
        onState(previous, current);
    });
    AppBloc &app = read<AppBloc>(this);
    app.listen(this, [this](const app::AppState &previous, const app::AppState &current) {
        onAppState(previous, current);
    });
    // The listener is given a previous and a current state, so the state the bloc holds right now
    // is drawn here directly.
    showList(bloc.state());
    showPager(bloc.state());

    // routeOf gives nullptr while the page lies in no route; the page is then not subscribed, and
    // route pops do not reload it.
    if (PageRoute *route = TemplateCardPage::routeOf(this)) {
        routeObserver().subscribe(this, route);
    }
    bloc.add(local::LocalTemplateEvent::getLocalTemplate());
    // Only a signed-in user has folders to load; a later sign-in is handled in onAppState.
    if (app.state().currentUser) {
        bloc.add(local::LocalTemplateEvent::getMyFolderList(app.state().currentUser));
    }
}

LocalTemplatePage::~LocalTemplatePage()
{
    // Drops the subscription made in the constructor, so the observer does not keep a pointer to a
    // destroyed page.
    routeObserver().unsubscribe(this);
}

void LocalTemplatePage::buildWidget(const ColorPalette &, const TextStyleBuilder &)
{
    // Made once; the state machine's states keep it up to date.
}

void LocalTemplatePage::didPopNext()
{
    // A route above the main window closed (the label editor, for one): a label may have been
    // saved there.
    local::LocalTemplateEvent::getLocalTemplate().send(this);
}

void LocalTemplatePage::onAppState(const app::AppState &previous, const app::AppState &current)
{
    // Compares the shared pointers, so any different non-null user reloads the folders; signing
    // out, where the user becomes null, sends nothing.
    if (previous.currentUser != current.currentUser && current.currentUser) {
        local::LocalTemplateEvent::getMyFolderList(current.currentUser).send(this);
    }
}

void LocalTemplatePage::onState(const local::LocalTemplateState &previous,
                                const local::LocalTemplateState &current)
{
    // loadCount is included so that a reload whose lists come out equal, such as the one sent from
    // didPopNext, still redraws the grid.
    if (previous.loadCount != current.loadCount
        || previous.localTemplateList != current.localTemplateList
        || previous.searchTemplateList != current.searchTemplateList) {
        showList(current);
    }
    if (previous.totalCount != current.totalCount) {
        showPager(current);
    }
    // If none of the three message fields changed, the dialogs are left alone.
    if (previous.loadMsg == current.loadMsg && previous.errorMsg == current.errorMsg
        && previous.isShowCoverDialog == current.isShowCoverDialog) {
        return;
    }
    showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    // Opens the question only when the flag goes from false to true, so later state changes while
    // it is open do not stack a second dialog.
    if (current.isShowCoverDialog && !previous.isShowCoverDialog) {
        askCover(current);
    }
}

void LocalTemplatePage::askCover(const local::LocalTemplateState &state)
{
    QPointer<LocalTemplatePage> self(this);
    // The type is captured when the question is asked, so the answer acts on that kind of
    // overwrite even if the state changes before the user answers.
    const CoverTemplateType type = state.coverTemplateType;
    HintConfirmDialog(
        OverlayDialog::newTag(),
        S::current().template_cover_confirm(),
        std::nullopt,
        [self] {
            if (self) {
                local::LocalTemplateEvent::templateCoverDialog(false).send(self);
            }
        },
        [self, type] {
            if (!self) {
                return;
            }
            local::LocalTemplateEvent::templateCoverDialog(false).send(self);
            if (type == CoverTemplateType::Cloud) {
                local::LocalTemplateEvent::uploadTemplateCover().send(self);
            } else {
                local::LocalTemplateEvent::coverLocalTemplate().send(self);
            }
        })
        .show(this);
}

void LocalTemplatePage::setEmptyView(QWidget *view)
{
    TemplateCardPage::setEmptyView(m_listHost, m_empty, view);
}

void LocalTemplatePage::showList(const local::LocalTemplateState &state)
{
    const QList<TemplateData> &records = shownList(state);
    // No records: any grid is removed and replaced by one of two empty views, chosen by whether a
    // search text is set.
    if (records.isEmpty()) {
        if (m_grid) {
            // Hidden at once because deleteLater only destroys it later, once control returns to
            // the event loop.
            m_grid->hide();
            m_grid->deleteLater();
            m_grid = nullptr;
        }
        auto *holder = new QWidget(m_listHost);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!state.keyword.isEmpty()) {
            holder->setObjectName(QStringLiteral("noResult"));
            // The whole width: the sentence stays on one line where it fits.
            layout->addWidget(new ListViewEmptyWidget(QStringLiteral("search_no_data.svg"),
                                                      S::current().empty_search_template(),
                                                      holder),
                              1);
            layout->addSpacing(60);
        } else {
            holder->setObjectName(QStringLiteral("emptyView"));
            layout->addSpacing(150);
            auto *empty = new TemplateEmptyWidget([this] { createLabel(); }, holder);
            empty->setObjectName(QStringLiteral("createEmpty"));
            layout->addWidget(empty, 0, Qt::AlignHCenter);
            layout->addStretch(1);
        }
        setEmptyView(holder);
        return;
    }
    // There are records, so any empty view is removed before the grid is shown or updated.
    setEmptyView(nullptr);
    if (m_grid) {
        m_grid->setTemplates(records);
        // Another page (or the results of another search) starts at its first row.
        if (state.page != m_shownPage || state.keyword != m_shownKeyword) {
            m_grid->scrollToTop();
        }
        m_shownPage = state.page;
        m_shownKeyword = state.keyword;
        return;
    }
    // A new grid records the page and keyword it shows, so the next update can tell whether to
    // scroll to the top.
    m_shownPage = state.page;
    m_shownKeyword = state.keyword;
    m_grid = new TemplateListWidget(
        records,
        [this](int index, const TemplateTapDetails &, QWidget *) { openCard(index); },
        [this](int index, const TemplateTapDetails &details, QWidget *) {
            openCardMenu(index, details.globalPosition.toPoint());
        },
        m_listHost);
    m_grid->setObjectName(QStringLiteral("localGrid"));
    m_listHost->layout()->addWidget(m_grid);
    m_grid->show();
}

void LocalTemplatePage::showPager(const local::LocalTemplateState &state)
{
    // Passes the total, the page size and the current page; a click on a page number sends that
    // page to the bloc.
    TemplateCardPage::showPager(m_pagerHost,
                                m_pager,
                                state.totalCount,
                                LocalTemplateBloc::kPageSize,
                                state.page,
                                [this](int page) {
                                    local::LocalTemplateEvent::pageChange(page).send(this);
                                });
}

void LocalTemplatePage::openCard(int index)
{
    // The index comes from the grid's callback and is checked against the grid's own records; when
    // there is no grid or the index is out of range, nothing happens.
    if (!m_grid || index < 0 || index >= m_grid->templates().size()) {
        return;
    }
    PortalPages::pushRoute(this, QStringLiteral("/editor"), m_grid->templates().at(index));
}

void LocalTemplatePage::createLabel()
{
    PortalPages::openCreateLabel(this);
}

void LocalTemplatePage::openCardMenu(int index, QPoint globalPosition)
{
    if (!m_grid || index < 0 || index >= m_grid->templates().size()) {
        return;
    }
    // Copied by value, so every menu row keeps this record even if the grid is rebuilt before a
    // row is chosen.
    const TemplateData templateData = m_grid->templates().at(index);
    const S &s = S::current();
    QPointer<LocalTemplatePage> self(this);
    // Opens the name dialog of the copy or rename entry with `text`; its Save sends `make(name)`.
    const auto askName = [self](const QString &title,
                                const QString &text,
                                std::function<local::LocalTemplateEvent(const QString &)> make) {
        if (!self) {
            return;
        }
        // The controller is parented to the page and scheduled for deletion in the continuation of
        // the dialog's show.
        auto *controller = new TextEditingController(text, self);
        InputTextDialog dialog(
            controller,
            S::current().label_input_hint(),
            [self, make](const QString &name) {
                if (self) {
                    make(name).send(self);
                }
            },
            S::current().label_rename_edit_save(),
            title);
        dialog.show(self).then(self, [controller] { controller->deleteLater(); });
    };
    // The menu rows, in order: print and edit, then upload, copy, rename and delete.
    QList<ActionModel> rows = TemplateCardPage::openingActions(this, templateData);
    rows << QList<ActionModel>{
        {s.upload(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             // Uploading needs a signed-in user; without one, only the sign-in dialog opens and no
             // upload event is sent.
             if (!read<AppBloc>(self).state().currentUser) {
                 LoginGate::openLoginDialog(self);
                 return;
             }
             local::LocalTemplateEvent::uploadLocalTemplate(templateData).send(self);
         }},
        {s.item_action_copy_label(),
         [askName, templateData] {
             // The copy's name field starts as the record's name plus "_1", for example "Shelf"
             // becomes "Shelf_1".
             askName(S::current().item_action_copy_label(),
                     templateData.name + QStringLiteral("_1"),
                     [templateData](const QString &name) {
                         return local::LocalTemplateEvent::copyLocalTemplate(templateData, name);
                     });
         }},
        {s.item_action_rename(),
         [askName, templateData] {
             // The rename field starts with the current name.
             askName(S::current().item_action_rename(),
                     templateData.name,
                     [templateData](const QString &name) {
                         return local::LocalTemplateEvent::renameLocalTemplate(templateData, name);
                     });
         }},
        {s.item_action_delete(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             // The delete event is sent only after the confirmation is accepted, and only if the
             // page still exists.
             LabelDeleteDialog(OverlayDialog::newTag(),
                               S::current().label_delete_confirm(),
                               [self, templateData] {
                                   if (self) {
                                       local::LocalTemplateEvent::deleteLocalTemplate(templateData)
                                           .send(self);
                                   }
                               })
                 .show(self);
         }},
    };
    ActionDialog(true, rows, OverlayDialog::newTag()).show(globalPosition, this);
}

} // namespace tessivane
