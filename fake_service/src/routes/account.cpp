// The account calls: users, sign-in by password and by code, registration, codes with their
// image check, password reset, external sign-in and binding (the profile, the industries and
// feedback are in account_user.cpp).
#include "fake_service/account_samples.h"
#include "fake_service/fake_service.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>

#include <array>

namespace tessivane::fake {

namespace {

// The object name by which the samples are found again among the service's children.
constexpr const char *samplesName = "tessivane_fake_account_samples";

// Each character is a random decimal digit, and leading zeros are kept.
QString digits(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    }
    return text;
}

// Five columns by seven rows per digit, one bit per pixel, top row first.
constexpr std::array<std::array<quint8, 7>, 10> glyphs{{
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e},
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f},
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02},
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e},
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e},
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
}};

/// The digits drawn large on a light, speckled ground: a PNG data address.
QString checkPicture(const QString &answer)
{
    // Each glyph pixel becomes a 4 by 4 square, so a digit is 20 by 28 pixels.
    constexpr int scale = 4;
    QImage image(200, 50, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xf5, 0xfa));
    auto *random = QRandomGenerator::global();
    // 400 speckles at random spots, which may overlap, in a paler blue on the light ground.
    for (int i = 0; i < 400; ++i) {
        image.setPixel(random->bounded(200), random->bounded(50), qRgb(0xb8, 0xc4, 0xd8));
    }
    for (int d = 0; d < answer.size(); ++d) {
        // Every character of answer must be a decimal digit. digitValue gives -1 otherwise, and
        // at() rejects that with an exception.
        const auto &glyph = glyphs.at(answer.at(d).digitValue());
        // Digits stand 38 pixels apart from x = 30, so four digits end at x = 164, inside the
        // 200-pixel width.
        const int left = 30 + d * 38;
        // Each digit's top varies between 10 and 15, so its lowest pixel row is at most 42, inside
        // the 50-pixel height.
        const int top = 10 + random->bounded(6);
        // The red and green of the ink vary per digit; blue stays at 140.
        const QRgb ink = qRgb(40 + random->bounded(60), 60 + random->bounded(60), 140);
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                // Bit 4 is the leftmost column, so a row value of 0x1f lights all five columns.
                if ((glyph[row] >> (4 - col)) & 1) {
                    for (int y = 0; y < scale; ++y) {
                        for (int x = 0; x < scale; ++x) {
                            image.setPixel(left + col * scale + x, top + row * scale + y, ink);
                        }
                    }
                }
            }
        }
    }
    // The PNG bytes are base64-encoded into a data: URL.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes(image).toBase64());
}

/// A profile picture: a head and shoulders on a coloured round (shapes only, so no fonts are
/// needed where the service runs).
QByteArray avatarPicture(QColor ground)
{
    // The first argument names the picture by its ground colour, in #AARRGGBB form.
    return drawnPng(QStringLiteral("avatar %1").arg(ground.name(QColor::HexArgb)), [&] {
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawEllipse(image.rect());
        QPainterPath round;
        round.addEllipse(QRectF(image.rect()));
        // Clipping to the round trims the shoulders, whose ellipse reaches down to y = 154, to the
        // 120-pixel circle.
        painter.setClipPath(round);
        painter.setBrush(QColor(255, 255, 255, 235));
        // The head is a 44-pixel circle centred at x = 60.
        painter.drawEllipse(QRectF(38, 22, 44, 44));
        painter.drawEllipse(QRectF(18, 74, 84, 80));
        painter.end();
        return image;
    });
}

// thirdType defaults to 1, and the external sign-in calls pass theirs through. An empty e-mail or
// phone becomes JSON null. Score, user type, location and registration time are fixed.
QJsonObject userJson(const AccountSamples::User &user, int thirdType = 1)
{
    return {{"id", user.id},
            {"userid", user.id},
            {"username", user.username},
            {"usertype", "1"},
            {"score", 0},
            {"registertime", 1700000000},
            {"thirdtype", thirdType},
            {"email", user.email.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(user.email)},
            {"head_pic", QJsonValue::Null},
            {"province", 0},
            {"city", 0},
            {"phone", user.phone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(user.phone)},
            {"token", user.token}};
}

QString text(const RecordedRequest &request, const char *key)
{
    // A missing member, or one that is not text, gives an empty string.
    return request.json.value(QLatin1String(key)).toString();
}

int number(const RecordedRequest &request, const char *key)
{
    // A missing member, or one that is not a number, gives 0.
    return request.json.value(QLatin1String(key)).toInt();
}

/// The account of a sign-in or binding request: its e-mail, else its phone number.
QString accountOf(const RecordedRequest &request)
{
    // An e-mail, when present, wins over a phone number.
    const QString email = text(request, "email");
    return email.isEmpty() ? text(request, "phone") : email;
}

FakeReply refused(int code, const QString &message)
{
    // The status code goes into the reply envelope; the callers here use 400 or 401 with a
    // readable message.
    return FakeReply::envelope(code, message);
}

FakeReply ok(const QJsonValue &data = QJsonValue(QJsonValue::Undefined))
{
    // Calls with nothing to return leave the data undefined.
    return FakeReply::envelope(200, QStringLiteral("success"), data);
}

} // namespace

AccountSamples *AccountSamples::of(const FakeService &service)
{
    // Searches only direct children, by the object name the constructor sets. It returns null
    // until routes::account has created the samples.
    return service.findChild<AccountSamples *>(QLatin1String(samplesName), Qt::FindDirectChildrenOnly);
}

// The service becomes the parent, so it owns the samples and deletes them with itself.
AccountSamples::AccountSamples(FakeService &service)
    : QObject(&service)
{
    setObjectName(QLatin1String(samplesName));
}

AccountSamples::User *AccountSamples::findByAccount(const QString &account)
{
    // An empty account never matches, so a user without a phone or an e-mail is never found
    // through that empty field.
    if (account.isEmpty()) {
        return nullptr;
    }
    for (User &user : m_users) {
        // Phone numbers compare exactly, e-mails without regard to case; the first matching user
        // wins.
        if (user.phone == account || user.email.compare(account, Qt::CaseInsensitive) == 0) {
            return &user;
        }
    }
    return nullptr;
}

AccountSamples::User *AccountSamples::findByExternal(int thirdType, const QString &openid)
{
    for (User &user : m_users) {
        // An empty openid never matches any user.
        if (!openid.isEmpty() && user.external.value(thirdType) == openid) {
            return &user;
        }
    }
    return nullptr;
}

AccountSamples::User *AccountSamples::findById(const QString &userId)
{
    for (User &user : m_users) {
        // Compares the decimal text of the id, so "7" finds user 7 but "07" does not.
        if (!userId.isEmpty() && QString::number(user.id) == userId) {
            return &user;
        }
    }
    return nullptr;
}

AccountSamples::User &AccountSamples::addUser(const QString &username,
                                              const QString &phone,
                                              const QString &email)
{
    User user;
    // Ids come from a running counter and are not reused after a removal.
    user.id = m_nextId++;
    user.username = username;
    user.phone = phone;
    user.email = email;
    // A fresh random UUID serves as the sign-in token, and the nickname starts as the username.
    user.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    user.nickname = username;
    m_users.append(user);
    // The reference points into m_users and is valid only until the list next changes, for example
    // by another addUser or a removeUser.
    return m_users.last();
}

QString AccountSamples::issueCode(const QString &account, int codeType)
{
    const QString code = digits(6);
    m_codes.insert(account.toLower() + QLatin1Char('#') + QString::number(codeType), code);
    // The parent is the FakeService passed to the constructor. When request logging is on, the
    // code is printed to stderr.
    if (static_cast<const FakeService *>(parent())->logsRequests()) {
        QTextStream(stderr) << "code for " << account << " (purpose " << codeType
                            << "): " << code << Qt::endl;
    }
    return code;
}

std::optional<QString> AccountSamples::lastCode(const QString &account, int codeType) const
{
    const auto it = m_codes.constFind(account.toLower() + QLatin1Char('#') + QString::number(codeType));
    // Reads the code without using it up, unlike takeCode.
    return it == m_codes.constEnd() ? std::nullopt : std::optional(*it);
}

bool AccountSamples::takeCode(const QString &account, int codeType, const QString &code)
{
    const QString key = account.toLower() + QLatin1Char('#') + QString::number(codeType);
    // An empty or wrong code fails and leaves the stored code in place for another try.
    if (code.isEmpty() || m_codes.value(key) != code) {
        return false;
    }
    // A matching code is used up, so it cannot succeed twice.
    m_codes.remove(key);
    return true;
}

std::pair<QString, QString> AccountSamples::newCheck()
{
    // Each picture check gets a random session id mapped to a four-digit answer.
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString answer = digits(4);
    m_checks.insert(session, answer);
    return {session, answer};
}

std::optional<QString> AccountSamples::checkAnswer(const QString &sessionId) const
{
    const auto it = m_checks.constFind(sessionId);
    return it == m_checks.constEnd() ? std::nullopt : std::optional(*it);
}

bool AccountSamples::removeUser(qint64 id)
{
    // True when at least one user had that id.
    return m_users.removeIf([id](const User &user) { return user.id == id; }) > 0;
}

bool AccountSamples::takeCheck(const QString &sessionId, const QString &answer)
{
    const std::optional<QString> expected = checkAnswer(sessionId);
    // The session is removed on every attempt, so each picture allows one try whether it succeeds
    // or not.
    m_checks.remove(sessionId);
    // The answer is trimmed before the comparison; an unknown session fails.
    return expected && !answer.isEmpty() && answer.trimmed() == *expected;
}

namespace routes {

void account(FakeService &service)
{
    // Created before any route so that AccountSamples::of finds it. routes::account_user needs
    // this call to have run first.
    auto *samples = new AccountSamples(service);
    AccountSamples::User &sample = samples->addUser(QStringLiteral("Sample user"),
                                                    QStringLiteral("13800000000"),
                                                    QStringLiteral("sample@example.com"));
    // At the start only the sample user has a password, so newLogin can succeed only for it until
    // someone registers.
    sample.password = QStringLiteral("Sample-2024");
    sample.nickname = QStringLiteral("Label Fan");
    // The picture path is relative and includes the user's id; the profile call turns it into a
    // full service address.
    sample.headPicPath = QStringLiteral("files/avatars/%1.png").arg(sample.id);
    sample.trade = 1;
    service.addFile(sample.headPicPath, avatarPicture(QColor(0, 53, 145)), "image/png");

    // The policy pages the sign-in and registration dialogs link to.
    service.route(QStringLiteral("qvapp/protocol.html"), [](const RecordedRequest &r) {
        // Query id 4 serves the privacy policy; any other id, or none, serves the service
        // agreement.
        const bool privacy = r.query.queryItemValue(QStringLiteral("id")) == QLatin1String("4");
        const QByteArray title = privacy ? "Privacy Policy" : "Service Agreement";
        return FakeReply::bytes("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
                                    + "</title></head><body><h1>" + title
                                    + "</h1><p>Sample text of the fake service.</p></body></html>",
                                "text/html; charset=utf-8");
    });
    // The value is computed from the base URL when the setting is read. The lambda holds the
    // service by reference, so the service must outlive it.
    service.addSetting(QStringLiteral("TESSIVANE_POLICY_URL"),
                       [&service] { return service.baseUrl().toString(); });

    service.accountRoute(QStringLiteral("newLogin"), [samples](const RecordedRequest &r) {
        AccountSamples::User *user = samples->findByAccount(accountOf(r));
        // Accounts without a password, such as those created by code sign-in, never sign in this
        // way.
        if (user == nullptr || user->password.isEmpty() || user->password != text(r, "password")) {
            return refused(400, QStringLiteral("Wrong account or password"));
        }
        return ok(userJson(*user));
    });

    service.accountRoute(QStringLiteral("codeLogin"), [samples](const RecordedRequest &r) {
        const QString account = accountOf(r);
        // Codes of purpose 3 are the sign-in codes. A wrong code stops the call before any account
        // is created.
        if (!samples->takeCode(account, 3, text(r, "code"))) {
            return refused(400, QStringLiteral("Wrong or expired verification code"));
        }
        // An account that is not known yet is registered by its first code sign-in.
        AccountSamples::User *user = samples->findByAccount(account);
        if (user == nullptr) {
            // accountType "2" marks an e-mail. The account text also becomes the new user's name.
            const bool email = text(r, "accountType") == QLatin1String("2");
            user = &samples->addUser(account, email ? QString() : account, email ? account : QString());
        }
        return ok(userJson(*user));
    });

    service.accountRoute(QStringLiteral("registerLogin"), [samples](const RecordedRequest &r) {
        const bool email = text(r, "accountType") == QLatin1String("2");
        const QString account = email ? text(r, "email") : text(r, "phone");
        // The registered check comes before takeCode, so a refused registration keeps its
        // purpose-1 code.
        if (samples->findByAccount(account) != nullptr) {
            return refused(400, QStringLiteral("This account is already registered"));
        }
        if (!samples->takeCode(account, 1, text(r, "code"))) {
            return refused(400, QStringLiteral("Wrong or expired verification code"));
        }
        AccountSamples::User &user = samples->addUser(text(r, "userName"),
                                                      email ? QString() : account,
                                                      email ? account : QString());
        user.password = text(r, "password");
        return ok(userJson(user));
    });

    service.accountRoute(QStringLiteral("getCodeVerify"), [samples](const RecordedRequest &) {
        // Only the picture and the session id go out; the answer stays in the samples for
        // takeCheck.
        const auto [session, answer] = samples->newCheck();
        return ok(QJsonObject{{"image", checkPicture(answer)}, {"session_id", session}});
    });

    service.accountRoute(QStringLiteral("newSmsValidate"), [samples](const RecordedRequest &r) {
        const QString phone = text(r, "phone");
        // The picture check is used up first, so a request later refused for its purpose still
        // needs a new picture.
        if (!samples->takeCheck(text(r, "session_id"), text(r, "verify_code"))) {
            return refused(400, QStringLiteral("Wrong picture characters, please try again"));
        }
        // Purpose 1 needs an unknown phone and purpose 2 a known one. Any other purpose, such as 3
        // for sign-in, gets a code either way.
        const int purpose = number(r, "smsType");
        const bool known = samples->findByAccount(phone) != nullptr;
        if (purpose == 1 && known) {
            return refused(400, QStringLiteral("This account is already registered"));
        }
        if (purpose == 2 && !known) {
            return refused(400, QStringLiteral("No account with this phone number"));
        }
        samples->issueCode(phone, purpose);
        return ok();
    });

    service.accountRoute(QStringLiteral("sendEmail"), [samples](const RecordedRequest &r) {
        const QString email = text(r, "email");
        // E-mail codes follow the same purpose rules as phone codes but need no picture check.
        const int purpose = number(r, "event");
        const bool known = samples->findByAccount(email) != nullptr;
        if (purpose == 1 && known) {
            return refused(400, QStringLiteral("This account is already registered"));
        }
        if (purpose == 2 && !known) {
            return refused(400, QStringLiteral("No account with this e-mail address"));
        }
        samples->issueCode(email, purpose);
        return ok();
    });

    service.accountRoute(QStringLiteral("newEditUserPwd"), [samples](const RecordedRequest &r) {
        // accountType 2 picks the e-mail member. Codes of purpose 2 are the reset codes.
        const QString account = number(r, "accountType") == 2 ? text(r, "email") : text(r, "phone");
        AccountSamples::User *user = samples->findByAccount(account);
        if (user == nullptr) {
            return refused(400, QStringLiteral("No such account"));
        }
        // The code is taken only after the account is found, so an unknown account leaves the code
        // unused.
        if (!samples->takeCode(account, 2, text(r, "code"))) {
            return refused(400, QStringLiteral("Wrong or expired verification code"));
        }
        user->password = text(r, "newPwd");
        return ok();
    });

    service.accountRoute(QStringLiteral("thirdLogin"), [samples](const RecordedRequest &r) {
        // third_type selects the external kind the openid belongs to, and it is passed on into the
        // user data.
        const int thirdType = number(r, "third_type");
        AccountSamples::User *user = samples->findByExternal(thirdType, text(r, "openid"));
        if (user == nullptr) {
            // An openid that is not bound yet is answered with 401.
            return refused(401, QStringLiteral("Please bind your account"));
        }
        return ok(userJson(*user, thirdType));
    });

    service.accountRoute(QStringLiteral("bindThirdAccount"), [samples](const RecordedRequest &r) {
        const QString account = accountOf(r);
        const QString openid = text(r, "openid");
        const int thirdType = number(r, "third_type");
        // An empty openid is refused first, since findByExternal can never match it.
        if (openid.isEmpty()) {
            return refused(400, QStringLiteral("No external account to bind"));
        }
        // Codes of purpose 5 are the binding codes. An unknown account is created only after its
        // code checks out.
        if (!samples->takeCode(account, 5, text(r, "code"))) {
            return refused(400, QStringLiteral("Wrong or expired verification code"));
        }
        AccountSamples::User *user = samples->findByAccount(account);
        if (user == nullptr) {
            const bool email = number(r, "accountType") == 2;
            user = &samples->addUser(account, email ? QString() : account, email ? account : QString());
        }
        // After this, thirdLogin with the same third_type and openid finds this user.
        user->external.insert(thirdType, openid);
        return ok(userJson(*user, thirdType));
    });
}

} // namespace routes

} // namespace tessivane::fake
