#include "widget/progress_dialog.h"

#include "common/text_style_builder.h"
#include "generated/l10n.h"
#include "widget/busy_arc.h"
#include "widget/button_text_widget.h"
#include "widget/overlay_dialog.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

constexpr int kBox = 120;
/// The box's height with the "Cancel" button under the text.
constexpr int kBoxWithCancel = 150;
/// A longer text widens the box up to this; past it the text is cut.
constexpr int kWidestBox = 240;
constexpr int kTextPadding = 12;

/// The open busy overlay's box.
class ProgressDialogContent final : public QWidget
{
public:
    /// `cancel` is what its "Cancel" button does; each update says whether the button shows.
    ProgressDialogContent(std::function<void(ProgressDialog::Update)> registerUpdate, std::function<void()> cancel)
    {
        setObjectName(QStringLiteral("progress_dialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kBox, kBox);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kTextPadding, 0, kTextPadding, 0);
        column->setSpacing(12);
        column->addStretch();
        column->addWidget(new BusyArc(36, Qt::white, QColor(255, 255, 255, 60), 3.5, this), 0, Qt::AlignHCenter);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("text"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignCenter);
        TextStyleBuilder::instance().build(12, {.color = QColor(Qt::white)}).applyTo(m_label);
        column->addWidget(m_label);
        m_cancel = new ButtonTextWidget(S::current().cancel(),
                                        TextStyleBuilder::instance().build(12, {.color = QColor(Qt::white)}),
                                        std::move(cancel), this);
        m_cancel->setObjectName(QStringLiteral("cancel"));
        m_cancel->setAlignment(Qt::AlignCenter);
        m_cancel->hide();
        column->addWidget(m_cancel, 0, Qt::AlignHCenter);
        column->addStretch();
        QPointer<ProgressDialogContent> self(this);
        registerUpdate([self](const std::optional<QString> &text, bool cancellable) {
            if (self) {
                self->setText(text.value_or(QString()), cancellable);
            }
        });
    }

    QString text() const { return m_full; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 166));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    void setText(const QString &text, bool cancellable)
    {
        m_full = text;
        // One line under the mark; only a non-empty text shows. The box widens for a longer
        // text (it stays centred) and cuts, with an ellipsis, only one past its widest. A wait
        // that becomes cancellable while the overlay shows (a print that starts making its
        // pages) gains its button in place, and loses it when it no longer is.
        m_label->setVisible(!text.isEmpty());
        m_cancel->setVisible(cancellable);
        // Measured in fractions and rounded up: a width rounded down would cut the last letter.
        const int needed = int(std::ceil(QFontMetricsF(m_label->font()).horizontalAdvance(text))) + 1
                           + 2 * kTextPadding;
        const int boxWidth = std::clamp(needed, kBox, kWidestBox);
        setFixedSize(boxWidth, cancellable ? kBoxWithCancel : kBox);
        m_label->setText(m_label->fontMetrics().elidedText(text, Qt::ElideRight, boxWidth - 2 * kTextPadding));
        m_label->setToolTip(text);
    }

    QLabel *m_label;
    QLabel *m_cancel;
    QString m_full;
};

} // namespace

ProgressDialog::ProgressDialog(QWidget *context)
    : DialogHolder(context)
    , m_state(std::make_shared<State>())
{}

void ProgressDialog::show()
{
    if (isShowing()) {
        if (m_state->updateCallback) {
            m_state->updateCallback(m_state->text, bool(m_state->cancel));
        }
        return;
    }
    std::weak_ptr<State> weak = m_state;
    // The cancel action is called through the state: the overlay may outlive its owner, and
    // the action may be set or taken away while it shows.
    open(new ProgressDialogContent(
             [weak](Update update) {
                 if (auto state = weak.lock()) {
                     state->updateCallback = update;
                     update(state->text, bool(state->cancel));
                 }
             },
             [weak] {
                 if (auto state = weak.lock(); state && state->cancel) {
                     state->cancel();
                 }
             }),
         Qt::transparent);
}

} // namespace tessivane
