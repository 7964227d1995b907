#pragma once

#include "model/remote/business_response.h"
#include "model/remote/business_service.h"
#include "model/remote/request_map.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessivane::detail {

/// One operation of the web-service client.
template<typename T>
using ServiceOperation = QCoro::Task<BusinessResponse<T>> (BusinessService::*)(RequestMap);

/// Sends an already signed body with the operation and hands out the data of a code-200 reply;
/// another code throws ApiResponseException.
template<typename T>
QCoro::Task<std::optional<T>> callService(BusinessService &service,
                                          ServiceOperation<T> operation,
                                          RequestMap signedBody)
{
    QCoro::Task<BusinessResponse<T>> call = (service.*operation)(signedBody);
    const BusinessResponse<T> reply = co_await call;
    co_return reply.dispatchData();
}

/// The data of a call that must bring some (MissingValueException otherwise).
template<typename T>
QCoro::Task<T> required(QCoro::Task<std::optional<T>> call)
{
    std::optional<T> data = co_await call;
    co_return requireData(std::move(data));
}

/// A call whose data, if any, nobody needs.
template<typename T>
QCoro::Task<> completed(QCoro::Task<std::optional<T>> call)
{
    co_await call;
}

} // namespace tessivane::detail
