/*
 * Turns each account action into the field map of one dispatch-endpoint call, which
 * VarrowRequestMap signs under the call's fun before a BusinessService operation reads the reply
 * through detail::callService. Methods whose result type is not optional wrap that call in
 * detail::required, methods with no result wrap it in detail::completed, and sendCode and
 * accountLogout return the optional as it comes. The account kind is chosen two ways: sign-ins,
 * binding and cancellation test the account text with RegExpUtil::isEmail, while registerLogin and
 * forgetPassword take the caller's AccountType. The three local methods only forward to
 * LocalClientStore and reach no endpoint.
 */
#include "model/repository/client_repository.h"

#include "model/local/local_client_store.h"
#include "model/remote/varrow_request_map.h"
#include "model/repository/service_call_p.h"
#include "util/reg_exp_util.h"

#include <QDateTime>

namespace tessivane {

namespace {

// Adds only the signing. The fields are signed under fun by the VarrowRequestMap::create overload
// that is given no app id, key or time. The task of the chosen operation is returned without being
// awaited here.
template<typename T>
QCoro::Task<std::optional<T>> dispatchVarrow(BusinessService &service,
                                             detail::ServiceOperation<T> operation,
                                             QString fun,
                                             RequestMap fields)
{
    return detail::callService(service, operation, VarrowRequestMap::create(fun, fields));
}

// The sign-ins take the account kind from the e-mail test and send it as text.
RequestMap signInFields(const QString &account)
{
    // One e-mail test fills both keys. The account goes under one key and the other key gets an
    // empty text, so phone and email are both present in every sign-in body.
    const bool email = RegExpUtil::isEmail(account);
    return {{"phone", email ? QString() : account}, {"email", email ? account : QString()}};
}

QString accountKindText(const QString &account)
{
    // The kind goes as text here, whereas addAccountOfItsKind sends the same values as numbers.
    // The body therefore carries a JSON string in one case and a JSON number in the other, while
    // the signed text reads "2" or "1" either way.
    return RegExpUtil::isEmail(account) ? QStringLiteral("2") : QStringLiteral("1");
}

// Binding and cancellation send only the field of the account's kind, with the kind as a number.
void addAccountOfItsKind(RequestMap &fields, const QString &account)
{
    // Unlike signInFields, no empty counterpart is added, so the key of the other kind is absent
    // from the body and from the signed text.
    if (RegExpUtil::isEmail(account)) {
        fields.insert("email", account);
        fields.insert("accountType", 2);
    } else {
        fields.insert("phone", account);
        fields.insert("accountType", 1);
    }
}

QJsonValue orNull(const std::optional<QString> &text)
{
    // An absent option becomes JSON null, which keeps the key in the body and appears as "null" in
    // the signed text.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

ClientRepository::ClientRepository(std::shared_ptr<LocalClientStore> clients,
                                   std::shared_ptr<BusinessService> service)
    : m_clients(std::move(clients))
    , m_service(std::move(service))
{}

QCoro::Task<> ClientRepository::saveClient(ClientEntity client)
{
    // Not a coroutine: the store's task is returned as is, so all the work and all the errors come
    // from LocalClientStore.
    return m_clients->saveClient(std::move(client));
}

QCoro::Task<> ClientRepository::deleteClient(qint64 clientId)
{
    return m_clients->deleteClient(clientId);
}

QCoro::Task<QList<ClientEntity>> ClientRepository::getLocalClientList()
{
    return m_clients->getLocalClientList();
}

QCoro::Task<ClientEntity> ClientRepository::passwordLogin(QString account, QString password)
{
    // Example: an account that fails the e-mail test gives phone = account, email empty, password,
    // and accountType "1" as text.
    RequestMap fields = signInFields(account);
    fields.insert("password", password);
    fields.insert("accountType", accountKindText(account));
    return detail::required(dispatchVarrow(*m_service, &BusinessService::login, "newLogin", fields));
}

QCoro::Task<ClientEntity> ClientRepository::codeLogin(QString account, QString code)
{
    RequestMap fields = signInFields(account);
    fields.insert("code", code);
    fields.insert("accountType", accountKindText(account));
    return detail::required(
        dispatchVarrow(*m_service, &BusinessService::login, "codeLogin", fields));
}

QCoro::Task<ClientEntity> ClientRepository::registerLogin(
    QString account, AccountType accountType, QString code, QString password, QString userName)
{
    // Here the caller's AccountType, not the e-mail test, picks the field: any kind other than
    // Phone sends the account as email. accountType goes as the decimal text of accountTypeValue,
    // while userType, thirdType and source go as numbers.
    const bool phone = accountType == AccountType::Phone;
    const RequestMap fields{{"userName", userName},
                            {"password", password},
                            {"userType", 1},
                            {"phone", phone ? account : QString()},
                            {"email", phone ? QString() : account},
                            {"thirdType", 1},
                            {"code", code},
                            {"accountType", QString::number(accountTypeValue(accountType))},
                            {"source", 7}};
    return detail::required(
        dispatchVarrow(*m_service, &BusinessService::registerAccount, "registerLogin", fields));
}

QCoro::Task<std::optional<ClientEntity>> ClientRepository::sendCode(CodeType codeType,
                                                                    SendCodeOptions options)
{
    // SMS is chosen by a non-empty phone alone, so when both phone and email are filled the code
    // goes by SMS. Both texts are still sent.
    const bool byPhone = !options.phone.isEmpty();
    const int purpose = codeTypeValue(codeType);
    // Each branch fills the keys of its own channel and blanks the rest. With only email set, the
    // body is smsType "", event = codeTypeValue(codeType), verify_code "" and session_id "",
    // signed under "sendEmail". Both channels are read by sendPhoneCode.
    const RequestMap fields{{"phone", options.phone},
                            {"email", options.email},
                            {"smsType", byPhone ? QJsonValue(purpose) : QJsonValue(QString())},
                            {"event", byPhone ? QJsonValue(QString()) : QJsonValue(purpose)},
                            {"verify_code",
                             byPhone ? orNull(options.verifyCode) : QJsonValue(QString())},
                            {"session_id",
                             byPhone ? orNull(options.sessionId) : QJsonValue(QString())}};
    return dispatchVarrow(*m_service,
                          &BusinessService::sendPhoneCode,
                          byPhone ? "newSmsValidate" : "sendEmail",
                          fields);
}

QCoro::Task<SmsCodeVerifyData> ClientRepository::getSmsCodeVerifyImg(CodeType codeType)
{
    // The purpose is the only field and goes as a number. The reply's data is required, since the
    // result type has no optional.
    return detail::required(dispatchVarrow(*m_service,
                                           &BusinessService::smsValidate,
                                           "getCodeVerify",
                                           {{"smsType", codeTypeValue(codeType)}}));
}

QCoro::Task<> ClientRepository::forgetPassword(QString account,
                                               AccountType accountType,
                                               QString code,
                                               QString newPassword)
{
    // The kind comes from the caller here too, but unlike registerLogin, accountType goes as a
    // number. The reply's data is discarded.
    const bool phone = accountType == AccountType::Phone;
    return detail::completed(dispatchVarrow(*m_service,
                                            &BusinessService::forgetPassword,
                                            "newEditUserPwd",
                                            {{"accountType", accountTypeValue(accountType)},
                                             {"phone", phone ? account : QString()},
                                             {"email", phone ? QString() : account},
                                             {"newPwd", newPassword},
                                             {"code", code}}));
}

QCoro::Task<ClientEntity> ClientRepository::bindThirdAccount(QString account,
                                                             QString code,
                                                             ThirdPartyLoginType type,
                                                             QString openId)
{
    // source and third_type go as numbers. The account field and its kind are added next, chosen
    // by the e-mail test.
    RequestMap fields{{"source", 2},
                      {"code", code},
                      {"openid", openId},
                      {"third_type", thirdTypeValue(type)}};
    addAccountOfItsKind(fields, account);
    // registerAccount reads the reply here, as it does for registerLogin, thirdPartyLogin and
    // accountLogout, each of which is signed under its own fun.
    return detail::required(
        dispatchVarrow(*m_service, &BusinessService::registerAccount, "bindThirdAccount", fields));
}

QCoro::Task<ClientEntity> ClientRepository::thirdPartyLogin(ThirdPartyLoginType type, QString openId)
{
    return detail::required(
        dispatchVarrow(*m_service,
                       &BusinessService::registerAccount,
                       "thirdLogin",
                       {{"third_type", thirdTypeValue(type)}, {"openid", openId}}));
}

QCoro::Task<std::optional<ClientEntity>> ClientRepository::accountLogout(QString account,
                                                                         QString code)
{
    RequestMap fields{{"code", code}};
    addAccountOfItsKind(fields, account);
    // Not wrapped in detail::required: the optional from the call is returned as it comes.
    return dispatchVarrow(*m_service, &BusinessService::registerAccount, "accountLogout", fields);
}

QCoro::Task<UserInfoData> ClientRepository::getQvUserInfo(QString userId)
{
    return detail::required(dispatchVarrow(*m_service,
                                           &BusinessService::getQvUserInfo,
                                           "qvUserInfo",
                                           {{"userId", userId}}));
}

QCoro::Task<> ClientRepository::editAvatar(QString headPic, QString userId)
{
    // Avatar, trade and nickname changes share the fun "editQvUserInfo" and differ only in
    // operation and fields. Each sends userId plus the fields it changes.
    return detail::completed(dispatchVarrow(*m_service,
                                            &BusinessService::editAvatar,
                                            "editQvUserInfo",
                                            {{"userId", userId}, {"head_pic", headPic}}));
}

QCoro::Task<> ClientRepository::editTrade(QString customTrade, qint64 tradeId, QString userId)
{
    return detail::completed(
        dispatchVarrow(*m_service,
                       &BusinessService::editTrade,
                       "editQvUserInfo",
                       {{"userId", userId}, {"trade", tradeId}, {"custom_trade", customTrade}}));
}

QCoro::Task<QList<TradeData>> ClientRepository::getTradeList()
{
    return detail::required(
        dispatchVarrow(*m_service, &BusinessService::getTradeList, "getTrade", {}));
}

QCoro::Task<> ClientRepository::editQvUserInfo(QString nickname, QString userId)
{
    return detail::completed(dispatchVarrow(*m_service,
                                            &BusinessService::editQvUserInfo,
                                            "editQvUserInfo",
                                            {{"userId", userId}, {"nickname", nickname}}));
}

QCoro::Task<> ClientRepository::feedback(QString contactName,
                                         QString contactPhone,
                                         QString text,
                                         QStringList pictureUrls,
                                         int feedbackType,
                                         QString userId)
{
    // Whole seconds, read apart from the signing's time stamp.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    // feedbackImg joins the URLs with commas, so ["a","b"] becomes "a,b" and an empty list becomes
    // an empty text. feedbackTime drops the milliseconds, so 1500 ms gives 1.
    return detail::completed(dispatchVarrow(*m_service,
                                            &BusinessService::feedback,
                                            "newFeedback",
                                            {{"contacts", contactName},
                                             {"contactsPhone", contactPhone},
                                             {"feedbackContent", text},
                                             {"feedbackImg", pictureUrls.join(QLatin1Char(','))},
                                             {"feedbackTime", now},
                                             {"feedbackType", feedbackType},
                                             {"productType", 7},
                                             {"requestType", "Operation"},
                                             {"userId", userId}}));
}

} // namespace tessivane
