#pragma once

#include "common/bloc.h"
#include "feature/create/create_event.h"
#include "feature/create/create_state.h"
#include "tessivane_export.h"

namespace tessivane {

/// The state of the new-label and label-setting dialog: the record being set up. It belongs to
/// the route that opens the dialog and keeps its last state between openings; each opening loads
/// its record first.
class TESSIVANE_EXPORT CreateBloc final : public Bloc<CreateBloc, create::CreateEvent, create::CreateState>
{
public:
    CreateBloc();

    QCoro::Task<> on(const create::CreateLabelInitDataEvent &event);
    QCoro::Task<> on(const create::CreateLabelWidthChangeEvent &event);
    QCoro::Task<> on(const create::CreateLabelHeightChangeEvent &event);
    QCoro::Task<> on(const create::CreateLabelRowChangeEvent &event);
    QCoro::Task<> on(const create::CreateLabelColumnChangeEvent &event);
    QCoro::Task<> on(const create::CreateLabelRowSpaceChangeEvent &event);
    QCoro::Task<> on(const create::CreateLabelColumnSpaceChangeEvent &event);
    QCoro::Task<> on(const create::CreateLabelUnitChangeEvent &event);

    /// `record` with its width, height and gaps converted from its unit into `unit` (three
    /// decimals); the unit is set to `unit`.
    static TemplateData convertedRecord(const TemplateData &record, TemplateUnit unit);
    /// `record` with its width, height and gaps converted from millimetres to inches (or back),
    /// its unit unchanged: an inch record keeps millimetres until the dialog shows it.
    static TemplateData convertedValues(const TemplateData &record, bool toInch);

    /// `record` with `patch` applied, keeping its identity (`id`).
    static TemplateData edited(const TemplateData &record, const TemplateDataPatch &patch);

private:
    void emitPatched(const TemplateDataPatch &patch);
};

} // namespace tessivane
