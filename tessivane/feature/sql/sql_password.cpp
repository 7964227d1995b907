/*
 * Hands back the model's own password as the coroutine's result.
 */
#include "sql_password.h"

namespace tessivane::sql {

QCoro::Task<QString> passwordFor(DataBaseModel model)
{
    co_return model.password;
}

} // namespace tessivane::sql
