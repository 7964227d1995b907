#pragma once

#include "common/portal_pages.h"
#include "feature/portal/portal_type.h"

class QWidget;

namespace tessivane {

/// The shell's side of where the main window meets the other areas: the page each
/// `PortalType` shows in the content area, and the dialogs of other areas it provides to the
/// routes' pages.
namespace PortalPages {

/// The page of `type` for the content area, made under `parent`: `Home` (and every type without
/// a page of its own) the home page; `Shared`, `Local`, `Cloud`, `CloudData` and `User` their
/// areas' pages.
QWidget *pageFor(PortalType type, QWidget *parent);

/// The feedback, new-label, copy, print-preview and label-setting dialogs and the main window's
/// user refresh, for `provide`.
Openers shellOpeners();

} // namespace PortalPages

} // namespace tessivane
