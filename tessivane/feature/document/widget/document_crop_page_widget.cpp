/*
 * Builds a centred navigator row with two arrow spots, a boxed page number, a "/ count" label and
 * two more arrow spots. Each arrow's tap runs a lambda that checks bounds where it needs to and
 * then calls go, which stores the index, refreshes both labels and reports to the callback.
 * setPage updates the same two fields and labels but does not report.
 */
#include "feature/document/widget/document_crop_page_widget.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tessivane::document {

namespace {

/// One arrow of the navigator: a 16-point picture on a 26-point spot that lights up under the
/// pointer.
class NavigatorArrow final : public QWidget
{
public:
    NavigatorArrow(const QString &name, const QString &icon, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(name);
        setFixedSize(26, 26);
        setAttribute(Qt::WA_Hover);
        auto *picture = new SvgIcon(icon, QSize(16, 16), this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // (26 − 16) / 2 = 5 centres the picture on the spot. The picture ignores the mouse, so the
        // tap filter on the spot sees every click.
        picture->move(5, 5);
        tessivane::onTap(this, std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The spot paints nothing unless the pointer is over it. When it is, a rounded hover fill
        // is drawn under the picture.
        if (!underMouse()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(WidgetColors::iconButtonHover());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
};

/// The box around the shown page's number.
class NumberBox final : public QLabel
{
public:
    explicit NumberBox(QWidget *parent)
        : QLabel(parent)
    {
        setObjectName(QStringLiteral("pageNumber"));
        setAlignment(Qt::AlignCenter);
        setMinimumWidth(36);
        setFixedHeight(24);
        setContentsMargins(6, 0, 6, 0);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(WidgetColors::border(), 1));
        painter.setBrush(Qt::white);
        // A half-pixel inset keeps the 1-pixel antialiased border inside the widget. The painter
        // is ended before QLabel paints the number, because QLabel opens its own painter on the
        // same widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

DocumentCropPageWidget::DocumentCropPageWidget(int pageIndex,
                                               int pageCount,
                                               std::function<void(int)> onPageChanged,
                                               QWidget *parent)
    : QWidget(parent)
    , m_index(pageIndex)
    , m_count(pageCount)
    , m_onPageChanged(std::move(onPageChanged))
    , m_number(new NumberBox(this))
    , m_total(new QLabel(this))
{
    setObjectName(QStringLiteral("pageNavigator"));
    setFixedHeight(kHeight);
    const TextStyle style = TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()});
    style.applyTo(m_number);
    style.applyTo(m_total);
    m_total->setObjectName(QStringLiteral("pageCount"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(new NavigatorArrow(QStringLiteral("first"), QStringLiteral("arrow_double_left.svg"),
                                      [this] { go(0); }, this));
    // Previous is ignored on index 0. First has no such check, so it reports 0 even when that page
    // is already shown.
    row->addWidget(new NavigatorArrow(QStringLiteral("previous"), QStringLiteral("arrow_single_left.svg"),
                                      [this] {
                                          if (m_index > 0) {
                                              go(m_index - 1);
                                          }
                                      },
                                      this));
    row->addSpacing(4);
    row->addWidget(m_number);
    row->addWidget(m_total);
    row->addSpacing(4);
    row->addWidget(new NavigatorArrow(QStringLiteral("next"), QStringLiteral("arrow_single_right.svg"),
                                      [this] {
                                          // Next is ignored on the last page: with 5 pages and
                                          // index 4, 4 + 1 < 5 is false.
                                          if (m_index + 1 < m_count) {
                                              go(m_index + 1);
                                          }
                                      },
                                      this));
    row->addWidget(new NavigatorArrow(QStringLiteral("last"), QStringLiteral("arrow_double_right.svg"),
                                      [this] {
                                          // With no pages, last does nothing; with 5 pages it
                                          // reports index 4.
                                          if (m_count > 0) {
                                              go(m_count - 1);
                                          }
                                      },
                                      this));
    row->addStretch();
    refresh();
}

void DocumentCropPageWidget::setPage(int index, int count)
{
    m_index = index;
    m_count = count;
    refresh();
}

QWidget *DocumentCropPageWidget::control(const QString &name) const
{
    // Only direct children are searched by object name, for example "first" or "next". A name with
    // no such child gives null.
    return findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

void DocumentCropPageWidget::go(int index)
{
    // The index is stored before the callback runs, so a callback that reads pageIndex() already
    // sees the new page.
    m_index = index;
    refresh();
    if (m_onPageChanged) {
        m_onPageChanged(index);
    }
}

void DocumentCropPageWidget::refresh()
{
    // The number is shown from 1: index 0 of 3 pages reads "1" and "/ 3".
    m_number->setText(QString::number(m_index + 1));
    m_total->setText(QStringLiteral("/ %1").arg(m_count));
}

} // namespace tessivane::document
