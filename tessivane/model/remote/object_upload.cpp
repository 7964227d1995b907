#include "model/remote/object_upload.h"

#include "model/remote/object_storage_client.h"

namespace tessivane {

PutObject applicationPutObject()
{
    return [](QString filePath, QString key, QString token) -> QCoro::Task<QString> {
        // A client per upload, alive until it ends, at the storage address set at that time.
        ObjectStorageClient client;
        auto putting = client.put(std::move(filePath), std::move(key), std::move(token));
        QString stored = co_await putting;
        co_return stored;
    };
}

} // namespace tessivane
