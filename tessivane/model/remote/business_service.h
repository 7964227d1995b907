#pragma once

#include "model/bean/ad_list_data.h"
#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/bean/font_data.h"
#include "model/bean/icon_class_data.h"
#include "model/bean/qi_niu_data.h"
#include "model/bean/sms_code_verify_data.h"
#include "model/bean/template_class_data.h"
#include "model/bean/user_info_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"
#include "model/remote/business_response.h"
#include "model/remote/http_client.h"
#include "model/remote/request_map.h"
#include "tessivane_export.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace tessivane {

/// The client of the maker's web service: one operation per call, each POSTing an already signed
/// map as JSON to the base address followed by the call's path, through the shared HTTP client,
/// and reading the reply envelope with the call's converter. It builds no fields and checks no
/// reply codes (the repositories do); the HTTP client's errors, `ParseException` for a reply of
/// the wrong shape, `MissingValueException` for an empty reply body and `NoServiceException`
/// when the run has no service reach the caller.
class TESSIVANE_EXPORT BusinessService
{
public:
    /// The account calls' endpoint, relative to the base address.
    static const QString accountPath;

    /// `serviceUrl`: the base address (the run's setting when empty); `client`: the shared HTTP
    /// client when none is given.
    explicit BusinessService(QUrl serviceUrl = QUrl(), HttpClient *client = nullptr);

    const QUrl &serviceUrl() const { return m_serviceUrl; }
    HttpClient &client() const { return *m_client; }
    /// Whether a base address is set: the run's settings may name no service at all.
    bool isConfigured() const;
    /// The base address followed by `path`, which may start with "/": the two join into one.
    /// Throws `NoServiceException` when no service is configured, so that no call is made.
    QUrl urlOf(const QString &path) const;

    /// Sends `body` to `path` and returns the decoded reply body.
    QCoro::Task<QJsonValue> post(QString path, RequestMap body);

    /// The printer model catalogue; `Model::fromJson` reads each entry.
    template<typename Model>
    QCoro::Task<BusinessResponse<QList<Model>>> getPrinterModels(RequestMap body)
    {
        return call<QList<Model>>(QStringLiteral("api/tem.app_models/getNweModel"),
                                  std::move(body),
                                  ReplyConverter::list(Model::fromJson));
    }

    // Business calls.
    QCoro::Task<BusinessResponse<CloudTemplateData>> getUserTemplateList(RequestMap body);
    QCoro::Task<BusinessResponse<QList<TemplateData>>> searchPrivateList(RequestMap body);
    QCoro::Task<BusinessResponse<QList<TemplateData>>> getUserRecentTem(RequestMap body);
    QCoro::Task<BusinessResponse<QString>> delRecentTem(RequestMap body);
    QCoro::Task<BusinessResponse<TemplateData>> addUserTemplateNwe(RequestMap body);
    QCoro::Task<BusinessResponse<TemplateData>> coverUserTemplate(RequestMap body);
    QCoro::Task<BusinessResponse<TemplateData>> editUserTemplate(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> delUserTemplate(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> saveToPrivate(RequestMap body);
    QCoro::Task<BusinessResponse<QList<FolderData>>> getUserClassList(RequestMap body);
    QCoro::Task<BusinessResponse<QList<FolderData>>> getUserTemList(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> addUserClass(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> editUserClass(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> delUserClass(RequestMap body);
    QCoro::Task<BusinessResponse<QList<FolderData>>> getCloudClassList(RequestMap body);
    QCoro::Task<BusinessResponse<CloudData>> getCloudList(RequestMap body);
    QCoro::Task<BusinessResponse<QList<CloudFileData>>> getCloudSearchList(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> addCloudFile(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> editCloudFile(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> delCloudFile(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> addCloudClass(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> editCloudClass(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> delCloudClass(RequestMap body);
    QCoro::Task<BusinessResponse<QList<TemplateClassData>>> getSharedClass(RequestMap body);
    QCoro::Task<BusinessResponse<QList<TemplateData>>> getSharedList(RequestMap body);
    QCoro::Task<BusinessResponse<QList<TemplateData>>> getSearchList(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> saveToLocal(RequestMap body);
    QCoro::Task<BusinessResponse<QiNiuData>> getQiNiuToken(RequestMap body);
    QCoro::Task<BusinessResponse<QList<FontData>>> getNewFontList(RequestMap body);
    QCoro::Task<BusinessResponse<QList<IconClassData>>> getLogClass(RequestMap body);
    QCoro::Task<BusinessResponse<QList<IconListData>>> getLogList(RequestMap body);
    QCoro::Task<BusinessResponse<AdListData>> getAdsList(RequestMap body);
    /// The update check has no envelope: the decoded reply body, which must be an object.
    QCoro::Task<QJsonObject> upgradeApp(RequestMap body);

    // Account calls, all to the dispatch endpoint.
    QCoro::Task<BusinessResponse<ClientEntity>> login(RequestMap body);
    QCoro::Task<BusinessResponse<ClientEntity>> registerAccount(RequestMap body);
    QCoro::Task<BusinessResponse<ClientEntity>> sendPhoneCode(RequestMap body);
    QCoro::Task<BusinessResponse<ClientEntity>> forgetPassword(RequestMap body);
    QCoro::Task<BusinessResponse<ClientEntity>> editQvUserInfo(RequestMap body);
    QCoro::Task<BusinessResponse<SmsCodeVerifyData>> smsValidate(RequestMap body);
    QCoro::Task<BusinessResponse<UserInfoData>> getQvUserInfo(RequestMap body);
    QCoro::Task<BusinessResponse<QList<TradeData>>> getTradeList(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> editAvatar(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> editTrade(RequestMap body);
    QCoro::Task<BusinessResponse<QJsonValue>> feedback(RequestMap body);

private:
    template<typename T>
    QCoro::Task<BusinessResponse<T>> call(QString path,
                                          RequestMap body,
                                          typename BusinessResponse<T>::Converter convert)
    {
        const QJsonValue reply = co_await post(std::move(path), std::move(body));
        co_return BusinessResponse<T>::fromJson(reply, convert);
    }

    QUrl m_serviceUrl;
    HttpClient *m_client;
};

} // namespace tessivane
