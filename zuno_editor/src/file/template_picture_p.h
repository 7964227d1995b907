#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace zuno::editor::detail {

/// Decodes a base64 picture of a template (image element or background) and scales it to
/// `size` when that is a valid size, within the reader's limits. Throws TemplateReadError.
QImage decodeTemplatePicture(const QString &base64, QSize size);

} // namespace zuno::editor::detail
