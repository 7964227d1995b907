#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <memory>

namespace tessivane {

class ResourceRepository;

/// The steps a design's trip into the cloud shares wherever it starts (the label editor, the
/// local templates page): the preview picture and the template file go into object storage under
/// a granted token, then the web service makes a cloud template of the stored objects.
namespace CloudTemplateUpload {

/// Whether the web service adds a new template (refused with 405 when the folder holds one of
/// that name) or replaces the folder's template of that name.
enum class Write { Create, Cover };

/// The token the business service grants for object storage uploads.
TESSIVANE_EXPORT QCoro::Task<QString> grantToken(std::shared_ptr<ResourceRepository> repository);

/// Puts a file into the object storage under `key`; the key it is stored under.
TESSIVANE_EXPORT QCoro::Task<QString> putFile(QString filePath, QString key, QString token);

/// Makes the cloud template `name` in the user's folder from the size of `design` (in its unit)
/// and the keys of its uploaded picture and file.
TESSIVANE_EXPORT QCoro::Task<TemplateData> writeTemplate(
    std::shared_ptr<ResourceRepository> repository,
    Write write,
    QString userId,
    QString folderId,
    QString name,
    TemplateData design);

} // namespace CloudTemplateUpload

} // namespace tessivane
