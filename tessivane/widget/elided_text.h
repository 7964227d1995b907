#pragma once

#include "common/text_style_builder.h"
#include "tessivane_export.h"

#include <QString>
#include <QWidget>

namespace tessivane {

/// A value shown on one line in the room it gets (a printer's or a label's name): a text too
/// long for it is cut with an ellipsis and shown whole as the tool tip. It takes any width its
/// layout gives it and is as tall as one line of its style.
class TESSIVANE_EXPORT ElidedText final : public QWidget
{
    Q_OBJECT

public:
    ElidedText(const QString &text, const TextStyle &style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    /// The text as drawn now, with its ellipsis when cut.
    QString shownText() const;
    void setAlignment(Qt::Alignment alignment);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace tessivane
