#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tessivane::fake {

class FakeService;

/// The account half of the fake service: its users, the verification codes it sent and its
/// image checks. A code goes nowhere: it is kept here for the tests, and a service that lists
/// its requests (the program) prints it, so that a person trying the application can type it.
class AccountSamples final : public QObject
{
    Q_OBJECT

public:
    struct User
    {
        qint64 id = 0;
        QString username;
        QString phone;
        QString email;
        QString password;
        QString token;
        /// The profile: the name shown for the user, the address of their picture below the
        /// service's base or whole (empty: none), their industry.
        QString nickname;
        QString headPicPath;
        qint64 trade = 0;
        QString customTrade;
        /// The external accounts bound to this user: third type -> openid.
        QHash<int, QString> external;
    };

    /// The samples attached to `service` by its sample routes, or nullptr.
    static AccountSamples *of(const FakeService &service);

    explicit AccountSamples(FakeService &service);

    /// The user with this phone number or e-mail address, or nullptr.
    User *findByAccount(const QString &account);
    /// The user an external account is bound to, or nullptr.
    User *findByExternal(int thirdType, const QString &openid);
    /// The user with this id (as the profile call sends it), or nullptr.
    User *findById(const QString &userId);
    User &addUser(const QString &username, const QString &phone, const QString &email);
    /// Forgets the user with this id (a cancelled account); true when there was one.
    bool removeUser(qint64 id);
    const QList<User> &users() const { return m_users; }

    /// Keeps a new six-digit code for `account` and purpose `codeType`, replacing the last one.
    QString issueCode(const QString &account, int codeType);
    /// The code last sent to `account` for `codeType`.
    std::optional<QString> lastCode(const QString &account, int codeType) const;
    /// Whether `code` is the one sent; a right code is used up.
    bool takeCode(const QString &account, int codeType, const QString &code);

    /// A new image check: its session and the four digits it shows.
    std::pair<QString, QString> newCheck();
    /// The digits check `sessionId` shows.
    std::optional<QString> checkAnswer(const QString &sessionId) const;
    /// Whether `answer` is right for `sessionId`; the check is used up either way.
    bool takeCheck(const QString &sessionId, const QString &answer);

private:
    QList<User> m_users;
    QHash<QString, QString> m_codes;
    QHash<QString, QString> m_checks;
    qint64 m_nextId = 1001;
};

/// The fake WeChat, QQ and Google sign-in services of the fake service: their client
/// credentials (from the application's environment variables when set, else made up), the
/// sample openids, and switches that make the next answer go wrong for tests.
class ExternalSignInSamples final : public QObject
{
    Q_OBJECT

public:
    static ExternalSignInSamples *of(const FakeService &service);

    explicit ExternalSignInSamples(FakeService &service);

    QString wechatAppId;
    QString wechatAppSecret;
    QString qqAppId;
    QString qqAppKey;
    QString googleClientId;
    QString googleClientSecret;

    /// The openid each service gives the person who signs in (third type -> openid).
    QHash<int, QString> openids;

    /// The next authorisation answers with this state instead of the one asked for.
    std::optional<QString> nextState;
    /// The next authorisation is refused (the callback carries an error instead of a code).
    bool refuseNext = false;
};

} // namespace tessivane::fake
