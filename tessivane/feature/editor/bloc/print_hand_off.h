#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// Where the editor hands a design to printing: the print preview dialog, unless a test puts an
/// opener of its own in.
namespace PrintHandOff {

/// Opens the print preview under `tag` over the window of `context` (null: the application
/// window) for `templateData`, whose `localTemplatePath` is the file to print, with the
/// background picture at `canvasImageIndex`.
using Opener = std::function<void(const QString &tag,
                                  const TemplateData &templateData,
                                  int canvasImageIndex,
                                  QWidget *context)>;

/// Sets the opener; an empty one brings back the print preview. Returns the opener set before.
TESSIVANE_EXPORT Opener setOpener(Opener opener);

/// Opens the preview through the current opener under a new tag; gives the tag.
TESSIVANE_EXPORT QString open(const TemplateData &templateData, int canvasImageIndex, QWidget *context);

} // namespace PrintHandOff

} // namespace tessivane
