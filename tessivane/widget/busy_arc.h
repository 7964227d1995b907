#pragma once

#include "tessivane_export.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace tessivane {

/// The turning loading mark of the application: an arc that runs round a faint ring while the
/// mark is on screen. The busy overlay shows it in white; lists and headers that wait for
/// something show it small in their own colours.
class TESSIVANE_EXPORT BusyArc final : public QWidget
{
    Q_OBJECT

public:
    BusyArc(int size, QColor arc, QColor ring, qreal penWidth, QWidget *parent = nullptr);

    /// Whether the arc is turning now (it turns only while shown).
    bool isTurning() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_arc;
    QColor m_ring;
    qreal m_penWidth;
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace tessivane
