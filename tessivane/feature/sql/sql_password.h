#pragma once

#include "data_base_model.h"

#include <qcoro/qcorotask.h>

namespace tessivane::sql {

/// The password to log in with: the model's own, else the one saved for its user, host and port
/// ("" when none is saved or the store refuses access).
QCoro::Task<QString> passwordFor(DataBaseModel model);

} // namespace tessivane::sql
