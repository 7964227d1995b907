#pragma once

#include "exception/app_exception.h"
#include "tessivane_export.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tessivane {

/// An upload to the object storage failed: the file could not be read, the storage could not be
/// reached, or it refused a step (a bad token, a part it did not take). `what()` says which,
/// never with the token.
class TESSIVANE_EXPORT ObjectStorageException : public AppException
{
public:
    using AppException::AppException;
};

/// Puts files into the object storage under keys the caller chooses, with an upload token the
/// business service grants (`ResourceRepository::getQiNiuToken`); the stored object is then
/// public at the grant's address followed by the key. Used for template files and previews,
/// spreadsheets, pictures and avatars.
///
/// The storage speaks JSON over HTTP at its base address (setting TESSIVANE_STORAGE_URL), every
/// request carrying "Authorization: UpToken <token>":
///   - a file of at most one part: `POST upload?key=K` with the bytes, answered {"key"};
///   - a larger file: `POST multipart/init?key=K`, answered {"uploadId"}; then each part
///     `PUT multipart/part?uploadId=U&partNumber=N` (numbered from 1, every part but the last
///     exactly `partSize` bytes), answered {"etag"}; then
///     `POST multipart/complete?uploadId=U` with {"parts": [{"partNumber", "etag"}, ...]},
///     answered {"key"}.
/// Plain http is refused except to this computer. A client works on the user-interface thread
/// and must outlive the uploads it runs.
class TESSIVANE_EXPORT ObjectStorageClient
{
public:
    /// (bytes stored so far, file size)
    using Progress = std::function<void(qint64, qint64)>;

    struct Options
    {
        /// The storage's base address; the run's TESSIVANE_STORAGE_URL when empty.
        QUrl baseUrl;
        /// Bytes per part of a multipart upload; a file no larger goes in one request.
        qint64 partSize = 4 * 1024 * 1024;
        /// Parts on their way at once.
        int maxParallelParts = 5;
        /// A request fails when no byte moves for this long.
        std::chrono::milliseconds idleTimeout{60'000};
    };

    ObjectStorageClient();
    explicit ObjectStorageClient(Options options);
    ~ObjectStorageClient();
    ObjectStorageClient(const ObjectStorageClient &) = delete;
    ObjectStorageClient &operator=(const ObjectStorageClient &) = delete;

    const Options &options() const { return m_options; }

    /// Stores the file at `filePath` under `key` with the upload `token` and gives the key the
    /// storage reports. Throws ObjectStorageException; parts already stored by a failed upload
    /// are left to the storage, which drops uploads that are never completed.
    QCoro::Task<QString> put(QString filePath, QString key, QString token, Progress progress = {});

private:
    struct Upload;
    QCoro::Task<QString> putWhole(std::shared_ptr<Upload> upload);
    QCoro::Task<QString> putInParts(std::shared_ptr<Upload> upload);
    QCoro::Task<> partWorker(std::shared_ptr<Upload> upload);

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace tessivane
