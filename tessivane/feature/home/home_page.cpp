/*
 * Builds the home page as a column: a fixed-height header, a title row with the new-label button,
 * a no-service notice when needed, and the recent list. The header shows a banner or the header
 * picture, and the list shows a grid or the empty view. The page listens to the home and app state
 * machines and rebuilds header, list and message dialogs from state changes. User changes and
 * returns from covering routes become events. Card taps open the editor; the card menu's copy,
 * rename and delete dialogs send events back to the home state machine.
 */
#include "feature/home/home_page.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "feature/home/banner_widget.h"
#include "feature/home/header_picture.h"
#include "feature/home/home_bloc.h"
#include "widget/template_card_page.h"
#include "common/portal_pages.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/action_dialog.h"
#include "widget/input_text_dialog.h"
#include "widget/label_delete_dialog.h"
#include "widget/no_service_notice.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/template_empty_widget.h"
#include "widget/template_list_widget.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

HomePage::HomePage(QWidget *parent)
    : BaseStatefulState(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
    , m_renameController(new TextEditingController(QString(), this))
{
    setObjectName(QStringLiteral("homePage"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_headerHost = new QWidget(this);
    // The header keeps its height whichever widget fills it, banner or header picture.
    m_headerHost->setFixedHeight(kHeaderHeight);
    auto *headerLayout = new QVBoxLayout(m_headerHost);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_headerHost);

    auto *titleRow = new QWidget(this);
    titleRow->setFixedHeight(50);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(kMargin, 0, kMargin, 0);
    auto *title = new QLabel(s.home_recent_use_template(), titleRow);
    title->setObjectName(QStringLiteral("recentTitle"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance()
        .build(15, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold})
        .applyTo(title);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(TemplateCardPage::newLabelButton(this, titleRow));
    column->addWidget(titleRow);
    NoServiceNotice::addIfNeeded(column, this, QMargins(kMargin, 0, kMargin, 10));

    m_listHost = new QWidget(this);
    auto *listLayout = new QVBoxLayout(m_listHost);
    listLayout->setContentsMargins(kMargin, 0, kMargin, kMargin);
    column->addWidget(m_listHost, 1);

    // Both state machines must be provided above this page before it is built.
    HomeBloc &bloc = read<HomeBloc>(this);
    bloc.listen(this, [this](const home::HomeState &previous, const home::HomeState &current) {
        onState(previous, current);
    });
    AppBloc &app = read<AppBloc>(this);
    app.listen(this, [this](const app::AppState &previous, const app::AppState &current) {
        onAppState(previous, current);
    });
    // Draws the state as it is now; later states arrive through the listener.
    showHeader(bloc.state());
    showList(bloc.state());

    // Subscribed only when the page sits in a route, so `didPopNext` can reload the list; the
    // destructor unsubscribes.
    if (PageRoute *route = TemplateCardPage::routeOf(this)) {
        routeObserver().subscribe(this, route);
    }
    // Sends the current user at once; this starts the delayed banner and recent-list loads.
    bloc.add(home::HomeEvent::clientEntityChange(app.state().currentUser));
}

HomePage::~HomePage()
{
    routeObserver().unsubscribe(this);
}

BannerWidget *HomePage::banner() const
{
    // Null while the header picture is shown, including while a new banner waits hidden for its
    // first picture.
    return qobject_cast<BannerWidget *>(m_header.data());
}

TemplateListWidget *HomePage::grid() const
{
    return m_grid;
}

QWidget *HomePage::emptyView() const
{
    return m_empty;
}

void HomePage::buildWidget(const ColorPalette &, const TextStyleBuilder &)
{
    // Made once; the state machine's states keep it up to date.
}

void HomePage::didPopNext()
{
    // A route above the main window closed (the label editor, for one): the list may have
    // changed.
    home::HomeEvent::getUserRecentTem().send(this);
}

void HomePage::onAppState(const app::AppState &previous, const app::AppState &current)
{
    // Only a change of the user object is forwarded; other app state changes are ignored here.
    if (previous.currentUser != current.currentUser) {
        home::HomeEvent::clientEntityChange(current.currentUser).send(this);
    }
}

void HomePage::onState(const home::HomeState &previous, const home::HomeState &current)
{
    if (previous.adListData != current.adListData) {
        showHeader(current);
    }
    if (previous.userRecentTemList != current.userRecentTemList) {
        showList(current);
    }
    // The progress and tip dialogs are updated only when the loading text, the error text or the
    // list changed.
    if (previous.loadMsg == current.loadMsg && previous.errorMsg == current.errorMsg
        && previous.userRecentTemList == current.userRecentTemList) {
        return;
    }
    showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
}

void HomePage::showHeader(const home::HomeState &state)
{
    // A banner still waiting from older ad data is dropped, so only the newest one can take over
    // the header.
    if (m_pendingBanner) {
        m_pendingBanner->deleteLater();
    }
    // An ad slot without ads shows the header picture; so does a banner until its first picture
    // has come, and for good when none comes.
    if (!state.adListData || state.adListData->advertise.isEmpty()) {
        setHeader(new HeaderPicture(m_headerHost));
        return;
    }
    // A header picture already in place is kept; a shown banner gives way to the header picture
    // until the new banner has a picture.
    if (!qobject_cast<HeaderPicture *>(m_header.data())) {
        setHeader(new HeaderPicture(m_headerHost));
    }
    // Built hidden so its pictures load in the background; it replaces the header picture only on
    // its first `pictureArrived`. If no picture ever comes, it stays hidden and pending.
    auto *banner = new BannerWidget(*state.adListData, m_headerHost);
    banner->hide();
    m_pendingBanner = banner;
    connect(banner, &BannerWidget::pictureArrived, this, [this, banner] {
        // Ignores a banner that a newer call to `showHeader` has replaced as pending.
        if (m_pendingBanner == banner) {
            m_pendingBanner = nullptr;
            setHeader(banner);
        }
    });
}

void HomePage::setHeader(QWidget *header)
{
    // The old header is hidden at once and deleted later rather than right away.
    if (m_header) {
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = header;
    m_headerHost->layout()->addWidget(header);
    header->show();
}

void HomePage::showList(const home::HomeState &state)
{
    // An empty list removes the grid and shows the empty view, which is built only once and offers
    // to create a label.
    if (state.userRecentTemList.isEmpty()) {
        if (m_grid) {
            m_grid->hide();
            m_grid->deleteLater();
        }
        if (!m_empty) {
            m_empty = new TemplateEmptyWidget([this] { createLabel(); }, m_listHost);
            m_empty->setObjectName(QStringLiteral("emptyView"));
            m_listHost->layout()->addWidget(m_empty);
            m_empty->show();
        }
        return;
    }
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
    }
    // An existing grid only gets the new templates instead of being rebuilt.
    if (m_grid) {
        m_grid->setTemplates(state.userRecentTemList);
        return;
    }
    // The first callback handles a tap and the second opens the card menu at the pointer's global
    // position. Both check the index against the grid's current templates, since the list can
    // change in between.
    m_grid = new TemplateListWidget(
        state.userRecentTemList,
        [this](int index, const TemplateTapDetails &, QWidget *) {
            if (m_grid && index < m_grid->templates().size()) {
                openCard(m_grid->templates().at(index));
            }
        },
        [this](int index, const TemplateTapDetails &details, QWidget *) {
            if (m_grid && index < m_grid->templates().size()) {
                openCardMenu(m_grid->templates().at(index), details.globalPosition.toPoint());
            }
        },
        m_listHost);
    m_grid->setObjectName(QStringLiteral("recentGrid"));
    m_listHost->layout()->addWidget(m_grid);
    m_grid->show();
}

void HomePage::openCard(const TemplateData &templateData)
{
    // Recorded as the current card before the editor route is pushed with it.
    home::HomeEvent::itemClickEvent(templateData).send(this);
    PortalPages::pushRoute(this, QStringLiteral("/editor"), templateData);
}

void HomePage::createLabel()
{
    PortalPages::openCreateLabel(this);
}

void HomePage::openCardMenu(const TemplateData &templateData, QPoint globalPosition)
{
    // The menu's rename and delete act on the state's current card, so this press is recorded
    // first.
    home::HomeEvent::itemClickEvent(templateData).send(this);
    const S &s = S::current();
    // The dialogs' callbacks can run after the page is gone; each one checks `self` before
    // sending.
    QPointer<HomePage> self(this);
    QList<ActionModel> rows = TemplateCardPage::openingActions(this, templateData);
    rows << QList<ActionModel>{
        {s.item_action_copy_label(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             PortalPages::openCopy(self, templateData.name, [self, templateData](const QString &name, const FolderData &folder) {
                 if (self) {
                     home::HomeEvent::templateCopySaveEvent(name, templateData, folder).send(self);
                 }
             });
         }},
        {s.item_action_rename(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             const S &texts = S::current();
             // The text field starts from the current name, and the state's rename text is seeded
             // with it, so saving an unchanged name still sends a name.
             self->m_renameController->setText(templateData.name);
             home::HomeEvent::itemRenameChangeEvent(templateData.name).send(self);
             InputTextDialog rename(
                 self->m_renameController,
                 texts.label_input_hint(),
                 [self](const QString &) {
                     if (self) {
                         home::HomeEvent::itemRenameSaveEvent().send(self);
                     }
                 },
                 texts.label_rename_edit_save(),
                 texts.item_action_rename(),
                 [self](const QString &text) {
                     if (self) {
                         home::HomeEvent::itemRenameChangeEvent(text).send(self);
                     }
                 });
             rename.show(self);
         }},
        {s.item_action_delete(),
         [self] {
             if (!self) {
                 return;
             }
             // Deletion is sent only after the user confirms in the dialog.
             LabelDeleteDialog(OverlayDialog::newTag(), S::current().label_delete_confirm(), [self] {
                 if (self) {
                     home::HomeEvent::itemDeleteEvent().send(self);
                 }
             }).show(self);
         }},
    };
    ActionDialog(true, rows, OverlayDialog::newTag()).show(globalPosition, this);
}

} // namespace tessivane
