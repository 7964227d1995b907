#pragma once

#include "model/bean/ad_list_data.h"
#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/bean/font_data.h"
#include "model/bean/icon_class_data.h"
#include "model/bean/qi_niu_data.h"
#include "model/bean/template_class_data.h"
#include "model/entity/template_data.h"
#include "model/remote/business_service.h"
#include "tessivane_export.h"

#include <QJsonObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tessivane {

/// The features' one door to the business half of the web service and to the file transfers.
/// Each business operation signs its fixed fields with the business scheme, sends them through
/// the web-service client and hands out the reply's data for code 200. Failures reach the
/// caller: `ApiResponseException` for another code (405 from addUserTemplateNwe: the folder holds
/// a template of that name), `MissingValueException` when a result is required and the reply
/// carries none, `ParseException` for a reply of the wrong shape, and the HTTP client's errors.
/// Ids are texts, as the callers hold them; no state, no cache, no retry.
class TESSIVANE_EXPORT ResourceRepository
{
public:
    using DownloadProgress = std::function<void(double)>;
    /// (bytes sent, total bytes)
    using UploadProgress = std::function<void(qint64, qint64)>;

    explicit ResourceRepository(std::shared_ptr<BusinessService> service);

    BusinessService &service() const { return *m_service; }

    // Cloud templates and their folders.
    QCoro::Task<CloudTemplateData> getUserTemplateList(QString folderId,
                                                       QString order,
                                                       int page,
                                                       QString userId);
    QCoro::Task<QList<TemplateData>> searchPrivateList(QString keyword, QString userId);
    QCoro::Task<QList<TemplateData>> getUserRecentTem(QString userId);
    /// Takes the template off the recent list.
    QCoro::Task<> deleteUserTemplate(QString templateId, QString userId);
    QCoro::Task<TemplateData> addUserTemplateNwe(QString userId,
                                                 QString folderId,
                                                 QString name,
                                                 QString width,
                                                 QString height,
                                                 QString image,
                                                 QString url);
    /// Replaces the folder's template of that name.
    QCoro::Task<TemplateData> coverUserTemplate(QString userId,
                                                QString folderId,
                                                QString name,
                                                QString width,
                                                QString height,
                                                QString image,
                                                QString url);
    QCoro::Task<> editUserTemplateSave(QString userId,
                                       QString templateId,
                                       QString name,
                                       QString width,
                                       QString height,
                                       QString image,
                                       QString url);
    QCoro::Task<> editUserTemplateName(QString templateId, QString name, QString userId);
    QCoro::Task<> moveUserTemplate(QString templateId, QString folderId, QString userId);
    QCoro::Task<> copyUserTemplate(QString folderId,
                                   QString templateId,
                                   QString name,
                                   QString userId);
    QCoro::Task<> delUserTemplate(QString templateId, QString userId);
    QCoro::Task<QList<FolderData>> getUserClassList(QString userId);
    QCoro::Task<QList<FolderData>> getUserTemList(QString userId);
    QCoro::Task<> addUserClass(QString name, QString userId);
    QCoro::Task<> editUserClass(QString folderId, QString name, QString userId);
    QCoro::Task<> delUserClass(QString folderId, QString userId);

    // Cloud files and their folders. `type`: "0" all kinds, "1" pictures, "2" Excel tables.
    QCoro::Task<QList<FolderData>> getCloudClassList(QString userId);
    /// The first 1000 files of the folder.
    QCoro::Task<CloudData> getCloudList(QString folderId,
                                        QString order,
                                        QString type,
                                        QString userId);
    QCoro::Task<QList<CloudFileData>> getCloudSearchList(QString search, QString userId);
    QCoro::Task<> addCloudFile(QString name, QString url, QString folderId, QString userId);
    /// Renames a cloud file.
    QCoro::Task<> editCloudFile(QString fileId, QString name, QString userId);
    QCoro::Task<> moveCloudFile(QString fileId, QString folderId, QString userId);
    QCoro::Task<> delCloudFile(QString fileId, QString userId);
    QCoro::Task<> addCloudClass(QString name, QString userId);
    QCoro::Task<> editCloudClass(QString folderId, QString name, QString userId);
    QCoro::Task<> delCloudClass(QString folderId, QString userId);

    // The shared template library.
    /// At most 20 classes.
    QCoro::Task<QList<TemplateClassData>> getTemplateClass();
    /// A page of 10 of a class; the count is the number of all matching templates.
    QCoro::Task<ShareTemplateData> getTemplateList(qint64 classId, QString order, int page);
    QCoro::Task<ShareTemplateData> getSearchList(int page, QString keyword);
    /// Copies a library template into the user's cloud folder.
    QCoro::Task<> copyShareTemplate(
        QStringList canvasImg, QString folderId, QString templateId, QString name, QString userId);

    // Fonts, icons, banners, upload grant, update check.
    QCoro::Task<QList<FontData>> getFontList();
    QCoro::Task<QList<IconClassData>> getLogClassList();
    QCoro::Task<QList<IconListData>> getLogList(QString classId);
    QCoro::Task<AdListData> getAdsList(QString userId, BannerLocationType location);
    QCoro::Task<QiNiuData> getQiNiuToken();
    /// The reply as it is: `code` 200 with `data` (`UpgradeAppData`) for a newer version, 500
    /// when there is none, anything else with `msg`.
    QCoro::Task<QJsonObject> upgradeApp();

    // Transfers.
    /// Stores the file at `address` under `targetPath`: the body goes to a file beside it that
    /// replaces an older file there only when everything arrived with status 200, so a failure
    /// leaves the target as it was. `progress` gets received / total, only when the server gave
    /// the length. A status other than 200 fails with "Code: " and the status.
    QCoro::Task<> download(QString address, QString targetPath, DownloadProgress progress);
    /// Uploads an office document for conversion to PDF on a client of its own (no shared
    /// headers, no time limits); the reply as it is: `code` 200 and `data.url` on success,
    /// otherwise `message`.
    QCoro::Task<HttpResponse> fileToPdf(QString filePath, UploadProgress progress);
    /// The start-up "app_open" analytics event, on a client of its own; the reply as it is.
    QCoro::Task<HttpResponse> googleAnalytics(QString userId);

private:
    std::shared_ptr<BusinessService> m_service;
};

} // namespace tessivane
