/*
 * Handles the record-selection events. Each handler copies the current list, changes the marks or
 * flags on the copy, and emits a new state; none changes the state in place. isAllSelect follows
 * the marks: an all-select event sets it directly, and each single flip recomputes it. Searching
 * takes two events: the keyword change only stores the text, and the confirm works out every
 * record's isContainKeyword through matches.
 */
#include "feature/print/data/print_data_bloc.h"

#include <algorithm>

namespace tessivane {

using print::PrintDataModel;

PrintDataBloc::PrintDataBloc()
    : Bloc(print::PrintDataState{})
{}

QCoro::Task<> PrintDataBloc::on(const print::data::GetDataListEvent &event)
{
    emitState(state().copyWith({.dataList = event.dataList, .columnNameList = event.columnNameList}));
    co_return;
}

QCoro::Task<> PrintDataBloc::on(const print::data::AllSelectChangeEvent &event)
{
    QList<PrintDataModel> records;
    records.reserve(state().dataList.size());
    for (const PrintDataModel &record : state().dataList) {
        records.append(record.copyWith({.isSelect = event.select}));
    }
    emitState(state().copyWith({.dataList = records, .isAllSelect = event.select}));
    co_return;
}

QCoro::Task<> PrintDataBloc::on(const print::data::SelectChangeEvent &event)
{
    QList<PrintDataModel> records = state().dataList;
    // A position outside the list is ignored and no state is emitted.
    if (event.position < 0 || event.position >= records.size()) {
        co_return;
    }
    records[event.position] = records[event.position].copyWith(
        {.isSelect = !records[event.position].isSelect});
    // Recomputed over every record: with 3 records of which 2 are marked, flipping the third gives
    // true, and unmarking any one gives false.
    const bool all = std::all_of(records.cbegin(), records.cend(), [](const PrintDataModel &r) {
        return r.isSelect;
    });
    emitState(state().copyWith({.dataList = records, .isAllSelect = all}));
}

QCoro::Task<> PrintDataBloc::on(const print::data::SearchKeywordChangeEvent &event)
{
    emitState(state().copyWith({.keyword = event.keyword}));
    co_return;
}

QCoro::Task<> PrintDataBloc::on(const print::data::SearchConfirmEvent &)
{
    QList<PrintDataModel> records;
    records.reserve(state().dataList.size());
    for (const PrintDataModel &record : state().dataList) {
        // The keyword comes from the state stored by the last keyword event, not from the confirm
        // event.
        records.append(record.copyWith({.isContainKeyword = matches(record, state().keyword)}));
    }
    emitState(state().copyWith({.dataList = records}));
    co_return;
}

bool PrintDataBloc::matches(const PrintDataModel &record, const QString &keyword)
{
    // A record without values never matches, even for an empty keyword.
    if (record.contentList.isEmpty()) {
        return false;
    }
    // The number is tested as decimal text, so record 12 matches both "1" and "2".
    if (QString::number(record.index).contains(keyword)) {
        return true;
    }
    return std::any_of(record.contentList.cbegin(),
                       record.contentList.cend(),
                       [&keyword](const QString &value) { return value.contains(keyword); });
}

} // namespace tessivane
