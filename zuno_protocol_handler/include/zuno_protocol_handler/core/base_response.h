#pragma once

#include <QString>

#include <memory>

namespace zuno::protocol {

/// An answer of the printer to one request.
class BaseResponse
{
public:
    virtual ~BaseResponse() = default;
    virtual QString toString() const = 0;
};

using ResponsePtr = std::shared_ptr<const BaseResponse>;

/// The one answer of requests that wait for nothing.
class EmptyResponse final : public BaseResponse
{
public:
    QString toString() const override { return QStringLiteral("EmptyResponse{}"); }
    static std::shared_ptr<const EmptyResponse> instance();
};

} // namespace zuno::protocol
