#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <utility>

namespace tessivane::fake {

/// One request as the fake service received it, for assertions: headers and body exactly as
/// they came, plus what was read out of the body.
struct RecordedRequest
{
    enum class Signature {
        None,    ///< the route takes no signature (files, analytics)
        Valid,   ///< the business or account signature matched
        Invalid, ///< it did not; the service answered with a signature error
    };
    struct FilePart
    {
        QString field;
        QString fileName;
        QByteArray content;
    };

    QByteArray method;
    /// The path below the service's base path, without a leading "/" ("api/tem.app_public/...").
    QString path;
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The members of a JSON object body, in the order they came.
    QStringList bodyKeys;
    QJsonObject json;
    /// The text fields of a multipart form, in the order they came.
    QList<std::pair<QString, QByteArray>> formFields;
    QList<FilePart> files;
    /// The `fun` of an account call.
    QString fun;
    Signature signature = Signature::None;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

} // namespace tessivane::fake
