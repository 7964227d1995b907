#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QString>

namespace tessivane {

/// A class of the shared template library.
struct TESSIVANE_EXPORT TemplateClassData
{
    /// Sent as `c_id` to list the class's templates.
    qint64 id = 0;
    QString name;
    QString remark;
    /// The class picture.
    QString logo;

    /// `id` a whole number; `name`, `remark` and `logo` texts; all required.
    static TemplateClassData fromJson(const QJsonObject &json);
    /// "ShareClassData{id: ..., name: ..., remark: ..., logo: ...}".
    QString toString() const;

    friend bool operator==(const TemplateClassData &, const TemplateClassData &) = default;
};

} // namespace tessivane
