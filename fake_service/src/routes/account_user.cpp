// The account page's and the feedback dialog's calls: the profile, the industries, the profile
// changes (nickname, picture, industry), the account cancellation and the feedback.
#include "fake_service/account_samples.h"
#include "fake_service/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tessivane::fake {

namespace {

FakeReply okReply(const QJsonValue &data = QJsonValue(QJsonValue::Undefined))
{
    // Calls with nothing to return leave the data undefined.
    return FakeReply::envelope(200, QStringLiteral("success"), data);
}

FakeReply refusedReply(const QString &message)
{
    // Every refusal in these routes uses status 400.
    return FakeReply::envelope(400, message);
}

/// The profile call's answer for `user`.
QJsonObject profileJson(const FakeService &service, const AccountSamples::User &user)
{
    QString picture = user.headPicPath;
    // A relative path such as files/avatars/<id>.png becomes an address on the service. Paths
    // starting with http are passed on as set, and an empty path stays empty.
    if (!picture.isEmpty() && !picture.startsWith(QLatin1String("http"))) {
        picture = service.url(picture).toString();
    }
    // Birthday, sex and autograph are fixed; trade and custom_trade come from the user.
    return {{"username", user.username},
            {"head_pic", picture},
            {"birthday", 0},
            {"nickname", user.nickname},
            {"sex", 0},
            {"autograph", ""},
            {"trade", user.trade},
            {"custom_trade", user.customTrade}};
}

AccountSamples::User *userOf(AccountSamples &samples, const RecordedRequest &request)
{
    // userId may arrive as a JSON number or as text. Both go through QVariant to text, so 7 and
    // "7" find the same user.
    return samples.findById(request.json.value(QLatin1String("userId")).toVariant().toString());
}

} // namespace

namespace routes {

void account_user(FakeService &service)
{
    AccountSamples *samples = AccountSamples::of(service);
    // Without the samples from routes::account none of these routes are added, so that call must
    // come first.
    if (samples == nullptr) {
        return;
    }

    service.accountRoute(QStringLiteral("qvUserInfo"), [samples, &service](const RecordedRequest &r) {
        const AccountSamples::User *user = userOf(*samples, r);
        if (user == nullptr) {
            return refusedReply(QStringLiteral("No such user"));
        }
        return okReply(profileJson(service, *user));
    });

    // The industries; the last one takes the user's own text.
    service.accountRoute(QStringLiteral("getTrade"), [](const RecordedRequest &) {
        // Ids 1 to 5 go to the named industries; Other gets id 0 and comes last.
        QJsonArray trades;
        const QStringList names{QStringLiteral("Retail"), QStringLiteral("Logistics"), QStringLiteral("Food service"),
                                QStringLiteral("Manufacturing"), QStringLiteral("Healthcare")};
        for (int i = 0; i < names.size(); ++i) {
            trades.append(QJsonObject{{"id", i + 1}, {"name", names.at(i)}});
        }
        trades.append(QJsonObject{{"id", 0}, {"name", QStringLiteral("Other")}});
        return okReply(trades);
    });

    // One call changes the nickname, the picture or the industry, whichever it carries.
    service.accountRoute(QStringLiteral("editQvUserInfo"), [samples](const RecordedRequest &r) {
        AccountSamples::User *user = userOf(*samples, r);
        if (user == nullptr) {
            return refusedReply(QStringLiteral("No such user"));
        }
        const QJsonObject &body = r.json;
        // A blank nickname refuses the call. It is checked first, so nothing has been changed by
        // then.
        if (body.contains(QLatin1String("nickname"))) {
            const QString nickname = body.value(QLatin1String("nickname")).toString();
            if (nickname.trimmed().isEmpty()) {
                return refusedReply(QStringLiteral("The nickname is empty"));
            }
            user->nickname = nickname;
        }
        if (body.contains(QLatin1String("head_pic"))) {
            // The picture is stored as sent, relative or full; profileJson resolves it on the next
            // profile call.
            user->headPicPath = body.value(QLatin1String("head_pic")).toString();
        }
        if (body.contains(QLatin1String("trade"))) {
            // Setting trade always replaces custom_trade as well, with an empty text when the
            // request carries none.
            user->trade = body.value(QLatin1String("trade")).toInteger();
            user->customTrade = body.value(QLatin1String("custom_trade")).toString();
        }
        return okReply();
    });

    service.accountRoute(QStringLiteral("accountLogout"), [samples](const RecordedRequest &r) {
        // accountType 2 picks the e-mail member; any other value picks the phone.
        const bool email = r.json.value(QLatin1String("accountType")).toInt() == 2;
        const QString account = r.json.value(QLatin1String(email ? "email" : "phone")).toString();
        AccountSamples::User *user = samples->findByAccount(account);
        if (user == nullptr) {
            return refusedReply(QStringLiteral("No such account"));
        }
        // Codes of purpose 4 are the cancellation codes. The account must exist before its code is
        // taken.
        if (!samples->takeCode(account, 4, r.json.value(QLatin1String("code")).toString())) {
            return refusedReply(QStringLiteral("Wrong or expired verification code"));
        }
        // The user pointer is not used after this call, since it points into the list that
        // changes.
        samples->removeUser(user->id);
        return okReply();
    });

    service.accountRoute(QStringLiteral("newFeedback"), [samples](const RecordedRequest &r) {
        if (userOf(*samples, r) == nullptr) {
            return refusedReply(QStringLiteral("No such user"));
        }
        // Feedback is only checked, for a known user and a non-empty description; nothing is
        // stored.
        if (r.json.value(QLatin1String("feedbackContent")).toString().isEmpty()) {
            return refusedReply(QStringLiteral("The description is empty"));
        }
        return okReply();
    });
}

} // namespace routes

} // namespace tessivane::fake
