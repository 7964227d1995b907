#pragma once

#include "zuno_protocol_handler/core/base_request.h"

namespace zuno::protocol {

/// The printer's model name.
class GeneralModelResponse final : public BaseResponse
{
public:
    explicit GeneralModelResponse(QString name)
        : m_name(std::move(name))
    {}
    const QString &name() const { return m_name; }
    QString toString() const override
    {
        return QStringLiteral("GeneralModelResponse{name: ") + m_name + QLatin1Char('}');
    }

private:
    QString m_name;
};

/// Takes the whole buffer as the model name (UTF-8, NUL characters removed). Bytes that are not
/// yet valid UTF-8 (a character cut between two notifications) mean: not yet.
class GeneralModelResolver final : public BaseProtocolResolver
{
public:
    ResponsePtr process(ReceivedDataHolder &buffer) override;
    static std::shared_ptr<GeneralModelResolver> instance();
};

/// The model-name query: `V1 getval "printer_name"`.
class GeneralModelRequest final : public BaseRequest<GeneralModelResponse>
{
public:
    std::shared_ptr<BaseProtocolResolver> protocolResolver() const override;
    QCoro::Task<QByteArray> toProtocolData() override;
    QString className() const override { return QStringLiteral("GeneralModelRequest"); }

    /// The 30-byte frame.
    static QByteArray frame();
};

} // namespace zuno::protocol
