#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace zuno::editor {

/// Paints one millimetre ruler, unscaled: the base line, a tick every millimetre (longer every 5
/// and 10) and a number every 10 millimetres, counted from the label's top-left corner. The
/// horizontal ruler paints on canvas width × 20, the vertical one on 20 × canvas height.
class RulerViewPainter
{
public:
    static constexpr double thickness = 20;
    static constexpr int fontPixelSize = 10;
    static QColor lineColor() { return QColor::fromRgba(0xFFD6DCE6); }

    struct Tick
    {
        double position = 0; ///< along the ruler
        double length = 0;   ///< across it, from the base line's side
    };
    struct Number
    {
        double position = 0; ///< of the tick the number belongs to
        QString text;
    };

    RulerViewPainter(Qt::Orientation orientation, double pixelsPerMm, const QSizeF &canvasSize);

    /// One tick per millimetre while it lies at most 1 pixel beyond the ruler's end.
    std::vector<Tick> ticks() const;
    /// One number per 10 millimetres while it lies within the ruler.
    std::vector<Number> numbers() const;

    void paint(QPainter &painter) const;

private:
    double rulerLength() const;

    Qt::Orientation m_orientation;
    double m_pixelsPerMm;
    QSizeF m_canvasSize;
};

/// The layer that shows one ruler over the canvas area. The ruler starts where the label's left
/// (or top) edge is drawn and is stretched by the zoom along its own axis only; its thickness stays
/// 20. The layer takes no pointer input.
class EditorRulerWidget : public QWidget
{
    Q_OBJECT
public:
    EditorRulerWidget(Qt::Orientation orientation, QWidget *parent = nullptr);

    /// `start` is the area coordinate of the ruler's zero along its axis.
    void setRuler(const QSizeF &canvasSize, double pixelsPerMm, double zoom, double start);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QSizeF m_canvasSize;
    double m_pixelsPerMm = 0;
    double m_zoom = 1;
    double m_start = 0;
};

/// The ruler along the top of the canvas area.
class EditorRulerHorizontalWidget final : public EditorRulerWidget
{
    Q_OBJECT
public:
    explicit EditorRulerHorizontalWidget(QWidget *parent = nullptr)
        : EditorRulerWidget(Qt::Horizontal, parent)
    {}
};

/// The ruler along the left side of the canvas area.
class EditorRulerVerticalWidget final : public EditorRulerWidget
{
    Q_OBJECT
public:
    explicit EditorRulerVerticalWidget(QWidget *parent = nullptr)
        : EditorRulerWidget(Qt::Vertical, parent)
    {}
};

} // namespace zuno::editor
