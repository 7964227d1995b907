/*
 * Reads template items from a web-service reply, derives patched copies and formats sizes for
 * display. fromJson fills only the members the service sends and marks the result as having no
 * stated unit. copyWith applies a TemplateDataPatch field by field through take, which overwrites
 * only the fields the patch sets. The size getters convert the millimetre text to inches only when
 * templateUnit is Inch.
 */
#include "model/entity/template_data.h"

#include "util/json_read.h"
#include "util/string_util.h"

namespace tessivane {

namespace {

// An engaged optional overwrites even with an empty or zero value: a patch name of "" clears the
// name, while a disengaged one leaves the field as it was.
template<typename T>
void take(T &field, const std::optional<T> &value)
{
    if (value) {
        field = *value;
    }
}

} // namespace

TemplateData TemplateData::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    TemplateData data;
    data.templateId = integerOrText(json, QStringLiteral("id"));
    data.name = text(json, QStringLiteral("name"));
    data.parentId = integerOrText(json, QStringLiteral("parent_id"));
    data.width = anyText(json, QStringLiteral("width"));
    data.height = anyText(json, QStringLiteral("height"));
    data.imageAddress = text(json, QStringLiteral("image_address"));
    data.filePc = text(json, QStringLiteral("file_pc"));
    data.fileWeb = text(json, QStringLiteral("file_web"));
    data.addTime = text(json, QStringLiteral("add_time"));
    data.remark = anyText(json, QStringLiteral("remark"));
    data.size = anyText(json, QStringLiteral("size"));
    data.updateTime = text(json, QStringLiteral("update_time"));
    data.unitSize = text(json, QStringLiteral("unit_size"));
    data.shopUrl = text(json, QStringLiteral("shop_url"));
    data.canvasImg = textList(json, QStringLiteral("canvas_img"));
    data.appSort = integer(json, QStringLiteral("app_sort"));
    // Overrides the default true and leaves templateUnit at Mm. A later copyWith that sets
    // templateUnit turns the flag back on.
    data.hasUnit = false;
    return data;
}

TemplateData TemplateData::copyWith(const TemplateDataPatch &patch) const
{
    TemplateData copy = *this;
    copy.id = autoIncrement;
    take(copy.templateId, patch.templateId);
    take(copy.name, patch.name);
    take(copy.parentId, patch.parentId);
    take(copy.width, patch.width);
    take(copy.height, patch.height);
    take(copy.row, patch.row);
    take(copy.rowSpace, patch.rowSpace);
    take(copy.column, patch.column);
    take(copy.columnSpace, patch.columnSpace);
    take(copy.imageAddress, patch.imageAddress);
    take(copy.filePc, patch.filePc);
    take(copy.fileWeb, patch.fileWeb);
    take(copy.addTime, patch.addTime);
    take(copy.remark, patch.remark);
    take(copy.size, patch.size);
    take(copy.updateTime, patch.updateTime);
    take(copy.unitSize, patch.unitSize);
    take(copy.shopUrl, patch.shopUrl);
    take(copy.canvasImg, patch.canvasImg);
    take(copy.appSort, patch.appSort);
    take(copy.templateUnit, patch.templateUnit);
    // The patch can only raise the flag: a copy without a unit in the patch keeps the source's
    // hasUnit, whether true or false.
    if (patch.templateUnit) {
        copy.hasUnit = true;
    }
    take(copy.uploadTemplateKey, patch.uploadTemplateKey);
    take(copy.uploadTemplateImageKey, patch.uploadTemplateImageKey);
    take(copy.localTemplateId, patch.localTemplateId);
    take(copy.isShareTemplate, patch.isShareTemplate);
    take(copy.localTemplatePath, patch.localTemplatePath);
    take(copy.localImagePath, patch.localImagePath);
    return copy;
}

QString TemplateData::getTemplateSize() const
{
    // Any unit other than Inch takes the millimetre branch and uses the stored text unchanged.
    if (templateUnit == TemplateUnit::Inch) {
        return StringUtil::mmToInch(width) + QStringLiteral("' \u00D7 ")
               + StringUtil::mmToInch(height) + QStringLiteral("'");
    }
    return width + QStringLiteral("mm \u00D7 ") + height + QStringLiteral("mm");
}

QString TemplateData::getChangeUnitWidth() const
{
    // Converts only for Inch; for Mm the stored text is returned as it is, with no number check,
    // so it cannot throw.
    return templateUnit == TemplateUnit::Inch ? StringUtil::mmToInch(width) : width;
}

QString TemplateData::getChangeUnitHeight() const
{
    return templateUnit == TemplateUnit::Inch ? StringUtil::mmToInch(height) : height;
}

QString TemplateData::toString() const
{
    // Covers the identity, size, file and time fields only; the row and column layout, unit,
    // upload keys and local paths are left out.
    return QStringLiteral("TemplateData{templateId: %1, name: %2, parentId: %3, width: %4, "
                          "height: %5, imageAddress: %6, filePc: %7, fileWeb: %8, addTime: %9, ")
               .arg(QString::number(templateId),
                    name,
                    QString::number(parentId),
                    width,
                    height,
                    imageAddress,
                    filePc,
                    fileWeb,
                    addTime)
           + QStringLiteral("remark: %1, size: %2, updateTime: %3}").arg(remark, size, updateTime);
}

} // namespace tessivane
