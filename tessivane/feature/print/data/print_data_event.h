#pragma once

#include "common/base_bloc_event.h"
#include "feature/print/print/print_data_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace tessivane {
class PrintDataBloc;
}

namespace tessivane::print {

namespace data {

/// The dialog opened with these titles and records.
struct GetDataListEvent
{
    QStringList columnNameList;
    QList<PrintDataModel> dataList;
};
/// The header's mark: every record takes `select`.
struct AllSelectChangeEvent
{
    bool select = true;
};
/// A row's mark: the record at `position` in the list (from 0) flips.
struct SelectChangeEvent
{
    int position = 0;
};
/// The search field's text changed.
struct SearchKeywordChangeEvent
{
    QString keyword;
};
/// The search is run: every record's match mark is worked out anew.
struct SearchConfirmEvent
{};

} // namespace data

/// The events of the record selection's state machine.
struct PrintDataEvent
    : std::variant<data::GetDataListEvent,
                   data::AllSelectChangeEvent,
                   data::SelectChangeEvent,
                   data::SearchKeywordChangeEvent,
                   data::SearchConfirmEvent>
    , BaseBlocEvent<PrintDataBloc, PrintDataEvent>
{
    using variant::variant;

    static PrintDataEvent selectChange(int position) { return data::SelectChangeEvent{position}; }
    static PrintDataEvent allSelectChange(bool select)
    {
        return data::AllSelectChangeEvent{select};
    }
    static PrintDataEvent searchConfirm() { return data::SearchConfirmEvent{}; }
    static PrintDataEvent searchKeyword(const QString &keyword)
    {
        return data::SearchKeywordChangeEvent{keyword};
    }
};

} // namespace tessivane::print
