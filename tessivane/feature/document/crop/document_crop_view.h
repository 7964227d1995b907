#pragma once

#include "feature/document/widget/fitted_image.h"
#include "tessivane_export.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace tessivane::document {

/// The frame of a crop view as fractions of the page (left, top, right, bottom); it outlives
/// the views built for each page, so every page shows the same part.
class TESSIVANE_EXPORT DocumentCropController
{
public:
    explicit DocumentCropController(QRectF fractions);

    QRectF fractions() const { return m_fractions; }
    /// Takes `fractions` inside the page and at least `kMinimumFraction` wide and high.
    void setFractions(const QRectF &fractions);

    static constexpr double kMinimumFraction = 0.02;

private:
    QRectF m_fractions;
};

/// A page under a movable crop frame: the page fitted into the view, dimmed outside the frame;
/// the frame moves when dragged inside and each corner resizes it. When the user lets go, the
/// frame is reported as fractions of the page.
class TESSIVANE_EXPORT DocumentCropView final : public QWidget
{
    Q_OBJECT

public:
    DocumentCropView(QImage page,
                     DocumentCropController *controller,
                     std::function<void(const QRectF &fractions)> onChanged,
                     QWidget *parent = nullptr);

    /// Where the page lies in the view, and the frame in view coordinates.
    QRectF pageRect() const;
    QRectF frameRect() const;

    /// How far from a corner a press still takes it.
    static constexpr double kHandleReach = 12;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };

    FittedImage m_page;
    DocumentCropController *m_controller;
    std::function<void(const QRectF &)> m_onChanged;
    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QRectF m_pressFractions;
};

} // namespace tessivane::document
