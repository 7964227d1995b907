#pragma once

#include "model/enums/account_enums.h"
#include "model/bean/sms_code_verify_data.h"
#include "model/bean/user_info_data.h"
#include "model/entity/client_entity.h"
#include "model/remote/business_service.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tessivane {

class LocalClientStore;

/// The account repository: builds the fields of every account call, signs them with the account
/// scheme under the call's `fun` and sends them to the dispatch endpoint, handing out the reply's
/// data for code 200; and keeps the users who signed in on this computer (saveClient,
/// getLocalClientList), which the callers store after a successful sign-in. Nothing is caught: `ApiResponseException` for another code (401 from
/// thirdPartyLogin: no account is bound to that external identity; 501: the sign-in has
/// expired), `MissingValueException` when the call needs data and the reply has none,
/// `ParseException` for a reply that does not convert, and the HTTP client's errors. A failed
/// call stores nothing.
class TESSIVANE_EXPORT ClientRepository
{
public:
    /// The optional parts of a code request.
    struct SendCodeOptions
    {
        QString phone;
        QString email;
        /// The answer of the image check, sent with a phone number.
        std::optional<QString> verifyCode;
        /// The image check's session, sent with a phone number.
        std::optional<QString> sessionId;
    };

    ClientRepository(std::shared_ptr<LocalClientStore> clients,
                     std::shared_ptr<BusinessService> service);

    /// Sign-in by password; an account that passes the e-mail test goes as `email`.
    QCoro::Task<ClientEntity> passwordLogin(QString account, QString password);
    QCoro::Task<ClientEntity> codeLogin(QString account, QString code);
    QCoro::Task<ClientEntity> registerLogin(
        QString account, AccountType accountType, QString code, QString password, QString userName);
    /// Asks for a code by SMS when `phone` is given (with the image check's answer), otherwise
    /// by e-mail. The user record when the reply has one.
    QCoro::Task<std::optional<ClientEntity>> sendCode(CodeType codeType, SendCodeOptions options);
    QCoro::Task<SmsCodeVerifyData> getSmsCodeVerifyImg(CodeType codeType);
    /// Resets (or changes) the password.
    QCoro::Task<> forgetPassword(QString account,
                                 AccountType accountType,
                                 QString code,
                                 QString newPassword);
    QCoro::Task<ClientEntity> bindThirdAccount(QString account,
                                               QString code,
                                               ThirdPartyLoginType type,
                                               QString openId);
    QCoro::Task<ClientEntity> thirdPartyLogin(ThirdPartyLoginType type, QString openId);
    /// Cancels the account; the user record when the reply has one.
    QCoro::Task<std::optional<ClientEntity>> accountLogout(QString account, QString code);
    QCoro::Task<UserInfoData> getQvUserInfo(QString userId);
    QCoro::Task<> editAvatar(QString headPic, QString userId);
    /// `tradeId` 0 with the user's own industry text.
    QCoro::Task<> editTrade(QString customTrade, qint64 tradeId, QString userId);
    QCoro::Task<QList<TradeData>> getTradeList();
    /// Changes the nickname.
    QCoro::Task<> editQvUserInfo(QString nickname, QString userId);
    QCoro::Task<> feedback(QString contactName,
                           QString contactPhone,
                           QString text,
                           QStringList pictureUrls,
                           int feedbackType,
                           QString userId);

    /// Stores the user, replacing the record of the same `clientId`; the password is never
    /// stored. Throws StoreException when the store refuses.
    QCoro::Task<> saveClient(ClientEntity client);
    /// Forgets a stored user: the record and its token. Throws StoreException when the store
    /// refuses.
    QCoro::Task<> deleteClient(qint64 clientId);
    /// Every stored user, the most recent reply first.
    QCoro::Task<QList<ClientEntity>> getLocalClientList();

private:
    std::shared_ptr<LocalClientStore> m_clients;
    std::shared_ptr<BusinessService> m_service;
};

} // namespace tessivane
