/*
 * Holds the label-creation dialog's template record and unit. The init event replaces the whole
 * state, and each field event patches one field of the record. The unit event converts width,
 * height and both gaps between millimetres and inches, then tags the record with the new unit.
 * Every edit goes through edited(), which keeps the record's id. Field events that arrive before
 * init are dropped.
 */
#include "feature/create/create_bloc.h"

#include "util/string_util.h"

namespace tessivane {

using namespace create;

CreateBloc::CreateBloc()
    : Bloc(CreateState{})
{}

TemplateData CreateBloc::edited(const TemplateData &record, const TemplateDataPatch &patch)
{
    // copyWith makes a record to be stored anew; the dialog edits the caller's own record, whose
    // identity the label setting hands back.
    TemplateData next = record.copyWith(patch);
    next.id = record.id;
    return next;
}

TemplateData CreateBloc::convertedValues(const TemplateData &record, bool toInch)
{
    const auto convert = toInch ? &StringUtil::mmToInch : &StringUtil::inchToMm;
    // Gaps go through their text form like the sizes, so both round the same way.
    const auto gap = [convert](double value) { return convert(QString::number(value)).toDouble(); };
    return edited(record,
                  {.width = convert(record.width),
                   .height = convert(record.height),
                   .rowSpace = gap(record.rowSpace),
                   .columnSpace = gap(record.columnSpace)});
}

TemplateData CreateBloc::convertedRecord(const TemplateData &record, TemplateUnit unit)
{
    // The same unit returns the record untouched, so choosing it again never rounds the values a
    // second time.
    if (record.templateUnit == unit) {
        return record;
    }
    // Values are converted first and the unit set second; both steps keep the id through edited().
    return edited(convertedValues(record, unit == TemplateUnit::Inch), {.templateUnit = unit});
}

void CreateBloc::emitPatched(const TemplateDataPatch &patch)
{
    // There is nothing to patch before CreateLabelInitDataEvent has stored a record, so the change
    // is dropped.
    if (!state().templateData) {
        return;
    }
    emitState(state().copyWith(edited(*state().templateData, patch)));
}

QCoro::Task<> CreateBloc::on(const CreateLabelInitDataEvent &event)
{
    // Replaces the state outright, so nothing from an earlier record lingers; the unit starts as
    // the record's own.
    emitState(CreateState{event.templateData, event.templateData.templateUnit});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelWidthChangeEvent &event)
{
    emitPatched({.width = event.width});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelHeightChangeEvent &event)
{
    emitPatched({.height = event.height});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelRowChangeEvent &event)
{
    emitPatched({.row = event.row});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelColumnChangeEvent &event)
{
    emitPatched({.column = event.column});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelRowSpaceChangeEvent &event)
{
    emitPatched({.rowSpace = event.rowSpace});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelColumnSpaceChangeEvent &event)
{
    emitPatched({.columnSpace = event.columnSpace});
    co_return;
}

QCoro::Task<> CreateBloc::on(const CreateLabelUnitChangeEvent &event)
{
    // The guard checks the state's unit, so choosing the current unit neither converts nor emits.
    if (!state().templateData || event.unit == state().templateUnit) {
        co_return;
    }
    // The converted record and the new unit are stored together, so they never disagree.
    emitState(state().copyWith(convertedRecord(*state().templateData, event.unit), event.unit));
}

} // namespace tessivane
