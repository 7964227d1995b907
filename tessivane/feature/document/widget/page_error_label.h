#pragma once

#include "tessivane_export.h"

class QLabel;
class QWidget;

namespace tessivane::document {

/// The text a page view shows in place of a page that could not be made ("pageError"): grey,
/// centred and wrapped, hidden until it is given a text. Clicks go through it to the view,
/// where a click asks for the page again.
TESSIVANE_EXPORT QLabel *makePageErrorLabel(QWidget *view);

} // namespace tessivane::document
