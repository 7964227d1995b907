#pragma once

#include "fake_service/fake_service.h"

namespace tessivane::fake::detail {

/// The member names of a JSON object text in the order they stand (empty when it is not one).
QStringList objectKeysInOrder(const QByteArray &json);

/// Reads the parts of a multipart/form-data body into the request's fields and files.
void readMultipart(const QByteArray &contentType, const QByteArray &body, RecordedRequest &into);

/// SHA-1 of the MD5 of appId + timeStamp + secret, both as lower-case hex.
QString businessSignature(const QString &appId, const QString &timeStamp, const QString &secret);
/// SHA-1 of the "key=value&..." text over the body's members with the account key added,
/// sorted by key; texts as they are, integers in decimal, null as "null".
QString accountSignature(const QList<std::pair<QString, QJsonValue>> &members,
                         const QString &accountKey);

} // namespace tessivane::fake::detail
