#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>

#include <functional>

class QWidget;

namespace tessivane::SqlDataDialogOpener {

/// What is called back with the final list of connections when the data-source dialog closes.
using OnClose = std::function<void(const QList<zuno::editor::DataSource> &)>;
/// What opens the data-source dialog over the window of its context with a list of connections.
using Opener = std::function<void(QWidget *context, QList<zuno::editor::DataSource> connections, OnClose onClose)>;

/// The data-source side puts its dialog here once (at start-up); an empty opener brings back the
/// stand-in panel.
TESSIVANE_EXPORT void setOpener(Opener opener);

/// Opens the data-source dialog on `connections` under a new tag. When it closes, `onClose` gets
/// the final list (the stand-in hands back the list unchanged).
TESSIVANE_EXPORT void openSqlDataDialog(QWidget *context, QList<zuno::editor::DataSource> connections, OnClose onClose);

} // namespace tessivane::SqlDataDialogOpener
