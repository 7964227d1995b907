/*
 * Builds the shared template library page from the ShareBloc's state and turns the user's actions
 * into ShareBloc events. The constructor lays out the search row, the breadcrumb with the sort
 * control, and the list and pager hosts, draws the bloc's current state once, then leaves later
 * changes to onState, which compares the previous and current state and redraws only the parts
 * whose fields changed. The list host holds at most one of the class grid, the template grid or
 * the no-result view, and clearArea removes the old one before another is made. Card taps and the
 * card menu find their template by index in the grid's current list, and callbacks that may run
 * after the page is gone hold a QPointer and check it first.
 */
#include "feature/share/share_page.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "widget/template_card_page.h"
#include "common/login_gate.h"
#include "common/portal_pages.h"
#include "widget/state_messages.h"
#include "feature/share/share_bloc.h"
#include "feature/share/share_template_class_list_widget.h"
#include "generated/l10n.h"
#include "widget/action_dialog.h"
#include "widget/formatted_line_edit.h"
#include "widget/list_view_empty_widget.h"
#include "widget/no_service_notice.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/search_input_widget.h"
#include "widget/sort_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

SharePage::SharePage(QWidget *parent)
    : BaseStatefulState(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("sharePage"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    // kMargin on both sides, 20 pixels above the search row and nothing below.
    column->setContentsMargins(kMargin, 20, kMargin, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // Each keystroke only records the keyword in the bloc; the lookup itself waits for the submit
    // callback.
    m_search = new SearchInputWidget(
        QSize(480, 25),
        s.template_search_label_size_hint(),
        [this](const QString &text) { share::ShareEvent::searchChange(text).send(this); },
        [this] { share::ShareEvent::clickSearch().send(this); },
        this);
    m_search->setObjectName(QStringLiteral("search"));
    top->addWidget(m_search);
    top->addStretch(1);
    column->addLayout(top);
    NoServiceNotice::addIfNeeded(column, this, QMargins(0, 12, 0, 0));
    column->addSpacing(18);

    auto *crumbRow = new QHBoxLayout;
    crumbRow->setContentsMargins(0, 0, 0, 0);
    m_breadcrumb = new QLabel(this);
    m_breadcrumb->setObjectName(QStringLiteral("breadcrumb"));
    m_breadcrumb->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance()
        .build(15, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold})
        .applyTo(m_breadcrumb);
    // The whole label is tappable, so tapping any part of it sends clickTemplateType.
    onTap(m_breadcrumb, [this] { share::ShareEvent::clickTemplateType().send(this); });
    crumbRow->addWidget(m_breadcrumb);
    crumbRow->addStretch(1);
    // Only the widget and its name label are kept; showSort later sets the label's text and
    // whether the control shows.
    const TemplateCardPage::SortControl sort = TemplateCardPage::sortControl(this, [this] {
        openSort();
    });
    m_sort = sort.control;
    m_sortName = sort.name;
    crumbRow->addWidget(m_sort);
    column->addLayout(crumbRow);
    column->addSpacing(12);

    const TemplateCardPage::ListArea area = TemplateCardPage::addListArea(this, column);
    m_listHost = area.list;
    m_pagerHost = area.pager;

    // The listener handles later changes; the state the bloc already holds is drawn directly
    // below.
    ShareBloc &bloc = read<ShareBloc>(this);
    bloc.listen(this, [this](const share::ShareState &previous, const share::ShareState &current) {
        onState(previous, current);
    });
    const share::ShareState &state = bloc.state();
    // Puts back a keyword typed before this page was built, so the field matches the state.
    if (!state.keyword.isEmpty()) {
        m_search->editor()->setText(state.keyword);
    }
    showBreadcrumb(state);
    showSort(state);
    showArea(state);
    showPager(state);
    // The classes are requested each time the page is built, and the bloc is given the signed-in
    // user from AppBloc.
    bloc.add(share::ShareEvent::getTemplateClass());
    bloc.add(share::ShareEvent::clientEntityChange(read<AppBloc>(this).state().currentUser));
}

SharePage::~SharePage() = default;

void SharePage::buildWidget(const ColorPalette &, const TextStyleBuilder &)
{
    // Made once; the state machine's states keep it up to date.
}

void SharePage::onState(const share::ShareState &previous, const share::ShareState &current)
{
    // Only whether the keyword is empty affects the breadcrumb, so typing more letters of a search
    // does not redraw it.
    if (previous.currentClassData != current.currentClassData
        || previous.templateList != current.templateList
        || previous.keyword.isEmpty() != current.keyword.isEmpty()) {
        showBreadcrumb(current);
    }
    if (previous.sortModel != current.sortModel
        || previous.currentClassData != current.currentClassData) {
        showSort(current);
    }
    // These are the fields showArea uses to choose between the class grid, the no-result view and
    // the template grid, plus the class list that the grid shows.
    if (previous.currentClassData != current.currentClassData
        || previous.templateList != current.templateList
        || previous.templateClassList != current.templateClassList
        || previous.keyword.isEmpty() != current.keyword.isEmpty()) {
        showArea(current);
    }
    // The pager is rebuilt only when totalCount differs.
    if (previous.totalCount != current.totalCount) {
        showPager(current);
    }
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, NoServiceNotice::unsaid(current.errorMsg));
    }
}

void SharePage::showBreadcrumb(const share::ShareState &state)
{
    const S &s = S::current();
    // A search wins over a class. With the keyword "abc" the label reads "<template type> >
    // <search title>"; with no keyword and class "Labels" it reads "<template type> > Labels";
    // with neither it is the first part alone.
    QString text = s.template_type();
    if (!state.keyword.isEmpty()) {
        text += QStringLiteral(" > ") + s.template_search_content_title();
    } else if (state.currentClassData) {
        text += QStringLiteral(" > ") + state.currentClassData->name;
    }
    m_breadcrumb->setText(text);
}

void SharePage::showSort(const share::ShareState &state)
{
    // Sorting shows only while a class is browsed; the label shows the chosen order's name, or the
    // default text when none is set.
    m_sort->setVisible(state.currentClassData.has_value());
    m_sortName->setText(state.sortModel ? state.sortModel->name : S::current().sort_default());
}

void SharePage::openSort()
{
    const share::ShareState &state = read<ShareBloc>(this).state();
    // The dialog's callback may run after this page is destroyed; the QPointer is then null and
    // nothing is sent.
    QPointer<SharePage> self(this);
    SortDialog(OverlayDialog::newTag(),
               SortDialogType::Template,
               state.sortModel ? state.sortModel->sortType : SortType::DefaultOrder,
               [self](const SortModel &model) {
                   if (self) {
                       share::ShareEvent::selectSort(model).send(self);
                   }
               })
        .show(m_sort);
}

void SharePage::clearArea()
{
    // Hiding takes the widget off screen at once, and deleteLater waits for the event loop, so a
    // widget whose own tap handler led here is not destroyed under that handler.
    for (QWidget *w : {static_cast<QWidget *>(m_classGrid.data()),
                       static_cast<QWidget *>(m_grid.data()),
                       m_empty.data()}) {
        if (w != nullptr) {
            w->hide();
            w->deleteLater();
        }
    }
    // Reset now because the QPointers would only clear once the deferred deletion runs, and
    // showArea tests them right after this.
    m_classGrid = nullptr;
    m_grid = nullptr;
    m_empty = nullptr;
}

void SharePage::showArea(const share::ShareState &state)
{
    // The class grid case. An existing grid that already holds the same class list is kept, so
    // state changes elsewhere do not rebuild its cards.
    if (!state.currentClassData && state.templateList.isEmpty() && state.keyword.isEmpty()) {
        if (m_classGrid) {
            if (m_classGrid->classes() == state.templateClassList) {
                return;
            }
        }
        clearArea();
        QPointer<SharePage> self(this);
        m_classGrid = new ShareTemplateClassListWidget(
            state.templateClassList,
            [self](const TemplateClassData &data) {
                if (self) {
                    share::ShareEvent::clickTemplateClass(data).send(self);
                }
            },
            m_listHost);
        m_listHost->layout()->addWidget(m_classGrid);
        m_classGrid->show();
        return;
    }
    // A class or a search with nothing loaded gets the no-result view, e.g. the keyword "zz" with
    // an empty templateList.
    if (state.templateList.isEmpty()) {
        clearArea();
        auto *holder = new QWidget(m_listHost);
        holder->setObjectName(QStringLiteral("noResult"));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ListViewEmptyWidget(QStringLiteral("search_no_data.svg"),
                                                  S::current().empty_search_template(),
                                                  holder),
                          1);
        layout->addSpacing(60);
        m_empty = holder;
        m_listHost->layout()->addWidget(holder);
        holder->show();
        return;
    }
    // An existing template grid is reused for a new page or order: its templates are replaced and
    // it scrolls back to the top.
    if (m_grid) {
        m_grid->setTemplates(state.templateList);
        m_grid->scrollToTop();
        return;
    }
    clearArea();
    // The first callback opens the card; the second opens its action menu at the global position
    // of the tap.
    m_grid = new TemplateListWidget(
        state.templateList,
        [this](int index, const TemplateTapDetails &, QWidget *) { openCard(index); },
        [this](int index, const TemplateTapDetails &details, QWidget *) {
            openCardMenu(index, details.globalPosition.toPoint());
        },
        m_listHost);
    m_grid->setObjectName(QStringLiteral("shareGrid"));
    m_listHost->layout()->addWidget(m_grid);
    m_grid->show();
}

void SharePage::showPager(const share::ShareState &state)
{
    TemplateCardPage::showPager(m_pagerHost,
                                m_pager,
                                state.totalCount,
                                ShareBloc::kPageSize,
                                state.page,
                                [this](int page) {
                                    share::ShareEvent::pageChange(page).send(this);
                                });
}

void SharePage::openCard(int index)
{
    // The index may come from a menu opened before the grid changed or was removed, so it is
    // checked against the current list.
    if (!m_grid || index < 0 || index >= m_grid->templates().size()) {
        return;
    }
    // A new design starts from the library's template: the editor's cloud save makes a record
    // of the user's own instead of changing the shared one.
    TemplateData templateData = m_grid->templates().at(index);
    templateData.isShareTemplate = true;
    PortalPages::pushRoute(this, QStringLiteral("/editor"), templateData);
}

void SharePage::saveToCloud(const TemplateData &templateData)
{
    // With no signed-in user the login dialog opens and nothing is copied.
    if (!read<AppBloc>(this).state().currentUser) {
        LoginGate::openLoginDialog(this);
        return;
    }
    QPointer<SharePage> self(this);
    // The copy dialog starts from the template's name; the chosen name and folder go to the bloc
    // with a copy of the template captured when the dialog opened.
    PortalPages::openCopy(this,
                          templateData.name,
                          [self, templateData](const QString &name, const FolderData &folder) {
                              if (self) {
                                  share::ShareEvent::templateCopySave(name, templateData, folder).send(self);
                              }
                          });
}

void SharePage::openCardMenu(int index, QPoint globalPosition)
{
    if (!m_grid || index < 0 || index >= m_grid->templates().size()) {
        return;
    }
    // Print and save act on this copy taken when the menu opens; edit goes by index and openCard
    // checks that index again.
    const TemplateData templateData = m_grid->templates().at(index);
    const S &s = S::current();
    QPointer<SharePage> self(this);
    const QList<ActionModel> rows{
        {s.item_action_print(),
         [self, templateData] {
             if (self) {
                 PortalPages::openPrintPreview(self, templateData);
             }
         }},
        {s.item_action_edit_label(),
         [self, index] {
             if (self) {
                 self->openCard(index);
             }
         }},
        {s.item_action_save_to_cloud(),
         [self, templateData] {
             if (self) {
                 self->saveToCloud(templateData);
             }
         }},
    };
    // The menu opens at the pointer's global position, over this page.
    ActionDialog(true, rows, OverlayDialog::newTag()).show(globalPosition, this);
}

} // namespace tessivane
