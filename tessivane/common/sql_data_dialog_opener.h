#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>

#include <functional>

class QWidget;

namespace tessivane {

class ProviderScope;

namespace SqlDataDialogOpener {

/// What is called back with the final list of connections when the data-source dialog closes.
using OnClose = std::function<void(const QList<zuno::editor::DataSource> &)>;
/// What opens the data-source dialog over the window of its context with a list of connections.
using Opener = std::function<void(QWidget *context, QList<zuno::editor::DataSource> connections, OnClose onClose)>;

/// Provides `opener` as the data-source dialog to everything below `scope` (the shell to the
/// editor's route; a test to its own view tree).
TESSIVANE_EXPORT void provide(ProviderScope *scope, Opener opener);

/// Opens the data-source dialog provided above `context` on `connections`. When it closes,
/// `onClose` gets the final list. Nothing provided above `context` is a programming error: it
/// is reported to the error hooks and nothing opens.
TESSIVANE_EXPORT void openSqlDataDialog(QWidget *context, QList<zuno::editor::DataSource> connections, OnClose onClose);

} // namespace SqlDataDialogOpener

} // namespace tessivane
