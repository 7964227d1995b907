#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"
#include "util/run_folder.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tessivane {

class ProviderScope;

/// Where the editor hands a design to printing: the print preview the shell provides to the
/// editor's route (a test provides an opener of its own the same way).
namespace PrintHandOff {

/// Opens the print preview under `tag` over the window of `context` for `templateData`, whose
/// `localTemplatePath` is the file to print, with the background picture at `canvasImageIndex`.
using Opener = std::function<void(const QString &tag,
                                  const TemplateData &templateData,
                                  int canvasImageIndex,
                                  QWidget *context)>;

/// Provides `opener` to everything below `scope`.
TESSIVANE_EXPORT void provide(ProviderScope *scope, Opener opener);

/// A template file written for one preview alone (the editor's canvas as the preview is to load
/// it), named as a template file is, in a run folder of its own in the template folder
/// (`preview-<process id>-XXXXXX`): removed with its folder when its last holder lets it go,
/// when the application ends, or, when the program did not end as it should (a crash, a kill),
/// at its next start. Saved templates, files of the template folder itself, are never taken
/// for one.
class TESSIVANE_EXPORT PreviewFile final
{
public:
    /// Writes `bytes` as the file. Raises `AppException` with the reason when it cannot be
    /// written.
    explicit PreviewFile(const QByteArray &bytes);

    /// Where preview files' folders are made: the template folder (none when it cannot be had).
    static RunFolder::Place place();

    const QString &path() const { return m_path; }

private:
    RunFolder m_folder;
    QString m_path;
};

/// Opens the preview through the opener provided above `context` under a new tag; gives the
/// tag. Nothing provided above `context` is a programming error: it is reported to the error
/// hooks, nothing opens and the tag is empty. `file`, the preview's own file when it has one,
/// is held while the preview shows under the tag, so it goes when the preview closes (at once
/// when nothing shows there: the opener read it while opening, or nothing opened).
TESSIVANE_EXPORT QString open(const TemplateData &templateData,
                              int canvasImageIndex,
                              QWidget *context,
                              std::shared_ptr<const PreviewFile> file = {});

} // namespace PrintHandOff

} // namespace tessivane
