/*
 * Stacks the given content and a centred word label, and picks one by the width of the top-level
 * window. follow re-reads the window each time it runs and moves its event filter when the window
 * changes. It shows the content only for the desktop screen type; for any other type it sets the
 * tablet or phone word and shows the label.
 */
#include "feature/document/widget/document_responsive_widget.h"

#include "common/responsive.h"
#include "common/text_style_builder.h"
#include "widget/widget_colors.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>

namespace tessivane::document {

DocumentResponsiveWidget::DocumentResponsiveWidget(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_content(content)
    , m_narrow(new QLabel(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(content);
    m_narrow->setObjectName(QStringLiteral("narrow"));
    m_narrow->setAlignment(Qt::AlignCenter);
    m_narrow->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance()
        .build(18, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold})
        .applyTo(m_narrow);
    m_stack->addWidget(m_narrow);
    follow();
}

bool DocumentResponsiveWidget::isNarrow() const
{
    return m_stack->currentWidget() == m_narrow;
}

QString DocumentResponsiveWidget::narrowText() const
{
    // Returns empty while the content shows, even though the label keeps its last word.
    return isNarrow() ? m_narrow->text() : QString();
}

bool DocumentResponsiveWidget::event(QEvent *event)
{
    // The window is known (and may change) once the widget is placed and shown.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange
        || event->type() == QEvent::Resize) {
        follow();
    }
    return QWidget::event(event);
}

bool DocumentResponsiveWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize) {
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentResponsiveWidget::follow()
{
    QWidget *top = window();
    // Watching the window means a window resize still switches the view, even when it does not
    // resize this widget. The QPointer clears itself if the old window is deleted.
    if (top != m_watched) {
        if (m_watched) {
            m_watched->removeEventFilter(this);
        }
        m_watched = top;
        m_watched->installEventFilter(this);
    }
    const ScreenType type = Responsive::screenTypeFor(top->width());
    if (type == ScreenType::Desktop) {
        m_stack->setCurrentWidget(m_content);
        return;
    }
    m_narrow->setText(type == ScreenType::Tablet ? QStringLiteral(u"平板") : QStringLiteral(u"手机"));
    m_stack->setCurrentWidget(m_narrow);
}

} // namespace tessivane::document
