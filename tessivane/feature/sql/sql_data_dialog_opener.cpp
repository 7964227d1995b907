/*
 * Holds a single process-wide opener for the data-source dialog and sends open requests to it.
 * When none is installed, a placeholder dialog opens instead, and closing it hands the given
 * connections back unchanged.
 */
#include "feature/sql/sql_data_dialog_opener.h"

#include "feature/portal/placeholder_page.h"
#include "generated/l10n.h"

namespace tessivane {

namespace {

SqlDataDialogOpener::Opener &installedOpener()
{
    // A function-local static, created on first use and shared by setOpener and openSqlDataDialog.
    static SqlDataDialogOpener::Opener opener;
    return opener;
}

} // namespace

void SqlDataDialogOpener::setOpener(Opener opener)
{
    installedOpener() = std::move(opener);
}

void SqlDataDialogOpener::openSqlDataDialog(QWidget *context,
                                            QList<zuno::editor::DataSource> connections,
                                            OnClose onClose)
{
    // An empty std::function tests false, so clearing the opener brings back the placeholder path.
    if (const Opener &opener = installedOpener()) {
        opener(context, std::move(connections), std::move(onClose));
        return;
    }
    PlaceholderDialog::show(context, S::current().editor_sql_data(), QStringLiteral("portal_document"),
                            [connections = std::move(connections), onClose = std::move(onClose)] {
                                if (onClose) {
                                    onClose(connections);
                                }
                            });
}

} // namespace tessivane
