#pragma once

#include "zuno_editor/file/loaded_template.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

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

/// Gives the picture at a canvas image address; throws on failure. Renderings are synchronous:
/// a picture from the web is fetched first (`fetchCanvasPicture`) and handed in through this.
/// Without one, only local files are read (a web address fails with a clear error).
using PictureFetcher = std::function<QImage(const QString &address)>;

/// The canvas picture a rendering of `label` draws (a null image when it draws none), fetched
/// and decoded through the shared image loader without blocking. Throws the loader's error.
QCoro::Task<QImage> fetchCanvasPicture(LoadedTemplate label);

/// A fetcher that gives `picture` for any address.
PictureFetcher fetchedPicture(QImage picture);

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

/// The thumbnail of a plain template file: read at 10 px/mm, its canvas picture fetched, and
/// rendered off screen into a PNG of label size times 10 at `imagePath`. Gives what
/// saveCanvasImage returns; a template that cannot be read, or a canvas picture that cannot be
/// had, also gives the empty text, with the reason in `error` (which must outlive the task).
QCoro::Task<QString> uploadTemplateGenerateCanvasImage(QString imagePath,
                                                       QString templatePath,
                                                       QString *error = nullptr);

/// saveTemplateFile of the controller's document at its canvas ratio.
QString saveTemplateFile(const LabelEditorConfigController &controller,
                         const QString &path,
                         QString *error = nullptr);

/// PNG of the controller's label: label size times `printPxPoint` when it renders off screen or
/// has no canvas, else the size of its canvas's label box. The document is taken as it is at
/// the call; then the canvas picture is awaited, and the PNG is rendered from what was taken,
/// so the owner may destroy the controller meanwhile. Throws as renderCanvasImage, and
/// StateError without a controller.
QCoro::Task<QByteArray> generateCanvasImage(LabelEditorConfigController *controller);

/// The picture generateCanvasImage(controller) fetches, for the controller's document as it is
/// at the call (a null image when it draws none). Throws as fetchCanvasPicture, and StateError
/// without a controller.
QCoro::Task<QImage> fetchCanvasPicture(LabelEditorConfigController *controller);

/// The controller's label as generateCanvasImage(controller) draws it, rendered at once with
/// `fetch` giving the canvas picture: nothing is awaited, so the image shows what the elements
/// show at the call, element-value links included. Throws as renderCanvasImage.
QImage renderCanvasImage(const LabelEditorConfigController &controller, const PictureFetcher &fetch);

/// The controller's label drawn for a printer at `pxPerMm` image pixels per millimetre, without
/// any resampling: an image of the label size times `pxPerMm` (each truncated), on which every
/// symbol module is a whole number of the dots of a `symbolDpi` printer (with `pxPerMm` at that
/// printer's dots, whole pixels, pure black on white). `fetch` gives the canvas picture, as for
/// renderCanvasImage; nothing is awaited. Throws as renderCanvasImage. `storage`: an image the
/// label is drawn into when it has the size and format and nothing else holds it (the label a
/// job drew before), so that the labels of a job need no new memory; any other image is left
/// alone.
QImage renderPrintImage(const LabelEditorConfigController &controller,
                        const PictureFetcher &fetch,
                        double pxPerMm,
                        double symbolDpi,
                        QImage storage = {});

/// generateCanvasImage(controller) as an image, without the PNG.
QCoro::Task<QImage> renderCanvasImage(LabelEditorConfigController *controller);

/// generateCanvasImage without selected-cell highlights, written to `path`. The document is not
/// touched. Gives `path`, or the empty text on failure (reason in `error`, which must outlive
/// the task).
QCoro::Task<QString> saveCanvasImage(LabelEditorConfigController *controller,
                                     QString path,
                                     QString *error = nullptr);

} // namespace FileReadWriteUtils
} // namespace zuno::editor
