#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessivane {

class SqlRowWidget;

/// The connection list of the data-source dialog: one row per connection with its display
/// address on one line, the chosen one highlighted; under it the add and remove icons.
class TESSIVANE_EXPORT SqlDataListWidget final : public QWidget
{
    Q_OBJECT

public:
    SqlDataListWidget(std::function<void(int index)> onChoose,
                      std::function<void()> onAdd,
                      std::function<void()> onRemove,
                      QWidget *parent = nullptr);

    void setConnections(const QList<zuno::editor::DataSource> &connections, int chosen);
    QList<SqlRowWidget *> rows() const { return m_rows; }

    static constexpr int kWidth = 130;

private:
    std::function<void(int)> m_onChoose;
    QVBoxLayout *m_list;
    QList<SqlRowWidget *> m_rows;
};

} // namespace tessivane
