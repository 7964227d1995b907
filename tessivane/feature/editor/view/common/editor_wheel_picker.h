#pragma once

#include "tessivane_export.h"

#include <QStringList>
#include <QWidget>

namespace tessivane {

/// A turning wheel of choices, as the date and time pickers use: the row under the centre band
/// is the chosen one. The mouse wheel and the arrow keys turn it a row at a time, dragging turns
/// it freely and it settles on the nearest row, a click on a row brings that row to the centre.
class TESSIVANE_EXPORT EditorWheelPicker final : public QWidget
{
    Q_OBJECT

public:
    EditorWheelPicker(QStringList items, int rowHeight, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    /// Puts row `index` (kept inside the list) at the centre; tells nobody.
    void setCurrentIndex(int index);
    const QStringList &items() const { return m_items; }
    int rowHeight() const { return m_rowHeight; }

Q_SIGNALS:
    /// The user turned the wheel to another row.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void turnTo(int index);

    QStringList m_items;
    int m_rowHeight;
    int m_index = 0;
    /// The drag's offset in pixels from the current row, while dragging.
    double m_dragOffset = 0;
    double m_pressY = 0;
    bool m_dragging = false;
    int m_wheelRest = 0;
};

} // namespace tessivane
