/*
 * Writes a template's XML, built from the label at the given ratio, to path as UTF-8 in one atomic
 * step. Returns the path, or an empty string with the reason logged and stored in error.
 */
#include "zuno_editor/file/file_read_write_utils.h"

#include "zuno_editor/file/data_model_app_utils.h"

#include <log_util/log_util.h>

#include <QSaveFile>

namespace zuno::editor::FileReadWriteUtils {

QString saveTemplateFile(const LoadedTemplate &label,
                         double ratio,
                         const QString &path,
                         QString *error,
                         std::optional<qint64> nowMsecs)
{
    const QByteArray bytes = DataModelAppUtils::builderXml(label, ratio, nowMsecs).toUtf8();
    QSaveFile file(path);
    // A short write fails the save, and QSaveFile then discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        LogUtil::d(lcEditor(), QStringLiteral("---->保存模板失败：") + reason);
        if (error) {
            *error = reason;
        }
        return {};
    }
    LogUtil::d(lcEditor(), QStringLiteral("---->保存模板成功：") + path);
    return path;
}

} // namespace zuno::editor::FileReadWriteUtils
