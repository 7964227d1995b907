#pragma once

#include "common/bloc.h"
#include "feature/print/data/print_data_event.h"
#include "feature/print/data/print_data_state.h"
#include "tessivane_export.h"

namespace tessivane {

/// The record selection's state machine: marks records for printing, all at once or one by one,
/// and searches their values and numbers. Provided by the route that opens the print preview.
class TESSIVANE_EXPORT PrintDataBloc final
    : public Bloc<PrintDataBloc, print::PrintDataEvent, print::PrintDataState>
{
public:
    PrintDataBloc();

    QCoro::Task<> on(const print::data::GetDataListEvent &event);
    QCoro::Task<> on(const print::data::AllSelectChangeEvent &event);
    QCoro::Task<> on(const print::data::SelectChangeEvent &event);
    QCoro::Task<> on(const print::data::SearchKeywordChangeEvent &event);
    QCoro::Task<> on(const print::data::SearchConfirmEvent &event);

    /// Whether a search for `keyword` finds `record`: a record without values never matches;
    /// otherwise one of its values or its number written in decimals contains the text
    /// (case-sensitive), so an empty text finds every record with values.
    static bool matches(const print::PrintDataModel &record, const QString &keyword);
};

} // namespace tessivane
