/*
 * Reads one class of the shared template library from a reply, and gives it a one-line text form.
 */
#include "model/bean/template_class_data.h"

#include "util/json_read.h"

namespace tessivane {

TemplateClassData TemplateClassData::fromJson(const QJsonObject &json)
{
    return {JsonRead::requiredInteger(json, QStringLiteral("id")),
            JsonRead::requiredText(json, QStringLiteral("name")),
            JsonRead::requiredText(json, QStringLiteral("remark")),
            JsonRead::requiredText(json, QStringLiteral("logo"))};
}

QString TemplateClassData::toString() const
{
    // The four values fill the four markers in a single arg call, so a name holding "%2" is not
    // expanded again.
    return QStringLiteral("ShareClassData{id: %1, name: %2, remark: %3, logo: %4}")
        .arg(QString::number(id), name, remark, logo);
}

} // namespace tessivane
