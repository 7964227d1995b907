#pragma once

#include "model/enums/enum.h"
#include "model/entity/template_data.h"

#include <optional>

namespace tessivane::create {

/// The label being set up in the new-label dialog, its sizes and gaps in the dialog's unit.
struct CreateState
{
    std::optional<TemplateData> templateData;
    TemplateUnit templateUnit = TemplateUnit::Mm;

    CreateState copyWith(TemplateData record, std::optional<TemplateUnit> unit = std::nullopt) const
    {
        return CreateState{std::move(record), unit.value_or(templateUnit)};
    }

    friend bool operator==(const CreateState &, const CreateState &) = default;
};

} // namespace tessivane::create
