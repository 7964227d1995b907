#pragma once

#include "zuno_editor/public/decoded_picture_cache.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace zuno::editor::detail {

/// Decodes a base64 picture of a template (image element or background) and scales it to
/// `size` when that is a valid size, within the reader's limits. Throws TemplateReadError.
QImage decodeTemplatePicture(const QString &base64, QSize size);

/// The picture of an image element for a box whose own size is `size`, decoded into the shared
/// decoded-picture cache within the reader's limits (an empty box decodes nothing). Throws
/// TemplateReadError.
DecodedPicture decodeElementPicture(const QString &base64, QSize size);

} // namespace zuno::editor::detail
