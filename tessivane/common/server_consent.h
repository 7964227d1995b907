#pragma once

#include <zuno_editor/public/data_source.h>

#include <qcoro/qcorotask.h>

namespace tessivane {

/// Asks before a label's data source contacts a database server: the element panels read a
/// label's MySQL server only once the user agreed to it (or it is one of the user's saved
/// connections). The data-source area answers; the shell provides it to the editor's route.
class ServerConsent
{
public:
    virtual ~ServerConsent() = default;

    /// Whether the server of `source` may be contacted (spreadsheets need no question).
    virtual QCoro::Task<bool> agreeToServer(zuno::editor::DataSource source) = 0;
};

} // namespace tessivane
