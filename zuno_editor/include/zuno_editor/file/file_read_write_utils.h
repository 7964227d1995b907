#pragma once

#include "zuno_editor/file/loaded_template.h"

#include <QString>

#include <optional>

namespace zuno::editor {

/// Saving templates and label pictures to files.
namespace FileReadWriteUtils {

/// Writes the template text of `label` at `ratio` to `path` as UTF-8, replacing a file there in
/// one step (a failed write leaves the old file whole). Returns `path`, or the empty text when
/// the write fails; the reason goes to `error` when asked.
QString saveTemplateFile(const LoadedTemplate &label,
                         double ratio,
                         const QString &path,
                         QString *error = nullptr,
                         std::optional<qint64> nowMsecs = {});

} // namespace FileReadWriteUtils
} // namespace zuno::editor
