#pragma once

#include "model/enums/enum.h"
#include "model/entity/template_data.h"

#include <QString>

#include <variant>

namespace tessivane::create {

/// An opening of the dialog loads its record (sizes already in the record's unit).
struct CreateLabelInitDataEvent
{
    TemplateData templateData;
};

/// A width text that reads as a number above 0.
struct CreateLabelWidthChangeEvent
{
    QString width;
};

struct CreateLabelHeightChangeEvent
{
    QString height;
};

struct CreateLabelRowChangeEvent
{
    qint64 row = 1;
};

struct CreateLabelColumnChangeEvent
{
    qint64 column = 1;
};

struct CreateLabelRowSpaceChangeEvent
{
    double rowSpace = 0;
};

struct CreateLabelColumnSpaceChangeEvent
{
    double columnSpace = 0;
};

/// Converts the record's sizes and gaps into the chosen unit.
struct CreateLabelUnitChangeEvent
{
    TemplateUnit unit = TemplateUnit::Mm;
};

using CreateEvent = std::variant<CreateLabelInitDataEvent,
                                 CreateLabelWidthChangeEvent,
                                 CreateLabelHeightChangeEvent,
                                 CreateLabelRowChangeEvent,
                                 CreateLabelColumnChangeEvent,
                                 CreateLabelRowSpaceChangeEvent,
                                 CreateLabelColumnSpaceChangeEvent,
                                 CreateLabelUnitChangeEvent>;

} // namespace tessivane::create
