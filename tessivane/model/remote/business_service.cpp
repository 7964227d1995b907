/*
 * Implements the calls of the web-service client. Each enveloped call names its path and converter
 * and hands them to the private `call`, which awaits `post` and reads the decoded body into a
 * `BusinessResponse`; `upgradeApp` reads the body without an envelope. `post` builds the address
 * with `urlOf`, which refuses when no base address is set, then waits for the client's header
 * interceptor when there is one. It then sends the map as JSON and decodes the reply, raising on
 * an empty or non-JSON body. Every account call posts to `accountPath`, so only the signed body
 * tells those calls apart.
 */
#include "model/remote/business_service.h"

#include "exception/app_exception.h"
#include "model/remote/http_client_exception.h"
#include "model/remote/http_client_holder.h"
#include "model/remote/service_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessivane {

// Written with a leading "/" as the service names it; it joins the base address with one "/".
const QString BusinessService::accountPath = QStringLiteral("/api/tem.distInterface/distData");

// An empty URL falls back to the run's setting, which may itself be empty; every call then throws
// from `urlOf`. A null client falls back to the holder's shared client. The pointer is only stored
// and never deleted here, so a client passed in must outlive the service.
BusinessService::BusinessService(QUrl serviceUrl, HttpClient *client)
    : m_serviceUrl(serviceUrl.isEmpty() ? QUrl(ServiceSettings::current().serviceUrl)
                                        : std::move(serviceUrl))
    , m_client(client ? client : &HttpClientHolder::instance().client())
{}

// Only checks for emptiness; a malformed but non-empty address still counts as configured.
bool BusinessService::isConfigured() const
{
    return !m_serviceUrl.isEmpty();
}

// Example: base "B" with path "/api/x", or base "B/" with path "api/x", both give "B/api/x". Only
// one leading "/" is stripped, so a path "//x" keeps one slash after the joining slash.
QUrl BusinessService::urlOf(const QString &path) const
{
    // Without a service no call may leave the computer, not even to a relative address.
    if (!isConfigured()) {
        throw NoServiceException();
    }
    // Joined as text rather than with `QUrl::resolved`, which would replace the base's last path
    // segment whenever the base lacks a trailing "/".
    QString base = m_serviceUrl.toString();
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return QUrl(base + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
}

// Takes its arguments by value because the coroutine keeps them in its own frame across the awaits
// below, where references could outlive the caller's objects.
QCoro::Task<QJsonValue> BusinessService::post(QString path, RequestMap body)
{
    const QUrl url = urlOf(path);
    // A call made while the application starts leaves once its headers can be stamped.
    if (HeaderInterceptor *headers = m_client->interceptor()) {
        auto waiting = headers->ready(url);
        co_await waiting;
    }
    // Failures at the HTTP level come out of `postJson` as the client's own exceptions.
    const HttpResponse response = co_await m_client->postJson(url, body.toJson());
    // Trimming makes a body of only whitespace count as empty, which is reported as missing data
    // rather than as a parse failure.
    if (response.body.trimmed().isEmpty()) {
        throw MissingValueException(QStringLiteral("The reply has no body"));
    }
    QJsonParseError error;
    // Parse errors are wrapped with the whole response so the caller can still see the status and
    // the raw body.
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw HttpClientException(HttpErrorKind::Other,
                                  QStringLiteral("The reply is not JSON: %1")
                                      .arg(error.errorString()),
                                  response);
    }
    // An array document gives an array value; every other document is passed on as its object.
    co_return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The update check has no reply code to test, so the caller gets the object as sent.
QCoro::Task<QJsonObject> BusinessService::upgradeApp(RequestMap body)
{
    const QJsonValue reply = co_await post(QStringLiteral("api/upgrade.download/appDownload"),
                                           std::move(body));
    // Throws when the decoded body is an array rather than an object.
    co_return JsonRead::object(reply, QStringLiteral("reply"));
}

QCoro::Task<BusinessResponse<CloudTemplateData>> BusinessService::getUserTemplateList(RequestMap body)
{
    // The data must be one object, read by `CloudTemplateData::fromJson`.
    return call<CloudTemplateData>(QStringLiteral("api/tem.app_public/getUserTemplateList"),
                                   std::move(body),
                                   ReplyConverter::object(CloudTemplateData::fromJson));
}

QCoro::Task<BusinessResponse<QList<TemplateData>>> BusinessService::searchPrivateList(RequestMap body)
{
    // With the list converter, an array of objects becomes the list in reply order, while data of
    // any other kind gives an empty list instead of an error. An empty result and data of the
    // wrong kind therefore look the same here.
    return call<QList<TemplateData>>(QStringLiteral("api/tem.app_public/searchPrivateList"),
                                     std::move(body),
                                     ReplyConverter::list(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<QList<TemplateData>>> BusinessService::getUserRecentTem(RequestMap body)
{
    // Each element of the recent-template list is read by `TemplateData::fromJson`.
    return call<QList<TemplateData>>(QStringLiteral("api/tem.app_public/getUserRecentTem"),
                                     std::move(body),
                                     ReplyConverter::list(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<QString>> BusinessService::delRecentTem(RequestMap body)
{
    // The data must be a text. A number or object there throws from `ReplyConverter::text`, but
    // only when the code is 200.
    return call<QString>(QStringLiteral("api/tem.app_public/delRecentTem"),
                         std::move(body),
                         ReplyConverter::text);
}

QCoro::Task<BusinessResponse<TemplateData>> BusinessService::addUserTemplateNwe(RequestMap body)
{
    // Adding, covering and editing a template each read the stored template back as an object.
    return call<TemplateData>(QStringLiteral("api/tem.app_public/addUserTemplateNwe"),
                              std::move(body),
                              ReplyConverter::object(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<TemplateData>> BusinessService::coverUserTemplate(RequestMap body)
{
    return call<TemplateData>(QStringLiteral("api/tem.app_public/coverUserTemplate"),
                              std::move(body),
                              ReplyConverter::object(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<TemplateData>> BusinessService::editUserTemplate(RequestMap body)
{
    return call<TemplateData>(QStringLiteral("api/tem.app_public/editUserTemplate"),
                              std::move(body),
                              ReplyConverter::object(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::delUserTemplate(RequestMap body)
{
    // The data is passed on as decoded; callers that only need the code can ignore it.
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/delUserTemplate"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::saveToPrivate(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/saveToPrivate"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QList<FolderData>>> BusinessService::getUserClassList(RequestMap body)
{
    // The folder list and the user template list share the `FolderData` converter.
    return call<QList<FolderData>>(QStringLiteral("api/tem.app_public/getUserClassList"),
                                   std::move(body),
                                   ReplyConverter::list(FolderData::fromJson));
}

QCoro::Task<BusinessResponse<QList<FolderData>>> BusinessService::getUserTemList(RequestMap body)
{
    return call<QList<FolderData>>(QStringLiteral("api/tem.app_public/getUserTemList"),
                                   std::move(body),
                                   ReplyConverter::list(FolderData::fromJson));
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::addUserClass(RequestMap body)
{
    // The folder changes return untyped data, like the other add, edit and delete calls.
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/addUserClass"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::editUserClass(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/editUserClass"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::delUserClass(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/delUserClass"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QList<FolderData>>> BusinessService::getCloudClassList(RequestMap body)
{
    return call<QList<FolderData>>(QStringLiteral("api/tem.app_public/getCloudClassList"),
                                   std::move(body),
                                   ReplyConverter::list(FolderData::fromJson));
}

QCoro::Task<BusinessResponse<CloudData>> BusinessService::getCloudList(RequestMap body)
{
    // One object, unlike the cloud class and search calls, which read lists.
    return call<CloudData>(QStringLiteral("api/tem.app_public/getCloudList"),
                           std::move(body),
                           ReplyConverter::object(CloudData::fromJson));
}

QCoro::Task<BusinessResponse<QList<CloudFileData>>> BusinessService::getCloudSearchList(
    RequestMap body)
{
    // Search results are cloud files, each read by `CloudFileData::fromJson`.
    return call<QList<CloudFileData>>(QStringLiteral("api/tem.app_public/getCloudSearchList"),
                                      std::move(body),
                                      ReplyConverter::list(CloudFileData::fromJson));
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::addCloudFile(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/addCloudFile"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::editCloudFile(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/editCloudFile"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::delCloudFile(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/delCloudFile"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::addCloudClass(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/addCloudClass"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::editCloudClass(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/editCloudClass"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::delCloudClass(RequestMap body)
{
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/delCloudClass"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QList<TemplateClassData>>> BusinessService::getSharedClass(
    RequestMap body)
{
    // Shared template classes, each read by `TemplateClassData::fromJson`.
    return call<QList<TemplateClassData>>(QStringLiteral("api/tem.app_public/getSharedClass"),
                                          std::move(body),
                                          ReplyConverter::list(TemplateClassData::fromJson));
}

QCoro::Task<BusinessResponse<QList<TemplateData>>> BusinessService::getSharedList(RequestMap body)
{
    return call<QList<TemplateData>>(QStringLiteral("api/tem.app_public/getSharedList"),
                                     std::move(body),
                                     ReplyConverter::list(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<QList<TemplateData>>> BusinessService::getSearchList(RequestMap body)
{
    return call<QList<TemplateData>>(QStringLiteral("api/tem.app_public/getSearchList"),
                                     std::move(body),
                                     ReplyConverter::list(TemplateData::fromJson));
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::saveToLocal(RequestMap body)
{
    // Untyped, like `saveToPrivate`; both post the caller's map unchanged.
    return call<QJsonValue>(QStringLiteral("api/tem.app_public/saveToLocal"),
                            std::move(body),
                            ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QiNiuData>> BusinessService::getQiNiuToken(RequestMap body)
{
    // The upload grant is under the `app_shared` path group, unlike the template calls under
    // `app_public`.
    return call<QiNiuData>(QStringLiteral("api/tem.app_shared/getToken"),
                           std::move(body),
                           ReplyConverter::object(QiNiuData::fromJson));
}

QCoro::Task<BusinessResponse<QList<FontData>>> BusinessService::getNewFontList(RequestMap body)
{
    // Fonts, icons and banners also use the `app_shared` group.
    return call<QList<FontData>>(QStringLiteral("api/tem.app_shared/getNewFontList"),
                                 std::move(body),
                                 ReplyConverter::list(FontData::fromJson));
}

QCoro::Task<BusinessResponse<QList<IconClassData>>> BusinessService::getLogClass(RequestMap body)
{
    return call<QList<IconClassData>>(QStringLiteral("api/tem.app_shared/getLogClass"),
                                      std::move(body),
                                      ReplyConverter::list(IconClassData::fromJson));
}

QCoro::Task<BusinessResponse<QList<IconListData>>> BusinessService::getLogList(RequestMap body)
{
    return call<QList<IconListData>>(QStringLiteral("api/tem.app_shared/getLogList"),
                                     std::move(body),
                                     ReplyConverter::list(IconListData::fromJson));
}

QCoro::Task<BusinessResponse<AdListData>> BusinessService::getAdsList(RequestMap body)
{
    // The banner list is one object, not an array.
    return call<AdListData>(QStringLiteral("api/tem.app_shared/getAdsList"),
                            std::move(body),
                            ReplyConverter::object(AdListData::fromJson));
}

QCoro::Task<BusinessResponse<ClientEntity>> BusinessService::login(RequestMap body)
{
    // Login, registration, code sending, password reset and profile editing all read a
    // `ClientEntity` from the same endpoint.
    return call<ClientEntity>(accountPath,
                              std::move(body),
                              ReplyConverter::object(ClientEntity::fromJson));
}

QCoro::Task<BusinessResponse<ClientEntity>> BusinessService::registerAccount(RequestMap body)
{
    return call<ClientEntity>(accountPath,
                              std::move(body),
                              ReplyConverter::object(ClientEntity::fromJson));
}

QCoro::Task<BusinessResponse<ClientEntity>> BusinessService::sendPhoneCode(RequestMap body)
{
    return call<ClientEntity>(accountPath,
                              std::move(body),
                              ReplyConverter::object(ClientEntity::fromJson));
}

QCoro::Task<BusinessResponse<ClientEntity>> BusinessService::forgetPassword(RequestMap body)
{
    return call<ClientEntity>(accountPath,
                              std::move(body),
                              ReplyConverter::object(ClientEntity::fromJson));
}

QCoro::Task<BusinessResponse<ClientEntity>> BusinessService::editQvUserInfo(RequestMap body)
{
    return call<ClientEntity>(accountPath,
                              std::move(body),
                              ReplyConverter::object(ClientEntity::fromJson));
}

QCoro::Task<BusinessResponse<SmsCodeVerifyData>> BusinessService::smsValidate(RequestMap body)
{
    // Same endpoint, but the data is read as a code check result.
    return call<SmsCodeVerifyData>(accountPath,
                                   std::move(body),
                                   ReplyConverter::object(SmsCodeVerifyData::fromJson));
}

QCoro::Task<BusinessResponse<UserInfoData>> BusinessService::getQvUserInfo(RequestMap body)
{
    // Profile reading uses `UserInfoData`, not the `ClientEntity` of the editing call.
    return call<UserInfoData>(accountPath,
                              std::move(body),
                              ReplyConverter::object(UserInfoData::fromJson));
}

QCoro::Task<BusinessResponse<QList<TradeData>>> BusinessService::getTradeList(RequestMap body)
{
    // The trades come back as an array, each element read by `TradeData::fromJson`.
    return call<QList<TradeData>>(accountPath,
                                  std::move(body),
                                  ReplyConverter::list(TradeData::fromJson));
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::editAvatar(RequestMap body)
{
    // The avatar change, the trade change and feedback keep their data untyped.
    return call<QJsonValue>(accountPath, std::move(body), ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::editTrade(RequestMap body)
{
    return call<QJsonValue>(accountPath, std::move(body), ReplyConverter::untyped);
}

QCoro::Task<BusinessResponse<QJsonValue>> BusinessService::feedback(RequestMap body)
{
    return call<QJsonValue>(accountPath, std::move(body), ReplyConverter::untyped);
}

} // namespace tessivane
