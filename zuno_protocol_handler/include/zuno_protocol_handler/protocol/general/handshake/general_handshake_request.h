#pragma once

#include "zuno_protocol_handler/core/base_request.h"
#include "zuno_protocol_handler/protocol/general/handshake/general_encrypt_result.h"

#include <memory>

namespace zuno::protocol {

/// The handshake answer: whether the printer switched scrambling on.
class GeneralHandshakeResponse final : public BaseResponse
{
public:
    explicit GeneralHandshakeResponse(std::shared_ptr<const GeneralEncryptResult> encrypt)
        : m_encrypt(std::move(encrypt))
    {}
    const std::shared_ptr<const GeneralEncryptResult> &encrypt() const { return m_encrypt; }
    QString toString() const override
    {
        return QStringLiteral("GeneralHandshakeResponse{encrypt: ") + m_encrypt->toString()
               + QLatin1Char('}');
    }

private:
    std::shared_ptr<const GeneralEncryptResult> m_encrypt;
};

/// Reads the first two buffered bytes: the acknowledgement gives GeneralEncryptEnable with the
/// link key, anything else GeneralEncryptDisable. Fewer than two bytes: not yet.
class GeneralHandshakeResolver final : public BaseProtocolResolver
{
public:
    explicit GeneralHandshakeResolver(int linkKey)
        : m_linkKey(linkKey)
    {}
    int linkKey() const { return m_linkKey; }
    ResponsePtr process(ReceivedDataHolder &buffer) override;

private:
    int m_linkKey;
};

/// The link handshake: "set mm" with two random numbers whose sum becomes the link key when the
/// printer acknowledges.
class GeneralHandshakeRequest final : public BaseRequest<GeneralHandshakeResponse>
{
public:
    /// Draws both numbers uniformly from 1..100.
    GeneralHandshakeRequest();
    GeneralHandshakeRequest(int firstRandom, int secondRandom);

    int firstRandom() const { return m_firstRandom; }
    int secondRandom() const { return m_secondRandom; }

    std::shared_ptr<BaseProtocolResolver> protocolResolver() const override;
    QCoro::Task<QByteArray> toProtocolData() override;
    QString className() const override { return QStringLiteral("GeneralHandshakeRequest"); }
    /// Masks the two numbers: together they are the link key.
    QString describeBytes(const QByteArray &bytes) const override;

    /// The 10-byte frame for the given numbers.
    static QByteArray frame(int firstRandom, int secondRandom);

private:
    int m_firstRandom;
    int m_secondRandom;
};

} // namespace zuno::protocol
