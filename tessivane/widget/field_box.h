#pragma once

#include "common/text_style_builder.h"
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

    /// A frame that fills all of `owner`.
    static FieldBox *fill(QWidget *owner);

    void setReadOnlyLook(bool readOnly);
    /// Makes a line or text edit blend into the frame: no frame of its own, a transparent
    /// background, text in `style` with the light hint colour for its placeholder.
    static void styleEditor(QWidget *editor, const TextStyle &style);
    /// Paints the frame into `rect`.
    static void paintFrame(QPainter &painter, const QRectF &rect, bool readOnly, bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_readOnly = false;
};

} // namespace tessivane
