/*
 * Builds the fields of each template, folder, cloud-file, shared-library, font, icon and advert
 * call, signs them with BusinessRequestMap, and sends them through a BusinessService operation.
 * The reply's data is handed out through detail::required or discarded through detail::completed.
 * Shared-library pages go through sharedPage, which also needs the reply's count. upgradeApp,
 * fileToPdf and googleAnalytics hand out raw replies, the last two over an HttpClient of their
 * own. download streams into a side file through the service's client and then moves that file
 * over the target. The only state is the shared BusinessService.
 */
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
#include <QRandomGenerator>
#include <QUrlQuery>

#include <filesystem>
#include <system_error>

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
    // The operation is called directly instead of through detail::callService, because callService
    // yields only the data, and the page total sits on the reply beside it.
    const RequestMap body = BusinessRequestMap::create(fields);
    QCoro::Task<BusinessResponse<QList<TemplateData>>> call = (service.*operation)(body);
    const BusinessResponse<QList<TemplateData>> reply = co_await call;
    // A reply without a count throws even when its data is present. The data is checked only
    // afterwards, through requireData on dispatchData.
    if (!reply.count) {
        throw MissingValueException(QStringLiteral("The shared-library reply carries no count"));
    }
    // The result pairs the total with the page's templates, for example a count of 37 with the ten
    // templates of page 1.
    co_return ShareTemplateData{*reply.count, requireData(reply.dispatchData())};
}

// Sent as the text "3" with every user-template add, cover, edit, move and copy, and with the
// shared-template copy. Deletions do not send it.
const QString platform = QStringLiteral("3");

// Template folders and cloud-file folders are kept alike, by operations of their own.
QCoro::Task<> addFolder(BusinessService &service,
                        Operation<QJsonValue> operation,
                        QString name,
                        QString userId)
{
    // Adding sends user_id and name; the operation passed in decides whether a template folder or
    // a cloud folder is made.
    return detail::completed(dispatch(service, operation, {{"user_id", userId}, {"name", name}}));
}

QCoro::Task<> renameFolder(BusinessService &service,
                           Operation<QJsonValue> operation,
                           QString folderId,
                           QString name,
                           QString userId)
{
    return detail::completed(
        dispatch(service, operation, {{"id", folderId}, {"user_id", userId}, {"name", name}}));
}

QCoro::Task<> deleteFolder(BusinessService &service,
                           Operation<QJsonValue> operation,
                           QString folderId,
                           QString userId)
{
    // Deletion sends only the folder id and the user.
    return detail::completed(dispatch(service, operation, {{"id", folderId}, {"user_id", userId}}));
}

} // namespace

ResourceRepository::ResourceRepository(std::shared_ptr<BusinessService> service)
    : m_service(std::move(service))
{}

QCoro::Task<CloudTemplateData> ResourceRepository::getUserTemplateList(QString folderId,
                                                                       QString order,
                                                                       int page,
                                                                       QString userId)
{
    // Returns a page of ten templates from one folder. page goes as a number here, while
    // getCloudList sends its page as text.
    return detail::required(dispatch(*m_service,
                                     &BusinessService::getUserTemplateList,
                                     {{"user_id", userId},
                                      {"id", folderId},
                                      {"order", order},
                                      {"page", page},
                                      {"size", 10}}));
}

QCoro::Task<QList<TemplateData>> ResourceRepository::searchPrivateList(QString keyword,
                                                                       QString userId)
{
    return detail::required(dispatch(*m_service,
                                     &BusinessService::searchPrivateList,
                                     {{"user_id", userId}, {"search", keyword}}));
}

QCoro::Task<QList<TemplateData>> ResourceRepository::getUserRecentTem(QString userId)
{
    return detail::required(
        dispatch(*m_service, &BusinessService::getUserRecentTem, {{"user_id", userId}}));
}

QCoro::Task<> ResourceRepository::deleteUserTemplate(QString templateId, QString userId)
{
    // Read through delRecentTem, with the same two fields that delUserTemplate sends through its
    // own operation.
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::delRecentTem,
                                      {{"id", templateId}, {"user_id", userId}}));
}

QCoro::Task<TemplateData> ResourceRepository::addUserTemplateNwe(QString userId,
                                                                 QString folderId,
                                                                 QString name,
                                                                 QString width,
                                                                 QString height,
                                                                 QString image,
                                                                 QString url)
{
    // coverUserTemplate sends exactly these fields through another operation. parent_id carries
    // the folder. When called from CloudTemplateUpload::writeTemplate, image carries the preview
    // key and url the file key.
    return detail::required(dispatch(*m_service,
                                     &BusinessService::addUserTemplateNwe,
                                     {{"user_id", userId},
                                      {"parent_id", folderId},
                                      {"name", name},
                                      {"width", width},
                                      {"height", height},
                                      {"image", image},
                                      {"url", url},
                                      {"platform", platform}}));
}

QCoro::Task<TemplateData> ResourceRepository::coverUserTemplate(QString userId,
                                                                QString folderId,
                                                                QString name,
                                                                QString width,
                                                                QString height,
                                                                QString image,
                                                                QString url)
{
    return detail::required(dispatch(*m_service,
                                     &BusinessService::coverUserTemplate,
                                     {{"user_id", userId},
                                      {"parent_id", folderId},
                                      {"name", name},
                                      {"width", width},
                                      {"height", height},
                                      {"image", image},
                                      {"url", url},
                                      {"platform", platform}}));
}

QCoro::Task<> ResourceRepository::editUserTemplateSave(QString userId,
                                                       QString templateId,
                                                       QString name,
                                                       QString width,
                                                       QString height,
                                                       QString image,
                                                       QString url)
{
    // Saving, renaming and moving all use editUserTemplate and differ only in their fields: a save
    // sends size, image and url, a rename only name, and a move only parent_id.
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::editUserTemplate,
                                      {{"user_id", userId},
                                       {"id", templateId},
                                       {"name", name},
                                       {"width", width},
                                       {"height", height},
                                       {"image", image},
                                       {"url", url},
                                       {"platform", platform}}));
}

QCoro::Task<> ResourceRepository::editUserTemplateName(QString templateId,
                                                       QString name,
                                                       QString userId)
{
    return detail::completed(
        dispatch(*m_service,
                 &BusinessService::editUserTemplate,
                 {{"id", templateId}, {"user_id", userId}, {"name", name}, {"platform", platform}}));
}

QCoro::Task<> ResourceRepository::moveUserTemplate(QString templateId,
                                                   QString folderId,
                                                   QString userId)
{
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::editUserTemplate,
                                      {{"id", templateId},
                                       {"parent_id", folderId},
                                       {"user_id", userId},
                                       {"platform", platform}}));
}

QCoro::Task<> ResourceRepository::copyUserTemplate(QString folderId,
                                                   QString templateId,
                                                   QString name,
                                                   QString userId)
{
    // The copy goes through saveToPrivate with the new name and target folder; none of the
    // template's content is sent.
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::saveToPrivate,
                                      {{"id", templateId},
                                       {"name", name},
                                       {"parent_id", folderId},
                                       {"platform", platform},
                                       {"user_id", userId}}));
}

QCoro::Task<> ResourceRepository::delUserTemplate(QString templateId, QString userId)
{
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::delUserTemplate,
                                      {{"id", templateId}, {"user_id", userId}}));
}

QCoro::Task<QList<FolderData>> ResourceRepository::getUserClassList(QString userId)
{
    return detail::required(
        dispatch(*m_service, &BusinessService::getUserClassList, {{"user_id", userId}}));
}

// Like getUserClassList, this returns folders from a single user_id field, but through a different
// operation.
QCoro::Task<QList<FolderData>> ResourceRepository::getUserTemList(QString userId)
{
    return detail::required(
        dispatch(*m_service, &BusinessService::getUserTemList, {{"user_id", userId}}));
}

QCoro::Task<> ResourceRepository::addUserClass(QString name, QString userId)
{
    return addFolder(*m_service, &BusinessService::addUserClass, name, userId);
}

QCoro::Task<> ResourceRepository::editUserClass(QString folderId, QString name, QString userId)
{
    return renameFolder(*m_service, &BusinessService::editUserClass, folderId, name, userId);
}

QCoro::Task<> ResourceRepository::delUserClass(QString folderId, QString userId)
{
    return deleteFolder(*m_service, &BusinessService::delUserClass, folderId, userId);
}

QCoro::Task<QList<FolderData>> ResourceRepository::getCloudClassList(QString userId)
{
    return detail::required(
        dispatch(*m_service, &BusinessService::getCloudClassList, {{"user_id", userId}}));
}

QCoro::Task<CloudData> ResourceRepository::getCloudList(QString folderId,
                                                        QString order,
                                                        QString type,
                                                        QString userId)
{
    // page "1" with size "1000", both as texts: one request for up to a thousand entries. No
    // further page is fetched.
    return detail::required(dispatch(*m_service,
                                     &BusinessService::getCloudList,
                                     {{"user_id", userId},
                                      {"id", folderId},
                                      {"page", "1"},
                                      {"size", "1000"},
                                      {"type", type},
                                      {"order", order}}));
}

QCoro::Task<QList<CloudFileData>> ResourceRepository::getCloudSearchList(QString search,
                                                                         QString userId)
{
    // type is fixed to "0" for a search, whatever type getCloudList may be given elsewhere.
    return detail::required(dispatch(*m_service,
                                     &BusinessService::getCloudSearchList,
                                     {{"user_id", userId}, {"search", search}, {"type", "0"}}));
}

QCoro::Task<> ResourceRepository::addCloudFile(QString name,
                                               QString url,
                                               QString folderId,
                                               QString userId)
{
    // Cloud files name their folder tid, not parent_id as templates do; moveCloudFile sends tid in
    // the same way.
    return detail::completed(
        dispatch(*m_service,
                 &BusinessService::addCloudFile,
                 {{"user_id", userId}, {"tid", folderId}, {"name", name}, {"url", url}}));
}

QCoro::Task<> ResourceRepository::editCloudFile(QString fileId, QString name, QString userId)
{
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::editCloudFile,
                                      {{"id", fileId}, {"user_id", userId}, {"name", name}}));
}

QCoro::Task<> ResourceRepository::moveCloudFile(QString fileId, QString folderId, QString userId)
{
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::editCloudFile,
                                      {{"id", fileId}, {"tid", folderId}, {"user_id", userId}}));
}

QCoro::Task<> ResourceRepository::delCloudFile(QString fileId, QString userId)
{
    return detail::completed(
        dispatch(*m_service, &BusinessService::delCloudFile, {{"id", fileId}, {"user_id", userId}}));
}

QCoro::Task<> ResourceRepository::addCloudClass(QString name, QString userId)
{
    // Uses the same folder helpers as the template folders, with the cloud-folder operations.
    return addFolder(*m_service, &BusinessService::addCloudClass, name, userId);
}

QCoro::Task<> ResourceRepository::editCloudClass(QString folderId, QString name, QString userId)
{
    return renameFolder(*m_service, &BusinessService::editCloudClass, folderId, name, userId);
}

QCoro::Task<> ResourceRepository::delCloudClass(QString folderId, QString userId)
{
    return deleteFolder(*m_service, &BusinessService::delCloudClass, folderId, userId);
}

QCoro::Task<QList<TemplateClassData>> ResourceRepository::getTemplateClass()
{
    // A fixed first page of up to 20 classes; no later page is requested.
    return detail::required(
        dispatch(*m_service, &BusinessService::getSharedClass, {{"page", 1}, {"count", 20}}));
}

QCoro::Task<ShareTemplateData> ResourceRepository::getTemplateList(qint64 classId,
                                                                   QString order,
                                                                   int page)
{
    // Ten templates per page of one class, returned together with the reply's count.
    return sharedPage(*m_service,
                      &BusinessService::getSharedList,
                      {{"page", page}, {"count", 10}, {"c_id", classId}, {"order", order}});
}

QCoro::Task<ShareTemplateData> ResourceRepository::getSearchList(int page, QString keyword)
{
    return sharedPage(*m_service,
                      &BusinessService::getSearchList,
                      {{"page", page}, {"count", 10}, {"search", keyword}});
}

QCoro::Task<> ResourceRepository::copyShareTemplate(
    QStringList canvasImg, QString folderId, QString templateId, QString name, QString userId)
{
    // canvas_img goes as a JSON array of the texts, so {"a","b"} is sent as ["a","b"] rather than
    // joined into one text.
    return detail::completed(dispatch(*m_service,
                                      &BusinessService::saveToLocal,
                                      {{"id", templateId},
                                       {"name", name},
                                       {"parent_id", folderId},
                                       {"platform", platform},
                                       {"user_id", userId},
                                       {"canvas_img", QJsonArray::fromStringList(canvasImg)}}));
}

QCoro::Task<QList<FontData>> ResourceRepository::getFontList()
{
    return detail::required(
        dispatch(*m_service, &BusinessService::getNewFontList, {{"language", "zh_CN"}}));
}

QCoro::Task<QList<IconClassData>> ResourceRepository::getLogClassList()
{
    // No fields of its own: the body holds only what the signing adds.
    return detail::required(dispatch(*m_service, &BusinessService::getLogClass, {}));
}

QCoro::Task<QList<IconListData>> ResourceRepository::getLogList(QString classId)
{
    return detail::required(dispatch(*m_service, &BusinessService::getLogList, {{"id", classId}}));
}

QCoro::Task<AdListData> ResourceRepository::getAdsList(QString userId, BannerLocationType location)
{
    // bannerLocation turns the location into its text; app and a_type are fixed values.
    return detail::required(dispatch(*m_service,
                                     &BusinessService::getAdsList,
                                     {{"user_id", userId},
                                      {"app", "web-zuno"},
                                      {"a_type", "1"},
                                      {"location", bannerLocation(location)}}));
}

QCoro::Task<QiNiuData> ResourceRepository::getQiNiuToken()
{
    // CloudTemplateUpload::grantToken reads the upload token from this reply's data.
    return detail::required(
        dispatch(*m_service, &BusinessService::getQiNiuToken, {{"bucket", "uf-nsbk"}}));
}

QCoro::Task<QJsonObject> ResourceRepository::upgradeApp()
{
    // Signed like the other calls, but returned straight from m_service->upgradeApp, with neither
    // detail::required nor detail::completed, so the reply object is handed out as that operation
    // yields it. version is the running application's.
    const RequestMap body = BusinessRequestMap::create(
        {{"app_type", 6},
         {"app_package_name", "tessivane_macos"},
         {"version", QCoreApplication::applicationVersion()}});
    return m_service->upgradeApp(body);
}

QCoro::Task<> ResourceRepository::download(QString address,
                                           QString targetPath,
                                           DownloadProgress progress)
{
    // The body goes to a file of its own beside the target, which takes the target's place only
    // once everything arrived with status 200: a file already there (the user's older copy, say)
    // survives every failure.
    const QString partPath = targetPath + QStringLiteral(".part-")
                             + QString::number(QRandomGenerator::global()->generate64(), 16);
    // The side file's name adds a random 64-bit number in unpadded hex; for example, 255 gives the
    // target plus ".part-ff". Concurrent downloads to one target are therefore unlikely to share a
    // side file.
    HttpResponse response;
    try {
        auto call = m_service->client().download(QUrl(address), partPath, std::move(progress));
        response = co_await call;
    } catch (...) {
        // A thrown request can leave a partial side file, which is removed before the same
        // exception is rethrown.
        QFile::remove(partPath);
        throw;
    }
    // Any status other than 200, redirects and 206 included, fails with the code in the message
    // and removes the side file.
    if (response.statusCode != 200) {
        QFile::remove(partPath);
        throw AppException(QStringLiteral("Code: %1").arg(response.statusCode));
    }
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so the side file can be removed
    // and an AppException raised. std::filesystem::rename replaces an existing non-directory
    // target. The UTF-16 form keeps non-ASCII names intact.
    std::filesystem::rename(std::filesystem::path(partPath.toStdU16String()),
                            std::filesystem::path(targetPath.toStdU16String()),
                            error);
    if (error) {
        QFile::remove(partPath);
        // The system's reason is only logged; the exception carries just the target path.
        LogUtil::d(lcApp(),
                   QStringLiteral("download -> cannot replace %1: %2")
                       .arg(targetPath, QString::fromStdString(error.message())));
        throw AppException(QStringLiteral("Cannot write %1").arg(targetPath));
    }
}

QCoro::Task<HttpResponse> ResourceRepository::fileToPdf(QString filePath, UploadProgress progress)
{
    // No caller fields: only the signing's entries travel with the file part named "file".
    const RequestMap fields = BusinessRequestMap::create({});
    // Uses a client of its own rather than the service's, held in the coroutine frame until the
    // upload ends. The address comes from m_service->urlOf, and the response is handed out with
    // whatever status it has.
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
    // One app_open event with a fixed engagement time of 1000 ms, sent to the Google Analytics
    // measurement protocol path under the settings' base URL.
    const QJsonObject event{{"name", "app_open"},
                            {"params", QJsonObject{{"engagement_time_msec", 1000}}}};
    const QJsonObject payload{{"client_id", ""}, {"user_id", userId}, {"events", QJsonArray{event}}};
    // The settings are read on each call; the measurement id and the API secret travel in the
    // query string.
    const ServiceSettings &settings = ServiceSettings::current();
    QUrl url(settings.analyticsUrl + QStringLiteral("mp/collect"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("measurement_id"), settings.analyticsMeasurementId);
    query.addQueryItem(QStringLiteral("api_secret"), settings.analyticsSecret);
    url.setQuery(query);
    HttpClient fresh;
    // The body is compact JSON, and the response is returned without any status check.
    auto call = fresh.postJson(url, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    HttpResponse response = co_await call;
    co_return response;
}

} // namespace tessivane
