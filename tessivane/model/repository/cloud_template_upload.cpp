/*
 * Three independent steps that a caller runs in order to put a design into the cloud. grantToken
 * fetches an upload token through ResourceRepository, putFile stores a local file under a key with
 * that token, and writeTemplate registers the stored keys as a cloud template. Nothing is kept
 * between the steps; the caller carries the token and the keys from one step to the next.
 */
#include "model/repository/cloud_template_upload.h"

#include "model/remote/object_storage_client.h"
#include "model/repository/resource_repository.h"

namespace tessivane::CloudTemplateUpload {

// The repository shared_ptr is taken by value, so the coroutine frame keeps it alive while the
// call is pending.
QCoro::Task<QString> grantToken(std::shared_ptr<ResourceRepository> repository)
{
    QCoro::Task<QiNiuData> granting = repository->getQiNiuToken();
    const QiNiuData grant = co_await granting;
    co_return grant.data;
}

QCoro::Task<QString> putFile(QString filePath, QString key, QString token)
{
    // A client per upload, alive until it ends, at the storage address set at that time.
    ObjectStorageClient client;
    QCoro::Task<QString> putting = client.put(filePath, key, token);
    const QString stored = co_await putting;
    co_return stored;
}

QCoro::Task<TemplateData> writeTemplate(std::shared_ptr<ResourceRepository> repository,
                                        Write write,
                                        QString userId,
                                        QString folderId,
                                        QString name,
                                        TemplateData design)
{
    // Create and Cover send identical arguments; only the member function chosen here differs. The
    // preview key goes as image and the file key as url.
    const auto call = write == Write::Create ? &ResourceRepository::addUserTemplateNwe
                                             : &ResourceRepository::coverUserTemplate;
    QCoro::Task<TemplateData> writing = ((*repository).*call)(userId,
                                                              folderId,
                                                              name,
                                                              design.getChangeUnitWidth(),
                                                              design.getChangeUnitHeight(),
                                                              design.uploadTemplateImageKey,
                                                              design.uploadTemplateKey);
    TemplateData stored = co_await writing;
    co_return stored;
}

} // namespace tessivane::CloudTemplateUpload
