/*
 * Builds the cloud template manager screen. CloudTemplateMainDesktopWidget lays out the search
 * field, the upload and create buttons, a row of folder chips, the sort control, the card grid and
 * the pager. It draws them from the state of the CloudTemplateMainBloc it reads from the provider,
 * then listens for state changes and redraws only the parts whose fields changed. User actions are
 * turned into events sent from the widget, and dialog callbacks hold QPointer guards, so a
 * callback that runs after the widget is gone sends nothing. CloudTemplateMainPage wraps the
 * desktop widget and listens on its own for the busy and error messages and for the overwrite
 * question of an upload.
 */
#include "feature/cloud/template/cloud_template_main_page.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "feature/cloud/template/cloud_template_main_bloc.h"
#include "widget/template_card_page.h"
#include "common/portal_pages.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/action_dialog.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/button_icon_text_widget.h"
#include "widget/elided_text.h"
#include "widget/formatted_line_edit.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_text_dialog.h"
#include "widget/label_delete_dialog.h"
#include "widget/list_view_empty_widget.h"
#include "widget/no_service_notice.h"
#include "widget/move_file_dialog.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/search_input_widget.h"
#include "widget/sort_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/template_empty_widget.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

/// A text input dialog whose Save sends `make(text)` from `context` (while it lives).
void askText(QWidget *context,
             const QString &title,
             const QString &caption,
             const QString &hint,
             const QString &text,
             std::function<cloud_template::CloudTemplateMainEvent(const QString &)> make)
{
    // The guard turns Save into a no-op if context is destroyed while the dialog is open.
    QPointer<QWidget> self(context);
    // Parented to context, so Qt deletes the controller with context at the latest.
    auto *controller = new TextEditingController(text, context);
    InputTextDialog dialog(
        controller,
        hint,
        [self, make](const QString &name) {
            if (self) {
                make(name).send(self);
            }
        },
        caption,
        title);
    // Once the dialog's show finishes, the controller is released with deleteLater; the
    // continuation is tied to context, whose own destruction otherwise deletes the controller.
    dialog.show(context).then(context, [controller] { controller->deleteLater(); });
}

/// One folder of the folder row: the folder icon, the name on one line and the options mark.
class TemplateFolderChip final : public QFrame
{
public:
    TemplateFolderChip(const FolderData &folder,
                       bool selected,
                       std::function<void()> onTap,
                       std::function<void(QPoint)> onMore,
                       QWidget *parent)
        : QFrame(parent)
    {
        // The object name scopes the style sheet rule, and the dynamic properties let code holding
        // the chips from folderChips() tell which folder each one shows and whether it is
        // selected.
        setObjectName(QStringLiteral("folderChip"));
        setProperty("folderId", folder.folderId);
        setProperty("selected", selected);
        // The 45 px height matches the folder row, which is 45 plus the chip layout's 10 px bottom
        // margin.
        setFixedSize(150, 45);
        // Needed so the #folderChip style sheet paints this frame's background and border.
        setAttribute(Qt::WA_StyledBackground, true);
        // A selected chip is white with a primary-colour border; the others are transparent with a
        // grey border.
        setStyleSheet(
            selected ? QStringLiteral("#folderChip { background: #FFFFFF; border: 1px solid %1;"
                                      " border-radius: 6px; }")
                           .arg(WidgetColors::primary().name())
                     : QStringLiteral("#folderChip { background: transparent; border: 1px "
                                      "solid #DCDFE6; border-radius: 6px; }"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 8, 0);
        row->setSpacing(8);
        row->addWidget(new SvgIcon(QStringLiteral("folder.svg"), QSize(18, 18), this));
        // The name gets stretch 1 below, so it takes the width the icons leave and is elided when
        // it is longer than that.
        auto *name = new ElidedText(folder.name,
                                    TextStyleBuilder::instance()
                                        .build(13,
                                               {.color = selected ? WidgetColors::primary()
                                                                  : WidgetColors::text()}),
                                    this);
        name->setObjectName(QStringLiteral("folderName"));
        row->addWidget(name, 1);
        auto *more = new SvgIcon(QStringLiteral("icon_more_nor.svg"), QSize(16, 16), this);
        more->setObjectName(QStringLiteral("folderMore"));
        row->addWidget(more);
        // A tap anywhere on the chip selects its folder; a tap on the options mark opens the
        // folder menu.
        onTap_(this, std::move(onTap));
        // The menu opens at the global cursor position read when the tap happens.
        tessivane::onTap(more, [onMore = std::move(onMore)] { onMore(QCursor::pos()); });
    }

private:
    // Only forwards the callback to tessivane::onTap.
    static void onTap_(QWidget *widget, std::function<void()> callback)
    {
        tessivane::onTap(widget, std::move(callback));
    }
};

} // namespace

// ---- the layout

CloudTemplateMainDesktopWidget::CloudTemplateMainDesktopWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cloudTemplateDesktop"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    // Side margins are kMargin; only the top gets 20 px, and the bottom none.
    column->setContentsMargins(kMargin, 20, kMargin, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    // Each edit sends searchChange, which loads nothing, while submitting the field sends
    // searchClick, which runs the search.
    m_search = new SearchInputWidget(
        QSize(480, 25),
        s.template_search_label_size_hint(),
        [this](const QString &text) {
            cloud_template::CloudTemplateMainEvent::searchChange(text).send(this);
        },
        [this] { cloud_template::CloudTemplateMainEvent::searchClick().send(this); },
        this);
    m_search->setObjectName(QStringLiteral("search"));
    top->addWidget(m_search);
    top->addStretch(1);
    // Starts the upload of a template file from disk.
    auto *upload = new ButtonIconTextWidget(
        QStringLiteral("upload.svg"),
        s.upload(),
        Qt::white,
        [this] { cloud_template::CloudTemplateMainEvent::templateUpload().send(this); },
        this);
    upload->setObjectName(QStringLiteral("upload"));
    top->addWidget(upload);
    auto *createFolder = new ButtonIconTextWidget(
        QStringLiteral("create_folder.svg"),
        s.folder_create(),
        Qt::white,
        [this] { openCreateFolder(); },
        this);
    createFolder->setObjectName(QStringLiteral("createFolder"));
    top->addWidget(createFolder);
    auto *create = new ButtonIconTextPrimaryWidget(
        QStringLiteral("add.svg"),
        s.home_create_label(),
        QSize(14, 14),
        12,
        [this] { PortalPages::openCreateLabel(this); },
        this);
    create->setObjectName(QStringLiteral("createLabel"));
    top->addWidget(create);
    // Captions as large as the new-label button's, and one height for the three.
    for (QWidget *button : {static_cast<QWidget *>(upload), static_cast<QWidget *>(createFolder)}) {
        // The 12 pt style is applied over the button's current font before the width is measured,
        // so the fixed width fits the new caption; measuring first would size it for the old font.
        button->setFont(TextStyleBuilder::instance().build(12).font(button->font()));
        button->setFixedWidth(button->sizeHint().width() + 8);
        button->setFixedHeight(create->sizeHint().height());
    }
    column->addLayout(top);
    // A no-service notice may be inserted here, 12 px below the top row.
    NoServiceNotice::addIfNeeded(column, this, QMargins(0, 12, 0, 0));
    column->addSpacing(18);

    // One style for both section captions, the folder heading and the list heading.
    const TextStyle caption = TextStyleBuilder::instance().build(15,
                                                                 {.color = WidgetColors::text(),
                                                                  .fontWeight = QFont::DemiBold});
    auto *folderTitle = new QLabel(s.folder(), this);
    folderTitle->setObjectName(QStringLiteral("folderTitle"));
    folderTitle->setTextFormat(Qt::PlainText);
    caption.applyTo(folderTitle);
    column->addWidget(folderTitle);
    column->addSpacing(10);

    m_folderScroll = new QScrollArea(this);
    m_folderScroll->setObjectName(QStringLiteral("folderRow"));
    // Chip height 45 plus the 10 px bottom margin of the chip layout.
    m_folderScroll->setFixedHeight(45 + 10);
    m_folderScroll->setFrameShape(QFrame::NoFrame);
    m_folderScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_folderScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row widget fills the viewport, and only horizontal scrolling is allowed, so a long
    // folder list scrolls sideways.
    m_folderScroll->setWidgetResizable(true);
    m_folderScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_folderRow = new QWidget(m_folderScroll);
    m_folderRow->setObjectName(QStringLiteral("folderChips"));
    m_folderRow->setAttribute(Qt::WA_StyledBackground, true);
    m_folderRow->setStyleSheet(QStringLiteral("#folderChips { background: transparent; }"));
    auto *chips = new QHBoxLayout(m_folderRow);
    chips->setContentsMargins(0, 0, 0, 10);
    chips->setSpacing(12);
    // The trailing stretch keeps the chips packed to the left; showFolders inserts them before it
    // by index.
    chips->addStretch(1);
    m_folderScroll->setWidget(m_folderRow);
    // The area, the row and the viewport are all made transparent so the page background shows
    // through the folder row.
    m_folderScroll->viewport()->setAutoFillBackground(false);
    m_folderScroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    column->addWidget(m_folderScroll);
    column->addSpacing(14);

    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    auto *myCreate = new QLabel(s.my_create(), this);
    myCreate->setObjectName(QStringLiteral("myCreate"));
    myCreate->setTextFormat(Qt::PlainText);
    caption.applyTo(myCreate);
    captionRow->addWidget(myCreate);
    captionRow->addStretch(1);
    // The sort control pairs a tappable control with the label that shows the current sort's name.
    const TemplateCardPage::SortControl sort = TemplateCardPage::sortControl(this, [this] {
        openSort();
    });
    m_sort = sort.control;
    m_sortName = sort.name;
    captionRow->addWidget(m_sort);
    column->addLayout(captionRow);
    column->addSpacing(8);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #DCDFE6; border: none;"));
    column->addWidget(divider);
    column->addSpacing(12);

    // The list area gives one host for the grid or the empty view and another for the pager.
    const TemplateCardPage::ListArea area = TemplateCardPage::addListArea(this, column);
    m_listHost = area.list;
    m_pagerHost = area.pager;

    CloudTemplateMainBloc &bloc = read<CloudTemplateMainBloc>(this);
    // File dialogs of downloads and uploads are parented to this widget's top-level window.
    bloc.setDialogParent(window());
    // The four show calls that follow draw the state the bloc already holds, such as a kept search
    // text or folder list, and the listener draws every change after that.
    bloc.listen(this,
                [this](const cloud_template::CloudTemplateMainState &previous,
                       const cloud_template::CloudTemplateMainState &current) {
                    onState(previous, current);
                });
    const cloud_template::CloudTemplateMainState &state = bloc.state();
    if (!state.keyword.isEmpty()) {
        m_search->editor()->setText(state.keyword);
    }
    showFolders(state);
    showSort(state);
    showGrid(state);
    showPager(state);

    // Subscribing makes didPopNext run when a route pushed above this one is popped; the
    // destructor unsubscribes so the observer keeps no pointer to a destroyed widget.
    if (PageRoute *route = TemplateCardPage::routeOf(this)) {
        routeObserver().subscribe(this, route);
    }
    // The user is set before the folder list is asked for, because a load with nobody signed in is
    // refused.
    bloc.add(cloud_template::CloudTemplateMainEvent::clientEntityChange(
        read<AppBloc>(this).state().currentUser));
    bloc.add(cloud_template::CloudTemplateMainEvent::getFolderList());
}

CloudTemplateMainDesktopWidget::~CloudTemplateMainDesktopWidget()
{
    routeObserver().unsubscribe(this);
}

QList<QWidget *> CloudTemplateMainDesktopWidget::folderChips() const
{
    // The chips in folder order, as the last showFolders built them.
    return m_chips;
}

void CloudTemplateMainDesktopWidget::didPopNext()
{
    // The editor (or another route above) closed: a template may have been saved there.
    cloud_template::CloudTemplateMainEvent::getUserTemplateList().send(this);
}

// Each part is redrawn only when the fields it shows differ, so a change such as a busy message
// leaves the chips and the grid alone.
void CloudTemplateMainDesktopWidget::onState(const cloud_template::CloudTemplateMainState &previous,
                                             const cloud_template::CloudTemplateMainState &current)
{
    if (previous.folderList != current.folderList
        || previous.selectFolderId != current.selectFolderId) {
        showFolders(current);
    }
    if (previous.sortModel != current.sortModel) {
        showSort(current);
    }
    // A change of pageLoadCount redraws the grid after a page load even when the new page holds
    // the same templates.
    if (previous.pageLoadCount != current.pageLoadCount
        || previous.searchTemplateList != current.searchTemplateList
        || previous.showsSearch() != current.showsSearch()) {
        showGrid(current);
    }
    // The pager is rebuilt for a new total, a change of search results or mode, or a page the
    // pager is not already showing; with state.page 3 and the pager at index 2, the user's own
    // click caused the change and nothing is rebuilt.
    if (previous.cloudTemplateData.count != current.cloudTemplateData.count
        || previous.searchTemplateList != current.searchTemplateList
        || previous.showsSearch() != current.showsSearch()
        || (previous.page != current.page && m_pager
            && m_pager->currentPage() != current.page - 1)) {
        showPager(current);
    }
}

void CloudTemplateMainDesktopWidget::showFolders(const cloud_template::CloudTemplateMainState &state)
{
    // Old chips are hidden at once and deleted later, because the tap that changed the state may
    // still be running in one of them.
    for (QWidget *chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // insertWidget with a growing index keeps the chips in list order, ahead of the trailing
    // stretch.
    auto *layout = static_cast<QHBoxLayout *>(m_folderRow->layout());
    int index = 0;
    QPointer<CloudTemplateMainDesktopWidget> self(this);
    for (const FolderData &folder : state.folderList) {
        auto *chip = new TemplateFolderChip(
            folder,
            state.selectFolderId == folder.folderId,
            [self, folder] {
                if (self) {
                    cloud_template::CloudTemplateMainEvent::selectFolderChange(folder).send(self);
                }
            },
            [self, folder](QPoint at) {
                if (self) {
                    self->openFolderMenu(folder, at);
                }
            },
            m_folderRow);
        layout->insertWidget(index++, chip);
        m_chips.append(chip);
    }
}

void CloudTemplateMainDesktopWidget::showSort(const cloud_template::CloudTemplateMainState &state)
{
    // Without a chosen sort model the label shows the default sort text.
    m_sortName->setText(state.sortModel ? state.sortModel->name : S::current().sort_default());
}

void CloudTemplateMainDesktopWidget::openSort()
{
    const cloud_template::CloudTemplateMainState &state = read<CloudTemplateMainBloc>(this).state();
    QPointer<CloudTemplateMainDesktopWidget> self(this);
    // The dialog opens with the current sort type, or DefaultOrder when none is chosen, anchored
    // to the sort control.
    SortDialog(OverlayDialog::newTag(),
               SortDialogType::Template,
               state.sortModel ? state.sortModel->sortType : SortType::DefaultOrder,
               [self](const SortModel &model) {
                   if (self) {
                       cloud_template::CloudTemplateMainEvent::selectSortType(model).send(self);
                   }
               })
        .show(m_sort);
}

void CloudTemplateMainDesktopWidget::setEmptyView(QWidget *view)
{
    // Passing nullptr removes any empty view from the list host.
    TemplateCardPage::setEmptyView(m_listHost, m_empty, view);
}

void CloudTemplateMainDesktopWidget::showGrid(const cloud_template::CloudTemplateMainState &state)
{
    // Search results while a search ran for the text in the field; a typed text that was not
    // searched yet leaves the folder's page in view.
    const bool search = state.showsSearch();
    // searchTemplateList is an optional and is dereferenced only when showsSearch() is true.
    const QList<TemplateData> &records = search ? *state.searchTemplateList
                                                : state.cloudTemplateData.templateList;
    // With nothing to show, the grid is destroyed and replaced by a no-result view during a
    // search, or by the create-template prompt for an empty folder.
    if (records.isEmpty()) {
        if (m_grid) {
            m_grid->hide();
            m_grid->deleteLater();
            m_grid = nullptr;
        }
        auto *holder = new QWidget(m_listHost);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        if (search) {
            holder->setObjectName(QStringLiteral("noResult"));
            layout->addWidget(new ListViewEmptyWidget(QStringLiteral("search_no_data.svg"),
                                                      S::current().empty_search_template(),
                                                      holder),
                              1);
            layout->addSpacing(60);
        } else {
            holder->setObjectName(QStringLiteral("createEmpty"));
            layout->addSpacing(80);
            auto *empty = new TemplateEmptyWidget([this] { PortalPages::openCreateLabel(this); },
                                                  holder);
            layout->addWidget(empty, 0, Qt::AlignHCenter);
            layout->addStretch(1);
        }
        setEmptyView(holder);
        return;
    }
    // Any empty view is removed before the grid is shown again.
    setEmptyView(nullptr);
    // The existing grid is reused for the new records and scrolled back to the top, so a new page
    // starts at its first card.
    if (m_grid) {
        m_grid->setTemplates(records);
        m_grid->scrollToTop();
        return;
    }
    // A tap on a card opens it, and a menu tap opens its action menu at the tap's global position.
    m_grid = new TemplateListWidget(
        records,
        [this](int index, const TemplateTapDetails &, QWidget *) { openCard(index); },
        [this](int index, const TemplateTapDetails &details, QWidget *) {
            openCardMenu(index, details.globalPosition.toPoint());
        },
        m_listHost);
    m_grid->setObjectName(QStringLiteral("cloudGrid"));
    m_listHost->layout()->addWidget(m_grid);
    m_grid->show();
}

void CloudTemplateMainDesktopWidget::showPager(const cloud_template::CloudTemplateMainState &state)
{
    // During a search the total passed is 0, so search results are not paged; otherwise, for
    // example, 25 templates at 10 per page span three pages.
    TemplateCardPage::showPager(m_pagerHost,
                                m_pager,
                                state.showsSearch() ? 0 : state.cloudTemplateData.count,
                                CloudTemplateMainBloc::kPageSize,
                                state.page,
                                [this](int page) {
                                    cloud_template::CloudTemplateMainEvent::pageChange(page).send(
                                        this);
                                });
}

void CloudTemplateMainDesktopWidget::openCard(int index)
{
    // The index comes from a grid callback, so it is checked against the templates the grid holds
    // now.
    if (!m_grid || index < 0 || index >= m_grid->templates().size()) {
        return;
    }
    // Opening the editor pushes a route, and popping it later triggers didPopNext, which reloads
    // the page.
    PortalPages::pushRoute(this, QStringLiteral("/editor"), m_grid->templates().at(index));
}

void CloudTemplateMainDesktopWidget::openCreateFolder()
{
    const S &s = S::current();
    // The create dialog starts with an empty name.
    askText(this,
            s.folder_create(),
            s.folder_name(),
            s.folder_input_hint(),
            QString(),
            [](const QString &name) {
                return cloud_template::CloudTemplateMainEvent::createFolderSave(name);
            });
}

void CloudTemplateMainDesktopWidget::openFolderMenu(const FolderData &folder, QPoint globalPosition)
{
    // Opening the menu first selects its folder, as a tap on the chip would.
    cloud_template::CloudTemplateMainEvent::selectFolderChange(folder).send(this);
    const S &s = S::current();
    QPointer<CloudTemplateMainDesktopWidget> self(this);
    const QList<ActionModel> rows{
        {s.item_action_rename(),
         [self, folder] {
             if (!self) {
                 return;
             }
             // The rename dialog is prefilled with the folder's current name and sends the
             // folder's id with the new name.
             askText(self,
                     S::current().item_action_rename(),
                     S::current().folder_rename_edit(),
                     S::current().label_input_hint(),
                     folder.name,
                     [folder](const QString &name) {
                         return cloud_template::CloudTemplateMainEvent::folderRenameSave(
                             folder.folderId, name);
                     });
         }},
        {s.item_action_delete(),
         [self, folder] {
             if (!self) {
                 return;
             }
             // The folder is deleted only after the confirmation dialog is accepted.
             LabelDeleteDialog(OverlayDialog::newTag(),
                               S::current().folder_delete_confirm(),
                               [self, folder] {
                                   if (self) {
                                       cloud_template::CloudTemplateMainEvent::folderDelete(
                                           folder.folderId)
                                           .send(self);
                                   }
                               })
                 .show(self);
         }},
    };
    ActionDialog(true, rows, OverlayDialog::newTag()).show(globalPosition, this);
}

void CloudTemplateMainDesktopWidget::openCardMenu(int index, QPoint globalPosition)
{
    if (!m_grid || index < 0 || index >= m_grid->templates().size()) {
        return;
    }
    // The template is copied now, since the grid may hold other records by the time a menu row is
    // tapped.
    const TemplateData templateData = m_grid->templates().at(index);
    const S &s = S::current();
    QPointer<CloudTemplateMainDesktopWidget> self(this);
    // The shared opening actions come first, followed by copy, rename, download, move and delete.
    QList<ActionModel> rows = TemplateCardPage::openingActions(this, templateData);
    rows << QList<ActionModel>{
        {s.item_action_copy_label(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             // The copy dialog starts from the template's name and returns the new name and the
             // destination folder.
             PortalPages::openCopy(self,
                                   templateData.name,
                                   [self, templateData](const QString &name,
                                                        const FolderData &folder) {
                                       if (self) {
                                           cloud_template::CloudTemplateMainEvent::templateCopy(
                                               name, templateData, folder)
                                               .send(self);
                                       }
                                   });
         }},
        {s.item_action_rename(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             askText(self,
                     S::current().item_action_rename(),
                     S::current().label_rename_edit_save(),
                     S::current().label_input_hint(),
                     templateData.name,
                     [templateData](const QString &name) {
                         return cloud_template::CloudTemplateMainEvent::templateRenameSave(
                             name, templateData);
                     });
         }},
        {s.item_action_download(),
         [self, templateData] {
             // The save dialog is modal: the menu closes first.
             QTimer::singleShot(0, self, [self, templateData] {
                 if (self) {
                     cloud_template::CloudTemplateMainEvent::templateDownload(templateData)
                         .send(self);
                 }
             });
         }},
        {s.item_action_move(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             // The move dialog lists the bloc's folders as they are when the row is tapped.
             MoveFileDialog<FolderData>(
                 read<CloudTemplateMainBloc>(self).state().folderList,
                 [self, templateData](const FolderData &folder) {
                     if (self) {
                         cloud_template::CloudTemplateMainEvent::templateMove(folder, templateData)
                             .send(self);
                     }
                 },
                 OverlayDialog::newTag())
                 .show(self);
         }},
        {s.item_action_delete(),
         [self, templateData] {
             if (!self) {
                 return;
             }
             // The template is deleted only after the confirmation dialog is accepted.
             LabelDeleteDialog(OverlayDialog::newTag(),
                               S::current().label_delete_confirm(),
                               [self, templateData] {
                                   if (self) {
                                       cloud_template::CloudTemplateMainEvent::templateDelete(
                                           templateData)
                                           .send(self);
                                   }
                               })
                 .show(self);
         }},
    };
    // Opens the menu at the position passed in, anchored to this widget.
    ActionDialog(true, rows, OverlayDialog::newTag()).show(globalPosition, this);
}

// ---- the screen

CloudTemplateMainPage::CloudTemplateMainPage(QWidget *parent)
    : BaseStatefulState(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("cloudTemplateMainPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page holds only the desktop widget, which fills it.
    m_desktop = new CloudTemplateMainDesktopWidget(this);
    layout->addWidget(m_desktop);
    // The page listens on its own for the busy and error messages and for the overwrite question;
    // the desktop widget draws everything else.
    read<CloudTemplateMainBloc>(this)
        .listen(this,
                [this](const cloud_template::CloudTemplateMainState &previous,
                       const cloud_template::CloudTemplateMainState &current) {
                    onState(previous, current);
                });
}

// Defined here, where ProgressDialog and TipDialog are complete types, as destroying their
// unique_ptr members requires.
CloudTemplateMainPage::~CloudTemplateMainPage() = default;

// Left empty on purpose: the widgets are built once in the constructor.
void CloudTemplateMainPage::buildWidget(const ColorPalette &, const TextStyleBuilder &)
{
    // Made once; the state machine's states keep it up to date.
}

void CloudTemplateMainPage::onState(const cloud_template::CloudTemplateMainState &previous,
                                    const cloud_template::CloudTemplateMainState &current)
{
    // Messages are refreshed only when the loading or error text changed; the error text goes
    // through NoServiceNotice::unsaid before it is shown.
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, NoServiceNotice::unsaid(current.errorMsg));
    }
    // The question opens only when the flag turns on, so other state changes while it stays on do
    // not open it again.
    if (current.isShowCoverDialog && !previous.isShowCoverDialog) {
        QPointer<CloudTemplateMainPage> self(this);
        // Both answers send templateCoverDialog(false) to lower the flag, and only the second one
        // also sends uploadTemplateCover.
        HintConfirmDialog(
            OverlayDialog::newTag(),
            S::current().template_cover_confirm(),
            std::nullopt,
            [self] {
                if (self) {
                    cloud_template::CloudTemplateMainEvent::templateCoverDialog(false).send(self);
                }
            },
            [self] {
                if (!self) {
                    return;
                }
                // The flag is lowered before the replacing upload starts.
                cloud_template::CloudTemplateMainEvent::templateCoverDialog(false).send(self);
                cloud_template::CloudTemplateMainEvent::uploadTemplateCover().send(self);
            })
            .show(this);
    }
}

} // namespace tessivane
