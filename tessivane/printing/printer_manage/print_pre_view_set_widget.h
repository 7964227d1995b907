#pragma once

#include "model/data/print_set_model.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace tessivane {

/// The segmented picker of the print options: one equal segment per option, in order, with its
/// caption; the chosen segment white with its caption in the accent colour, the others grey,
/// thin lines between them. A tap marks its segment at once and reports its position; the owner
/// gives the chosen position again whenever its state changes (`setChosen`), so the picker
/// follows the settings, not only the taps.
class TESSIVANE_EXPORT PrintPreViewSetWidget final : public QWidget
{
    Q_OBJECT

public:
    PrintPreViewSetWidget(QSize size,
                          QList<PrintSetModel> options,
                          int chosen,
                          std::function<void(int position)> onChange,
                          QWidget *parent = nullptr);

    int chosen() const { return m_chosen; }
    void setChosen(int position);
    /// The segment of `position`, in this widget's coordinates.
    QRect segmentRect(int position) const;
    const QList<PrintSetModel> &options() const { return m_options; }
    /// The font the caption of `position` is drawn in: the picker's own, or a smaller one (down
    /// to 10 pixels) where the caption would not fit its segment.
    QFont captionFont(int position) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int segmentAt(QPoint point) const;

    QList<PrintSetModel> m_options;
    int m_chosen;
    std::function<void(int)> m_onChange;
    int m_pressed = -1;
};

} // namespace tessivane
