#pragma once

#include "exception/api_response_exception.h"
#include "exception/app_exception.h"
#include "util/json_read.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

namespace tessivane {

/// The envelope of every business and account reply: the service's reply code (independent of
/// the HTTP status), an optional count, a message and the data.
template<typename T>
struct BusinessResponse
{
    using Converter = std::function<T(const QJsonValue &)>;

    int code = 0;
    std::optional<qint64> count;
    QString message;
    std::optional<T> data;

    /// The data (possibly none) when the code is 200; otherwise throws `ApiResponseException`
    /// with the code and the message.
    std::optional<T> dispatchData() const
    {
        if (code != 200) {
            throw ApiResponseException(message, code);
        }
        return data;
    }

    /// Reads a decoded reply body. `code` must be an integer in the range of `int`, `count` an
    /// integer or absent, `message` a text (else `ParseException`). Data that is absent or null
    /// gives none; other data is converted only for code 200, so that a failure code is reported
    /// as such whatever the data holds.
    static BusinessResponse fromJson(const QJsonValue &body, const Converter &convert)
    {
        const QJsonObject envelope = JsonRead::object(body, QStringLiteral("reply"));
        BusinessResponse response;
        const qint64 code = JsonRead::requiredInteger(envelope, QStringLiteral("code"));
        // Cut down to an int, 4294967496 would read as 200.
        if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) {
            throw ParseException(
                QStringLiteral("The member \"code\" holds %1, which is not a reply code")
                    .arg(code));
        }
        response.code = static_cast<int>(code);
        response.count = JsonRead::optionalInteger(envelope, QStringLiteral("count"));
        response.message = JsonRead::requiredText(envelope, QStringLiteral("message"));
        const QJsonValue data = envelope.value(QStringLiteral("data"));
        if (response.code == 200 && !data.isUndefined() && !data.isNull()) {
            response.data = convert(data);
        }
        return response;
    }
};

/// The four data converters of the web-service calls.
namespace ReplyConverter {

/// The data must be an object, read by `read`.
template<typename Read>
auto object(Read read)
{
    return [read](const QJsonValue &data) {
        return read(JsonRead::object(data, QStringLiteral("data")));
    };
}

/// An array gives its elements (each must be an object) read by `read`, in order; any other
/// data gives an empty list.
template<typename Read>
auto list(Read read)
{
    return [read](const QJsonValue &data) {
        if (!data.isArray()) {
            return decltype(JsonRead::list(data, QString(), read))();
        }
        return JsonRead::list(data, QStringLiteral("data"), read);
    };
}

/// The data must be a text.
inline QString text(const QJsonValue &data)
{
    return JsonRead::textValue(data, QStringLiteral("data"));
}

/// The data as decoded.
inline QJsonValue untyped(const QJsonValue &data)
{
    return data;
}

} // namespace ReplyConverter

/// The data of a reply that must carry some: throws `MissingValueException` when it is none.
template<typename T>
T requireData(std::optional<T> data)
{
    if (!data) {
        throw MissingValueException(QStringLiteral("The reply carries no data"));
    }
    return std::move(*data);
}

} // namespace tessivane
