#pragma once

#include "model/enums/print_enums.h"

#include <zuno_protocol_handler/model/print_input.h>

#include <QString>

namespace tessivane {

/// A print-setting row: its caption and the value choosing it applies.
struct PrintSetModel
{
    QString name;
};

struct PaperLocationTypeModel : PrintSetModel
{
    zuno::protocol::PrintAlign align;
};

struct PrintDirectionTypeModel : PrintSetModel
{
    PrintDirectionType direction;
};

struct PrintPaperTypeModel : PrintSetModel
{
    PaperType paperType;
};

} // namespace tessivane
