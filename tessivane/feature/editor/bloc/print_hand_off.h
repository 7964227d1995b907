#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QString>

#include <functional>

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

/// Opens the preview through the opener provided above `context` under a new tag; gives the
/// tag. Nothing provided above `context` is a programming error: it is reported to the error
/// hooks, nothing opens and the tag is empty.
TESSIVANE_EXPORT QString open(const TemplateData &templateData, int canvasImageIndex, QWidget *context);

} // namespace PrintHandOff

} // namespace tessivane
