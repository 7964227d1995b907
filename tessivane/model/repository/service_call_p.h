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

} // namespace tessivane::detail
