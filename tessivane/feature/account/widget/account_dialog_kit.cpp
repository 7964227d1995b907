/*
 * Shared pieces of the account dialogs: notices routed to toasts by kind, the hook set for the
 * account state machines, the shadowed white panel with its progress and tip overlays, a bold
 * title row, an accent-coloured link and the get-code step. applicationAccountHooks returns the
 * test hooks while any are set; otherwise it returns hooks whose notice shows a toast with no
 * context widget. Both pass through withDefaults. The panel creates its two overlays itself, and
 * closes and deletes them in its destructor.
 */
#include "feature/account/widget/account_dialog_kit.h"

#include "common/text_style_builder.h"
#include "feature/account/code/account_sms_code_verify_page.h"
#include "generated/l10n.h"
#include "util/reg_exp_util.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/tip_dialog.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessivane {

// Plain notices use the overlay toast; Success, Warn and Error each go to their own ToastHolder
// call.
void accountNotice(QWidget *context, NoticeKind kind, const QString &text)
{
    switch (kind) {
    case NoticeKind::Success:
        ToastHolder::success(text, context);
        break;
    case NoticeKind::Warn:
        ToastHolder::warn(text, context);
        break;
    case NoticeKind::Error:
        ToastHolder::error(text, context);
        break;
    case NoticeKind::Plain:
        OverlayDialog::showToast(text, context);
        break;
    }
}

namespace {

// A function-local static, so the override exists from first use and is the one value every caller
// of both functions shares.
std::optional<AccountHooks> &testingHooks()
{
    static std::optional<AccountHooks> hooks;
    return hooks;
}

} // namespace

void setApplicationAccountHooksForTesting(std::optional<AccountHooks> hooks)
{
    testingHooks() = std::move(hooks);
}

AccountHooks applicationAccountHooks()
{
    if (testingHooks()) {
        return testingHooks()->withDefaults();
    }
    AccountHooks hooks;
    hooks.notice = [](NoticeKind kind, const QString &text) { accountNotice(nullptr, kind, text); };
    return hooks.withDefaults();
}

// width and minimumHeight describe the white box. The widget grows by kShadow on every side for
// the painted shadow, and the layout margins add the same amount, so content starts inside the
// box. The close mark sits 10 pixels in from the box's top right corner and is raised above the
// content.
AccountDialogPanel::AccountDialogPanel(int width, int minimumHeight, QMargins margins, std::function<void()> onClose)
    : m_progress(new ProgressDialog(this))
    , m_tip(new TipDialog(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int shadow = DialogPanel::kShadow;
    setFixedWidth(width + 2 * shadow);
    setMinimumHeight(minimumHeight + 2 * shadow);
    m_tip->setOperation(S::current().i_got_it());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margins + QMargins(shadow, shadow, shadow, shadow));
    outer->setSpacing(0);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_column);
    outer->addStretch(1);
    if (onClose) {
        auto *close = new SvgIcon(QStringLiteral("close.svg"), QSize(18, 18), this);
        close->setObjectName(QStringLiteral("close"));
        close->move(shadow + width - 10 - 18, shadow + 10);
        close->raise();
        onTap(close, std::move(onClose));
    }
}

// Each overlay is dismissed before it is deleted; deleting them here also takes them off the
// panel's child list before QWidget's own destructor runs.
AccountDialogPanel::~AccountDialogPanel()
{
    m_progress->dismiss();
    m_tip->dismiss();
    delete m_progress;
    delete m_tip;
}

// An empty optional closes the overlay; a present one, even an empty string, shows it with that
// text.
void AccountDialogPanel::showLoading(const std::optional<QString> &text)
{
    if (!text) {
        m_progress->dismiss();
        return;
    }
    m_progress->setText(*text);
    m_progress->show();
}

void AccountDialogPanel::showError(const std::optional<QString> &text)
{
    if (!text) {
        m_tip->dismiss();
        return;
    }
    m_tip->setText(*text);
    m_tip->show();
}

// Draws the shadow as stacked rounded rects of alpha 6, from i = kShadow down in steps of 2. Each
// rect extends i/2 beyond the box and is shifted 2 pixels down, so overlaps darken toward the box
// and more shadow shows below than above. A shadow of 10 would give five rects, at i = 10, 8, 6, 4
// and 2.
void AccountDialogPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int shadow = DialogPanel::kShadow;
    const QRectF box = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    for (int i = shadow; i > 0; i -= 2) {
        QColor tint(0, 0, 0, 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(box.adjusted(-i / 2.0, -i / 2.0 + 2, i / 2.0, i / 2.0 + 2), 4 + i / 2.0, 4 + i / 2.0);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 4, 4);
}

// The label is parented to parent, but the returned layout has none; the caller has to add it to a
// layout.
QHBoxLayout *accountTitleRow(const QString &title, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("title"));
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(14, {.color = WidgetColors::text(), .fontWeight = QFont::Bold}).applyTo(label);
    row->addWidget(label);
    return row;
}

// Plain text format, so any markup in text shows exactly as written.
QWidget *accountLink(const QString &text, double fontSize, std::function<void()> onTapped, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(fontSize, {.color = WidgetColors::primary()}).applyTo(label);
    onTap(label, std::move(onTapped));
    return label;
}

// The e-mail test comes before the verify page, so an address skips the image check and send gets
// two empty strings.
void getCodeFor(QWidget *context,
                const QString &account,
                CodeType codeType,
                const QString &emptyWarning,
                std::function<void(const QString &, const QString &)> send)
{
    if (account.isEmpty()) {
        accountNotice(context, NoticeKind::Warn, emptyWarning);
        return;
    }
    if (RegExpUtil::isEmail(account)) {
        send(QString(), QString());
        return;
    }
    AccountSmsCodeVerifyPage::open(context, codeType, std::move(send));
}

} // namespace tessivane
