/*
 * Shows the record picker as a dialog: a search field, a table of the records, and cancel and
 * confirm buttons, all driven by a PrintDataBloc read from the context. PrintDataTableModel
 * presents one state. Column 0 is the mark, column 1 the record number, and then there is one
 * column per title. Only records the state shows become rows, and m_shown maps each row back to
 * its position in the full list. User input becomes bloc events, and each new state reaches the
 * model through render. Confirm passes the bloc's whole list, marks included, to the callback.
 */
#include "feature/print/data/print_data_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/print/data/print_data_bloc.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"
#include "widget/search_input_widget.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QTableView>

namespace tessivane {

namespace {

constexpr int kDialogWidth = 680;
constexpr int kTableHeight = 360;
constexpr int kRowHeight = 36;
constexpr int kMarkColumnWidth = 48;
constexpr int kNumberColumnWidth = 72;
constexpr int kValueColumnWidth = 150;
// The mark icon's size, also used as the table's icon size.
constexpr QSize kMarkSize(16, 16);

QIcon markIcon(bool on)
{
    QIcon icon;
    // Pixmaps at ratios 1 and 2 let QIcon pick a sharp one on high-density screens.
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(SvgIcon::pixmap(on ? QStringLiteral("box_sel.svg") : QStringLiteral("box_nor.svg"),
                                       kMarkSize,
                                       ratio));
    }
    return icon;
}

} // namespace

namespace print {

void PrintDataTableModel::setState(const PrintDataState &state)
{
    // Every state replaces the whole list, so the model resets instead of signalling row changes.
    // With 5 records where only positions 1 and 3 are shown, m_shown becomes [1, 3] and row 0
    // stands for position 1.
    beginResetModel();
    m_state = state;
    m_shown.clear();
    for (int i = 0; i < state.dataList.size(); ++i) {
        if (state.isShown(state.dataList.at(i))) {
            m_shown.append(i);
        }
    }
    endResetModel();
}

int PrintDataTableModel::positionOf(int row) const
{
    // A row outside the shown list gives -1, which the click handler checks for.
    return m_shown.value(row, -1);
}

int PrintDataTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int PrintDataTableModel::columnCount(const QModelIndex &parent) const
{
    // The two extra columns are the mark and the number. A valid parent gets 0 because the table
    // is flat.
    return parent.isValid() ? 0 : int(m_state.columnNameList.size()) + 2;
}

QVariant PrintDataTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size()) {
        return {};
    }
    const PrintDataModel &record = m_state.dataList.at(m_shown.at(index.row()));
    const int column = index.column();
    switch (role) {
    case Qt::DecorationRole:
        return column == 0 ? QVariant(markIcon(record.isSelect)) : QVariant();
    case Qt::DisplayRole:
        if (column == 1) {
            return QString::number(record.index);
        }
        if (column >= 2) {
            // A record with fewer values than titles shows an empty cell rather than failing.
            return record.contentList.value(column - 2);
        }
        return {};
    case Qt::ToolTipRole:
        return column >= 2 ? QVariant(record.contentList.value(column - 2)) : QVariant();
    case Qt::TextAlignmentRole:
        // The mark and number columns are centred; value columns are left-aligned and vertically
        // centred.
        return column <= 1 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PrintDataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return {};
    }
    switch (role) {
    case Qt::DecorationRole:
        // The header's mark shows isAllSelect, so it follows single flips as the bloc recomputes
        // it.
        return section == 0 ? QVariant(markIcon(m_state.isAllSelect)) : QVariant();
    case Qt::DisplayRole:
        if (section == 1) {
            return S::current().print_number();
        }
        return section >= 2 ? QVariant(m_state.columnNameList.value(section - 2)) : QVariant();
    case Qt::TextAlignmentRole:
        return section <= 1 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

} // namespace print

PrintDataPage::PrintDataPage(QString tag,
                             QList<print::PrintDataModel> dataList,
                             QStringList columnNameList,
                             std::function<void(QList<print::PrintDataModel>)> onConfirm)
    : DialogWithTag(std::move(tag))
    , m_dataList(std::move(dataList))
    , m_columnNameList(std::move(columnNameList))
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("print_data_page"));
    setAttribute(Qt::WA_TranslucentBackground);
}

PrintDataPage::~PrintDataPage() = default;

QWidget *PrintDataPage::dialog(QWidget *context)
{
    // Every handler below uses m_bloc, so the bloc has to be provided above context before this
    // runs.
    m_bloc = readShared<PrintDataBloc>(context);
    const S &s = S::current();
    auto *panel = new DialogPanel(kDialogWidth, this);
    panel->addTitleRow(s.print_select_data(), [this] { dismiss(); });

    m_search = new SearchInputWidget(
        QSize(kDialogWidth - 40, 32),
        s.print_search_keyword(),
        [this](const QString &text) {
            m_bloc->add(print::PrintDataEvent::searchKeyword(text));
            // Clearing the field also runs the search, so the match marks are recomputed with the
            // empty text without a separate confirm.
            if (text.isEmpty()) {
                m_bloc->add(print::PrintDataEvent::searchConfirm());
            }
        },
        [this] { m_bloc->add(print::PrintDataEvent::searchConfirm()); },
        panel);
    m_search->setObjectName(QStringLiteral("search"));
    panel->body()->addWidget(m_search);
    panel->body()->addSpacing(12);

    m_model = new print::PrintDataTableModel(this);
    m_table = new QTableView(panel);
    m_table->setObjectName(QStringLiteral("records"));
    m_table->setModel(m_model);
    m_table->setFixedHeight(kTableHeight);
    // Selection and editing are off; marks change only through the click handlers below.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setIconSize(kMarkSize);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->horizontalHeader()->setFixedHeight(kRowHeight);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSectionsClickable(true);
    // Value columns start 150 wide, none can shrink below the 48 px mark column, and the last one
    // stretches to fill the table.
    m_table->horizontalHeader()->setDefaultSectionSize(kValueColumnWidth);
    m_table->horizontalHeader()->setMinimumSectionSize(kMarkColumnWidth);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setShowGrid(false);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(m_table);
    m_table->setStyleSheet(
        QStringLiteral("QTableView { border: 1px solid %1; border-radius: 4px; background: white; }"
                       "QTableView::item { border-bottom: 1px solid %1; padding: 0 8px; }"
                       "QHeaderView::section { background: %2; color: %3; border: none;"
                       " border-bottom: 1px solid %1; padding: 0 8px; font-weight: bold; }")
            .arg(WidgetColors::border().name(),
                 WidgetColors::pageBackground().name(),
                 WidgetColors::text().name())
        + DialogPanel::thinScrollBarStyle());
    QObject::connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Only clicks on the mark column flip a record. The row is mapped through positionOf
        // because rows differ from list positions when the search hides records.
        if (index.column() != 0) {
            return;
        }
        const int position = m_model->positionOf(index.row());
        if (position >= 0) {
            m_bloc->add(print::PrintDataEvent::selectChange(position));
        }
    });
    QObject::connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0) {
            // The request is the opposite of the bloc's current flag, so a partly marked list
            // becomes fully marked.
            m_bloc->add(print::PrintDataEvent::allSelectChange(!m_bloc->state().isAllSelect));
        }
    });
    panel->body()->addWidget(m_table);
    panel->body()->addSpacing(20);
    panel->addCancelAndAction(
        s.cancel(),
        [this] { dismiss(); },
        s.confirm(),
        [this] {
            if (m_onConfirm) {
                m_onConfirm(m_bloc->state().dataList);
            }
            dismiss(true);
        },
        QStringLiteral("confirm"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    // The listener is attached before the first render and before the data event, so the state
    // that event produces reaches render.
    m_bloc->listen(this, [this](const print::PrintDataState &, const print::PrintDataState &current) {
        render(current);
    });
    // The bloc may still hold an earlier opening's state; render hides it until the new records
    // arrive.
    render(m_bloc->state());
    m_bloc->add(print::data::GetDataListEvent{m_columnNameList, m_dataList});
    return this;
}

void PrintDataPage::render(const print::PrintDataState &state)
{
    // A table left from an earlier opening is not shown while the new records are on their way.
    const bool fresh = !state.columnNameList.isEmpty() && !state.dataList.isEmpty()
                       && !m_dataList.isEmpty()
                       && state.dataList.first().contentList.size()
                              == m_dataList.first().contentList.size();
    // When the state is not fresh the model gets an empty state, so no old rows remain in it. For
    // example, records with 4 values left in the bloc are hidden when this page opens with records
    // that have 6.
    m_model->setState(fresh ? state : print::PrintDataState{});
    m_table->setVisible(fresh);
    if (fresh) {
        // The mark and number widths are set again after each reset; the value columns keep the
        // 150 px default.
        m_table->setColumnWidth(0, kMarkColumnWidth);
        m_table->setColumnWidth(1, kNumberColumnWidth);
    }
}

} // namespace tessivane
