#pragma once

#include "common/sql_data_dialog_opener.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QFuture>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

namespace tessivane {

/// The label editor's data-source dialog: the connections it is given (the user's saved ones,
/// then the label's own), the sheets or tables of the chosen one and the columns and rows of the
/// chosen sheet or table; connections are added through the connect dialog, removed and their
/// rows read again. Closing hands the final list to the callback. It works with the `SqlBloc`
/// of the opener's route.
class TESSIVANE_EXPORT SqlDataDialog
{
public:
    SqlDataDialog(QString tag, QList<zuno::editor::DataSource> connections, SqlDataDialogOpener::OnClose onClose);

    /// Opens the dialog over the window of `context` (a view under "/editor"); completes when it
    /// closes.
    QFuture<void> show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

    /// What the editor's data-source button opens (for `SqlDataDialogOpener::provide`).
    static SqlDataDialogOpener::Opener opener();

    static constexpr QSize kSize{750, 464};

private:
    QString m_tag;
    QList<zuno::editor::DataSource> m_connections;
    SqlDataDialogOpener::OnClose m_onClose;
};

} // namespace tessivane
