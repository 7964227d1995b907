#include "model/repository/resource_repository.h"

#include "exception/app_exception.h"
#include "model/remote/business_request_map.h"
#include "model/remote/service_settings.h"
#include "model/repository/service_call_p.h"

#include <log_util/log_util.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace tessivane {

namespace {

template<typename T>
using Operation = detail::ServiceOperation<T>;

// Signs the fields with the business scheme, sends them and hands out the data of a code-200
// reply (ApiResponseException otherwise).
template<typename T>
QCoro::Task<std::optional<T>> dispatch(BusinessService &service,
                                       Operation<T> operation,
                                       RequestMap fields)
{
    return detail::callService(service, operation, BusinessRequestMap::create(fields));
}

// A shared-library page: `count` must be there before anything else is looked at.
QCoro::Task<ShareTemplateData> sharedPage(BusinessService &service,
                                          Operation<QList<TemplateData>> operation,
                                          RequestMap fields)
{
    const RequestMap body = BusinessRequestMap::create(fields);
    QCoro::Task<BusinessResponse<QList<TemplateData>>> call = (service.*operation)(body);
    const BusinessResponse<QList<TemplateData>> reply = co_await call;
    if (!reply.count) {
        throw MissingValueException(QStringLiteral("The shared-library reply carries no count"));
    }
    co_return ShareTemplateData{*reply.count, requireData(reply.dispatchData())};
}

const QString platform = QStringLiteral("3");

} // namespace

ResourceRepository::ResourceRepository(std::shared_ptr<BusinessService> service)
    : m_service(std::move(service))
{}

QCoro::Task<CloudTemplateData> ResourceRepository::getUserTemplateList(QString folderId,
                                                                       QString order,
                                                                       int page,
                                                                       QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::getUserTemplateList,
                         {{"user_id", userId},
                          {"id", folderId},
                          {"order", order},
                          {"page", page},
                          {"size", 10}});
    std::optional<CloudTemplateData> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QList<TemplateData>> ResourceRepository::searchPrivateList(QString keyword,
                                                                       QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::searchPrivateList,
                         {{"user_id", userId}, {"search", keyword}});
    std::optional<QList<TemplateData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QList<TemplateData>> ResourceRepository::getUserRecentTem(QString userId)
{
    auto call = dispatch(*m_service, &BusinessService::getUserRecentTem, {{"user_id", userId}});
    std::optional<QList<TemplateData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<> ResourceRepository::deleteUserTemplate(QString templateId, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::delRecentTem,
                         {{"id", templateId}, {"user_id", userId}});
    co_await call;
}

QCoro::Task<TemplateData> ResourceRepository::addUserTemplateNwe(QString userId,
                                                                 QString folderId,
                                                                 QString name,
                                                                 QString width,
                                                                 QString height,
                                                                 QString image,
                                                                 QString url)
{
    auto call = dispatch(*m_service,
                         &BusinessService::addUserTemplateNwe,
                         {{"user_id", userId},
                          {"parent_id", folderId},
                          {"name", name},
                          {"width", width},
                          {"height", height},
                          {"image", image},
                          {"url", url},
                          {"platform", platform}});
    std::optional<TemplateData> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<TemplateData> ResourceRepository::coverUserTemplate(QString userId,
                                                                QString folderId,
                                                                QString name,
                                                                QString width,
                                                                QString height,
                                                                QString image,
                                                                QString url)
{
    auto call = dispatch(*m_service,
                         &BusinessService::coverUserTemplate,
                         {{"user_id", userId},
                          {"parent_id", folderId},
                          {"name", name},
                          {"width", width},
                          {"height", height},
                          {"image", image},
                          {"url", url},
                          {"platform", platform}});
    std::optional<TemplateData> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<> ResourceRepository::editUserTemplateSave(QString userId,
                                                       QString templateId,
                                                       QString name,
                                                       QString width,
                                                       QString height,
                                                       QString image,
                                                       QString url)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editUserTemplate,
                         {{"user_id", userId},
                          {"id", templateId},
                          {"name", name},
                          {"width", width},
                          {"height", height},
                          {"image", image},
                          {"url", url},
                          {"platform", platform}});
    co_await call;
}

QCoro::Task<> ResourceRepository::editUserTemplateName(QString templateId,
                                                       QString name,
                                                       QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editUserTemplate,
                         {{"id", templateId},
                          {"user_id", userId},
                          {"name", name},
                          {"platform", platform}});
    co_await call;
}

QCoro::Task<> ResourceRepository::moveUserTemplate(QString templateId,
                                                   QString folderId,
                                                   QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editUserTemplate,
                         {{"id", templateId},
                          {"parent_id", folderId},
                          {"user_id", userId},
                          {"platform", platform}});
    co_await call;
}

QCoro::Task<> ResourceRepository::copyUserTemplate(QString folderId,
                                                   QString templateId,
                                                   QString name,
                                                   QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::saveToPrivate,
                         {{"id", templateId},
                          {"name", name},
                          {"parent_id", folderId},
                          {"platform", platform},
                          {"user_id", userId}});
    co_await call;
}

QCoro::Task<> ResourceRepository::delUserTemplate(QString templateId, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::delUserTemplate,
                         {{"id", templateId}, {"user_id", userId}});
    co_await call;
}

QCoro::Task<QList<FolderData>> ResourceRepository::getUserClassList(QString userId)
{
    auto call = dispatch(*m_service, &BusinessService::getUserClassList, {{"user_id", userId}});
    std::optional<QList<FolderData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QList<FolderData>> ResourceRepository::getUserTemList(QString userId)
{
    auto call = dispatch(*m_service, &BusinessService::getUserTemList, {{"user_id", userId}});
    std::optional<QList<FolderData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<> ResourceRepository::addUserClass(QString name, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::addUserClass,
                         {{"user_id", userId}, {"name", name}});
    co_await call;
}

QCoro::Task<> ResourceRepository::editUserClass(QString folderId, QString name, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editUserClass,
                         {{"id", folderId}, {"user_id", userId}, {"name", name}});
    co_await call;
}

QCoro::Task<> ResourceRepository::delUserClass(QString folderId, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::delUserClass,
                         {{"id", folderId}, {"user_id", userId}});
    co_await call;
}

QCoro::Task<QList<FolderData>> ResourceRepository::getCloudClassList(QString userId)
{
    auto call = dispatch(*m_service, &BusinessService::getCloudClassList, {{"user_id", userId}});
    std::optional<QList<FolderData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<CloudData> ResourceRepository::getCloudList(QString folderId,
                                                        QString order,
                                                        QString type,
                                                        QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::getCloudList,
                         {{"user_id", userId},
                          {"id", folderId},
                          {"page", "1"},
                          {"size", "1000"},
                          {"type", type},
                          {"order", order}});
    std::optional<CloudData> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QList<CloudFileData>> ResourceRepository::getCloudSearchList(QString search,
                                                                         QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::getCloudSearchList,
                         {{"user_id", userId}, {"search", search}, {"type", "0"}});
    std::optional<QList<CloudFileData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<> ResourceRepository::addCloudFile(QString name,
                                               QString url,
                                               QString folderId,
                                               QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::addCloudFile,
                         {{"user_id", userId}, {"tid", folderId}, {"name", name}, {"url", url}});
    co_await call;
}

QCoro::Task<> ResourceRepository::editCloudFile(QString fileId, QString name, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editCloudFile,
                         {{"id", fileId}, {"user_id", userId}, {"name", name}});
    co_await call;
}

QCoro::Task<> ResourceRepository::moveCloudFile(QString fileId, QString folderId, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editCloudFile,
                         {{"id", fileId}, {"tid", folderId}, {"user_id", userId}});
    co_await call;
}

QCoro::Task<> ResourceRepository::delCloudFile(QString fileId, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::delCloudFile,
                         {{"id", fileId}, {"user_id", userId}});
    co_await call;
}

QCoro::Task<> ResourceRepository::addCloudClass(QString name, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::addCloudClass,
                         {{"user_id", userId}, {"name", name}});
    co_await call;
}

QCoro::Task<> ResourceRepository::editCloudClass(QString folderId, QString name, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::editCloudClass,
                         {{"id", folderId}, {"user_id", userId}, {"name", name}});
    co_await call;
}

QCoro::Task<> ResourceRepository::delCloudClass(QString folderId, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::delCloudClass,
                         {{"id", folderId}, {"user_id", userId}});
    co_await call;
}

QCoro::Task<QList<TemplateClassData>> ResourceRepository::getTemplateClass()
{
    auto call = dispatch(*m_service, &BusinessService::getSharedClass, {{"page", 1}, {"count", 20}});
    std::optional<QList<TemplateClassData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<ShareTemplateData> ResourceRepository::getTemplateList(qint64 classId,
                                                                   QString order,
                                                                   int page)
{
    auto call = sharedPage(*m_service,
                           &BusinessService::getSharedList,
                           {{"page", page}, {"count", 10}, {"c_id", classId}, {"order", order}});
    ShareTemplateData data = co_await call;
    co_return data;
}

QCoro::Task<ShareTemplateData> ResourceRepository::getSearchList(int page, QString keyword)
{
    auto call = sharedPage(*m_service,
                           &BusinessService::getSearchList,
                           {{"page", page}, {"count", 10}, {"search", keyword}});
    ShareTemplateData data = co_await call;
    co_return data;
}

QCoro::Task<> ResourceRepository::copyShareTemplate(
    QStringList canvasImg, QString folderId, QString templateId, QString name, QString userId)
{
    auto call = dispatch(*m_service,
                         &BusinessService::saveToLocal,
                         {{"id", templateId},
                          {"name", name},
                          {"parent_id", folderId},
                          {"platform", platform},
                          {"user_id", userId},
                          {"canvas_img", QJsonArray::fromStringList(canvasImg)}});
    co_await call;
}

QCoro::Task<QList<FontData>> ResourceRepository::getFontList()
{
    auto call = dispatch(*m_service, &BusinessService::getNewFontList, {{"language", "zh_CN"}});
    std::optional<QList<FontData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QList<IconClassData>> ResourceRepository::getLogClassList()
{
    auto call = dispatch(*m_service, &BusinessService::getLogClass, {});
    std::optional<QList<IconClassData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QList<IconListData>> ResourceRepository::getLogList(QString classId)
{
    auto call = dispatch(*m_service, &BusinessService::getLogList, {{"id", classId}});
    std::optional<QList<IconListData>> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<AdListData> ResourceRepository::getAdsList(QString userId, BannerLocationType location)
{
    auto call = dispatch(*m_service,
                         &BusinessService::getAdsList,
                         {{"user_id", userId},
                          {"app", "web-zuno"},
                          {"a_type", "1"},
                          {"location", bannerLocation(location)}});
    std::optional<AdListData> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QiNiuData> ResourceRepository::getQiNiuToken()
{
    auto call = dispatch(*m_service, &BusinessService::getQiNiuToken, {{"bucket", "uf-nsbk"}});
    std::optional<QiNiuData> data = co_await call;
    co_return requireData(std::move(data));
}

QCoro::Task<QJsonObject> ResourceRepository::upgradeApp()
{
    const RequestMap body = BusinessRequestMap::create(
        {{"app_type", 6},
         {"app_package_name", "tessivane_macos"},
         {"version", QCoreApplication::applicationVersion()}});
    auto call = m_service->upgradeApp(body);
    QJsonObject reply = co_await call;
    co_return reply;
}

QCoro::Task<> ResourceRepository::download(QString address,
                                           QString targetPath,
                                           DownloadProgress progress)
{
    QFile old(targetPath);
    if (old.exists() && !old.remove()) {
        LogUtil::d(lcApp(),
                   QStringLiteral("download -> cannot delete %1: %2")
                       .arg(targetPath, old.errorString()));
    }
    auto call = m_service->client().download(QUrl(address), targetPath, std::move(progress));
    const HttpResponse response = co_await call;
    if (response.statusCode != 200) {
        // Only a whole download of the file is kept.
        QFile::remove(targetPath);
        throw AppException(QStringLiteral("Code: %1").arg(response.statusCode));
    }
}

QCoro::Task<HttpResponse> ResourceRepository::fileToPdf(QString filePath, UploadProgress progress)
{
    const RequestMap fields = BusinessRequestMap::create({});
    HttpClient fresh;
    auto call = fresh.postMultipart(m_service->urlOf(
                                        QStringLiteral("api/tem.app_public/fileToPdf")),
                                    fields,
                                    QStringLiteral("file"),
                                    filePath,
                                    std::move(progress));
    HttpResponse response = co_await call;
    co_return response;
}

QCoro::Task<HttpResponse> ResourceRepository::googleAnalytics(QString userId)
{
    const QJsonObject event{{"name", "app_open"},
                            {"params", QJsonObject{{"engagement_time_msec", 1000}}}};
    const QJsonObject payload{{"client_id", ""}, {"user_id", userId}, {"events", QJsonArray{event}}};
    const ServiceSettings &settings = ServiceSettings::current();
    QUrl url(settings.analyticsUrl + QStringLiteral("mp/collect"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("measurement_id"), settings.analyticsMeasurementId);
    query.addQueryItem(QStringLiteral("api_secret"), settings.analyticsSecret);
    url.setQuery(query);
    HttpClient fresh;
    auto call = fresh.postJson(url, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    HttpResponse response = co_await call;
    co_return response;
}

} // namespace tessivane
