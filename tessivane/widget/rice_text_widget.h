#pragma once

#include "common/text_style_builder.h"
#include "tessivane_export.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTextLayout;

namespace tessivane {

/// One part of a sentence with links.
class TESSIVANE_EXPORT RiceTextContent
{
public:
    explicit RiceTextContent(QString text)
        : text(std::move(text))
    {}
    virtual ~RiceTextContent() = default;
    QString text;
};

/// A plain part.
class TESSIVANE_EXPORT ContentCommon final : public RiceTextContent
{
public:
    using RiceTextContent::RiceTextContent;
};

/// A tappable part and what a tap on it does.
class TESSIVANE_EXPORT ContentLink final : public RiceTextContent
{
public:
    ContentLink(QString text, std::function<void()> action)
        : RiceTextContent(std::move(text))
        , action(std::move(action))
    {}
    std::function<void()> action;
};

using RiceTextParts = QList<std::shared_ptr<const RiceTextContent>>;
using ContentLinks = QList<std::shared_ptr<const ContentLink>>;

/// One sentence of at most two lines (or one, `setMaxLines`) in which some words are links (the policy prompt, the
/// sign-up line, the empty template list). Each link is looked for, in list order, in what
/// follows the previous link; a link that is not found is left out and its words stay plain.
/// A tap on a link only runs its action; the widget itself opens nothing.
class TESSIVANE_EXPORT RiceTextWidget : public QWidget
{
    Q_OBJECT

public:
    RiceTextWidget(Qt::Alignment textAlign,
                   const QString &text,
                   const TextStyle &style,
                   const TextStyle &linkStyle,
                   ContentLinks links,
                   QWidget *parent = nullptr);
    ~RiceTextWidget() override;

    const RiceTextParts &parts() const { return m_parts; }

    /// How many lines the sentence may take (1 or 2, two at first); past them it is cut with an
    /// ellipsis.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    /// The lines the sentence takes at the present width, and whether it had to be cut there.
    int lineCount() const;
    bool isElided() const;
    /// Splits `text` into plain parts and the links found in it.
    static RiceTextParts buildParts(const QString &text, const ContentLinks &links);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<QTextLayout> layoutFor(int width) const;
    const QTextLayout &currentLayout() const;
    qreal textTop() const;
    const ContentLink *linkAt(const QPointF &point) const;

    Qt::Alignment m_align;
    QString m_text;
    TextStyle m_style;
    TextStyle m_linkStyle;
    RiceTextParts m_parts;
    int m_maxLines = 2;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    const ContentLink *m_pressed = nullptr;
};

} // namespace tessivane
