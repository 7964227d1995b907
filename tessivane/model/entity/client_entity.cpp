/*
 * Turns the user object of an account reply into a ClientEntity and renders one as diagnostic
 * text. Number members go through JsonRead::lenientInteger, and text members go through the
 * required, optional or any-text readers. Two members accept either spelling of their key through
 * eitherOf. The update stamp comes from the clock at the moment of reading, not from the reply.
 */
#include "model/entity/client_entity.h"

#include "util/json_read.h"

#include <QJsonValue>

namespace tessivane {

namespace {

// The first of the two spellings that holds a value.
QJsonValue eitherOf(const QJsonObject &json, const QString &first, const QString &second)
{
    const QJsonValue value = json.value(first);
    // A first key that is present but null counts as missing, so {"usertype": null, "userType": 3}
    // yields 3. When neither key holds a value, the second lookup's undefined or null is returned.
    return (value.isUndefined() || value.isNull()) ? json.value(second) : value;
}

QString optionalText(const std::optional<QString> &text)
{
    // An absent value prints as the literal text "null", so in toString an absent field reads the
    // same as a stored text "null".
    return text.value_or(QStringLiteral("null"));
}

} // namespace

qint64 ClientEntity::toInt(const QJsonValue &value)
{
    // Passes the fixed name "value" where fromJson passes the member's own key.
    return JsonRead::lenientInteger(value, QStringLiteral("value"));
}

ClientEntity ClientEntity::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ClientEntity client;
    client.clientId = lenientInteger(json.value(QStringLiteral("id")), QStringLiteral("id"));
    client.userId = anyText(json, QStringLiteral("userid"));
    client.username = requiredText(json, QStringLiteral("username"));
    // The name passed is "usertype" even when the number came from the "userType" spelling.
    client.userType
        = lenientInteger(eitherOf(json, QStringLiteral("usertype"), QStringLiteral("userType")),
                         QStringLiteral("usertype"));
    client.address = optionalText(json, QStringLiteral("address"));
    client.score = lenientInteger(json.value(QStringLiteral("score")), QStringLiteral("score"));
    client.registerTime = lenientInteger(json.value(QStringLiteral("registertime")),
                                         QStringLiteral("registertime"));
    client.thirdType
        = lenientInteger(eitherOf(json, QStringLiteral("thirdtype"), QStringLiteral("thirdType")),
                         QStringLiteral("thirdtype"));
    client.email = optionalText(json, QStringLiteral("email"));
    client.headPic = optionalText(json, QStringLiteral("head_pic"));
    client.province = lenientInteger(json.value(QStringLiteral("province")),
                                     QStringLiteral("province"));
    client.city = lenientInteger(json.value(QStringLiteral("city")), QStringLiteral("city"));
    client.outUserId = optionalText(json, QStringLiteral("outuserid"));
    client.phone = optionalText(json, QStringLiteral("phone"));
    client.token = requiredText(json, QStringLiteral("token"));
    // Set from the clock, so two reads of the same reply compare unequal through operator==.
    client.updateTime = QDateTime::currentDateTime();
    return client;
}

QString ClientEntity::toString() const
{
    // Built in two halves, each using at most the placeholders %1 to %9, and then joined.
    return QStringLiteral("ClientEntity{clientId: %1, userid: %2, username: %3, userType: %4, "
                          "address: %5, score: %6, registerTime: %7, thirdType: %8, email: %9, ")
               .arg(QString::number(clientId),
                    userId,
                    username,
                    QString::number(userType),
                    optionalText(address),
                    QString::number(score),
                    QString::number(registerTime),
                    QString::number(thirdType),
                    optionalText(email))
           + QStringLiteral("headPic: %1, province: %2, city: %3, outUserId: %4, phone: %5, "
                            "updateTime: %6}")
                 .arg(optionalText(headPic),
                      QString::number(province),
                      QString::number(city),
                      optionalText(outUserId),
                      optionalText(phone),
                      updateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

} // namespace tessivane
