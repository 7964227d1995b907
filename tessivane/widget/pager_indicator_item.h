#pragma once

#include "widget/table_pager_indicator.h"

#include <QWidget>

#include <functional>

namespace tessivane {

/// One 30 × 30 box of the page-number bar. The current page has a border and label in the
/// primary colour, other pages a light-grey border; a box without a target (a disabled arrow,
/// the ellipsis) has a faint label and a plain cursor. A tap is taken on release.
class TESSIVANE_EXPORT PagerIndicatorItem : public QWidget
{
    Q_OBJECT

public:
    PagerIndicatorItem(PagerItem item, std::function<void()> onTap, QWidget *parent = nullptr);

    const PagerItem &item() const { return m_item; }

    static constexpr int kBox = 30;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PagerItem m_item;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace tessivane
