#pragma once

#include "tessivane_export.h"

#include <QWidget>

namespace tessivane {

/// The frame every input shares: a white box (light grey when read-only) with a thin light-grey
/// border and small rounded corners; the border turns to the primary colour while the field
/// inside has the keyboard focus.
class TESSIVANE_EXPORT FieldBox : public QWidget
{
    Q_OBJECT

public:
    explicit FieldBox(QWidget *parent = nullptr);

    void setReadOnlyLook(bool readOnly);
    /// Paints the frame into `rect`.
    static void paintFrame(QPainter &painter, const QRectF &rect, bool readOnly, bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_readOnly = false;
};

} // namespace tessivane
