#pragma once

#include "tessivane_export.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <limits>
#include <optional>

namespace tessivane {

/// A signed-in user as the account service returns it: kept in the local store (one record per
/// `clientId`) so that the sign-in can be restored at the next start, and held by the application
/// state as the current user. `token` is sent with every web-service request; it is a secret and
/// is kept in the credential store, never in the database. The password is never stored at all.
struct TESSIVANE_EXPORT ClientEntity
{
    /// What a stored record reads as for a number it lacks.
    static constexpr qint64 unsetNumber = std::numeric_limits<qint64>::min();

    /// The user's number on the account service; the record's identity.
    qint64 clientId = 0;
    /// The user's id as text, sent as the user id of the business calls.
    QString userId;
    QString username;
    /// Only the password typed while the program runs; never stored.
    QString password;
    qint64 userType = 0;
    std::optional<QString> address;
    qint64 score = 0;
    qint64 registerTime = 0;
    qint64 thirdType = 0;
    std::optional<QString> email;
    std::optional<QString> headPic;
    qint64 province = 0;
    qint64 city = 0;
    std::optional<QString> outUserId;
    std::optional<QString> phone;
    QString token;
    /// When the record was built from a reply; orders the stored users, newest first.
    QDateTime updateTime;

    /// Reads the user object of an account reply; `updateTime` is now and `password` empty.
    /// Throws ParseException when "username" or "token" is missing or not a text, when a number
    /// member holds a text that is not a whole number, or when a text member holds another kind.
    static ClientEntity fromJson(const QJsonObject &json);

    /// A whole number given as a number or as a text holding one; a text that is not a whole
    /// number throws ParseException; anything else (absent, null, fractional, boolean) gives 0.
    static qint64 toInt(const QJsonValue &value);

    /// Diagnostic text "ClientEntity{clientId: ..., userid: ..., ...}"; it never shows the
    /// password or the token.
    QString toString() const;

    friend bool operator==(const ClientEntity &, const ClientEntity &) = default;
};

} // namespace tessivane
