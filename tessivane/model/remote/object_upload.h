#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tessivane {

/// Puts the file at `filePath` into the object storage under `key` with an upload token and
/// gives the key the storage reports; throws when the upload fails.
using PutObject = std::function<QCoro::Task<QString>(QString filePath, QString key, QString token)>;

/// The application's way into the object storage for the screens (avatars, feedback
/// screenshots, spreadsheets, data files): whole or in parts of 4 MB, at most 5 parts at once.
PutObject applicationPutObject();

} // namespace tessivane
