/*
 * Asks the printer for its name and reads the answer as UTF-8 text.
 */
#include "zuno_protocol_handler/protocol/general/name/general_model_request.h"

#include <QStringDecoder>

namespace zuno::protocol {

ResponsePtr GeneralModelResolver::process(ReceivedDataHolder &buffer)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString name = decoder.decode(buffer.data());
    // Bytes that are not valid UTF-8 give null and stay in the buffer, so a later pass tries the
    // whole answer again.
    if (decoder.hasError()) {
        return nullptr;
    }
    name.remove(QChar(u'\0'));
    // On success the whole buffer is consumed, and NUL characters are removed from the name.
    buffer.removeData(buffer.size());
    return std::make_shared<const GeneralModelResponse>(std::move(name));
}

std::shared_ptr<GeneralModelResolver> GeneralModelResolver::instance()
{
    // Every model request shares this one resolver.
    static const auto resolver = std::make_shared<GeneralModelResolver>();
    return resolver;
}

std::shared_ptr<BaseProtocolResolver> GeneralModelRequest::protocolResolver() const
{
    return GeneralModelResolver::instance();
}

QCoro::Task<QByteArray> GeneralModelRequest::toProtocolData()
{
    co_return frame();
}

QByteArray GeneralModelRequest::frame()
{
    QByteArray bytes("\x1B\x1C\x26\x20", 4);
    bytes.append("V1 getval \"printer_name\"");
    bytes.append("\r\n");
    return bytes;
}

} // namespace zuno::protocol
