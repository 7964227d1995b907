#pragma once

#include "feature/sql/sql_state.h"
#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QFuture>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// A kind of new connection as the connect dialog lists it.
struct ConnectDatabaseModel : BaseComboBoxModel
{
    sql::ConnectSQLType type = sql::ConnectSQLType::LocalExcel;

    /// The dialog's kinds in order: a spreadsheet on this computer, a cloud spreadsheet, MySQL.
    static QList<ConnectDatabaseModel> kinds();
};

/// The connect dialog: makes one new data-source connection from a spreadsheet on this
/// computer, a spreadsheet kept in the cloud or a MySQL server, through the `SqlBloc` of the
/// opener's route, and hands it to the callback before it closes. Cloud data needs a signed-in
/// user: the sign-in dialog opens from inside it.
class TESSIVANE_EXPORT SqlConnectDialog
{
public:
    using Callback = std::function<void(const zuno::editor::DataSource &)>;

    SqlConnectDialog(QString tag, Callback callback);

    /// Opens the dialog over the window of `context` (a view under "/editor"); completes when it
    /// closes.
    QFuture<void> show(QWidget *context) const;
    /// Closes the dialog.
    void dismiss() const;
    const QString &tag() const { return m_tag; }

    static constexpr QSize kSize{680, 464};

private:
    QString m_tag;
    Callback m_callback;
};

} // namespace tessivane
