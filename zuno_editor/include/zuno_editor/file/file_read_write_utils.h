#pragma once

#include "zuno_editor/file/loaded_template.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace zuno::editor {

class LabelEditorConfigController;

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

/// Fetches the picture at a canvas image address; throws on failure.
using PictureFetcher = std::function<QImage(const QString &address)>;

/// Pixels per millimetre of an off-screen rendering (thumbnails, templates opened without a
/// canvas).
inline constexpr double printPxPoint = 10;

/// Image size of a rendering without a shown canvas: label size times `pxPerMm`, truncated.
QSize offscreenImageSize(const LoadedTemplate &label, double pxPerMm = printPxPoint);

/// Renders the label into an image of `imageSize` (truncated to whole pixels): opaque white, or
/// transparent under a background picture or canvas image, then the background, then every
/// element's content in drawing order. Element geometry must be in pixels of this image. A
/// canvas image index outside its list draws no picture. `fetch` gets canvas pictures (by
/// default through the shared image loader). Throws TemplateReadError for an undecodable
/// background or an image past the pixel limit, and whatever `fetch` throws.
QImage renderCanvasImage(const LoadedTemplate &label, QSizeF imageSize, const PictureFetcher &fetch = {});

/// PNG bytes of renderCanvasImage. Throws as it does.
QByteArray generateCanvasImage(const LoadedTemplate &label, QSizeF imageSize, const PictureFetcher &fetch = {});

/// Renders without table cell highlights and writes the PNG to `path`, replacing a file there.
/// Returns `path`, or the empty text when rendering or writing fails (reason in `error`).
QString saveCanvasImage(const LoadedTemplate &label,
                        QSizeF imageSize,
                        const QString &path,
                        QString *error = nullptr,
                        const PictureFetcher &fetch = {});

/// The thumbnail of a plain template file: read at 10 px/mm and rendered off screen into a PNG
/// of label size times 10 at `imagePath`. Returns what saveCanvasImage returns; a template that
/// cannot be read also gives the empty text, with the reader's error.
QString uploadTemplateGenerateCanvasImage(const QString &imagePath,
                                          const QString &templatePath,
                                          QString *error = nullptr);

/// saveTemplateFile of the controller's document at its canvas ratio.
QString saveTemplateFile(const LabelEditorConfigController &controller,
                         const QString &path,
                         QString *error = nullptr);

/// PNG of the controller's label through its own views: label size times `printPxPoint` when it
/// renders off screen or shows no canvas, else the size of its shown label box. Throws as
/// renderCanvasImage.
QByteArray generateCanvasImage(const LabelEditorConfigController &controller);

/// generateCanvasImage without selected-cell highlights, written to `path`. The document is not
/// touched. Returns `path`, or the empty text on failure.
QString saveCanvasImage(const LabelEditorConfigController &controller,
                        const QString &path,
                        QString *error = nullptr);

} // namespace FileReadWriteUtils
} // namespace zuno::editor
