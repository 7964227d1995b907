#pragma once

#include <QWidget>

class QPainter;

namespace tessivane {

/// The home page's header picture ("portal_header.png"), shown while no banner picture is: it
/// fills the header at its height and never cuts the picture at a wide window (its first and
/// last columns reach out to the edges); a narrower window cuts it at both sides.
class HeaderPicture final : public QWidget
{
    Q_OBJECT

public:
    explicit HeaderPicture(QWidget *parent = nullptr);

    /// Draws the picture into `page` as the widget shows it (the banner's pages whose picture
    /// did not come use it too).
    static void paint(QPainter &painter, const QRectF &page);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tessivane
