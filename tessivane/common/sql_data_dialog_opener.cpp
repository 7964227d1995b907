/*
 * Keeps a data-source dialog opener in a provider scope under a private wrapper type, so no other
 * provided std::function can be mistaken for it. Opening searches the scopes from the view up to
 * the root, nearest first. When nothing is found, only the error hooks hear of it and onClose is
 * never called.
 */
#include "common/sql_data_dialog_opener.h"

#include "common/error_hooks.h"
#include "common/provider.h"

namespace tessivane {

namespace {

/// The provided opener, under a type of its own (a bare `std::function` could be anything's).
struct ProvidedSqlDataDialog
{
    SqlDataDialogOpener::Opener open;
};

} // namespace

void SqlDataDialogOpener::provide(ProviderScope *scope, Opener opener)
{
    // provideValue makes the wrapper at once, so any later find returns this opener.
    scope->provideValue(std::make_shared<ProvidedSqlDataDialog>(ProvidedSqlDataDialog{std::move(opener)}));
}

void SqlDataDialogOpener::openSqlDataDialog(QWidget *context,
                                            QList<zuno::editor::DataSource> connections,
                                            OnClose onClose)
{
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        // A wrapper holding an empty function is skipped, and the search goes on to the scopes
        // above.
        if (const auto provided = scope->find<ProvidedSqlDataDialog>(); provided && provided->open) {
            provided->open(context, std::move(connections), std::move(onClose));
            return;
        }
    }
    ErrorHooks::uncaughtError(QStringLiteral("No data-source dialog is provided above this view"));
}

} // namespace tessivane
