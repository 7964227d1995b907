/*
 * Builds the top bar of the document printing screens. An exit button pops the navigator back to
 * the portal route, a stretch follows, and then come the open-document and print buttons, which
 * run the callbacks passed in. The paint event fills the bar white and draws a one-pixel border
 * along its bottom edge.
 */
#include "feature/document/pdf/document_pdf_action_widget.h"

#include "common/navigator.h"
#include "common/text_style_builder.h"
#include "generated/l10n.h"
#include "widget/button_exit_widget.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/button_icon_text_widget.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tessivane::document {

DocumentPdfActionWidget::DocumentPdfActionWidget(std::function<void()> onOpenDocument,
                                                 std::function<void()> onPrint,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentActionBar"));
    setFixedHeight(kHeight);
    const S &s = S::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);

    auto *exit = new ButtonExitWidget(
        [this] {
            // When no navigator is found above the bar, the exit does nothing.
            if (Navigator *navigator = navigatorOf(this)) {
                navigator->popUntil(QStringLiteral("/portal"));
            }
        },
        this);
    row->addWidget(exit);
    // The stretch keeps exit at the left and pushes open and print to the right edge.
    row->addStretch();

    auto *open = new ButtonIconTextWidget(QStringLiteral("document_pdf.svg"), s.editor_open_document(),
                                          Qt::white, std::move(onOpenDocument), this);
    open->setObjectName(QStringLiteral("openDocument"));
    row->addWidget(open);
    auto *print = new ButtonIconTextPrimaryWidget(QStringLiteral("editor_printed.svg"), s.print(),
                                                  QSize(14, 14), 9, std::move(onPrint), this);
    print->setObjectName(QStringLiteral("print"));
    row->addWidget(print);
}

void DocumentPdfActionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The bottom row of pixels: at kHeight 60 this is y = 59, one pixel high across the full
    // width.
    painter.fillRect(QRect(0, height() - 1, width(), 1), WidgetColors::border());
}

} // namespace tessivane::document
