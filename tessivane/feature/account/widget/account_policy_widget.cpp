/*
 * Builds the agreement row and the agreement prompt, each around one sentence whose two names open
 * the service page and the privacy page. PolicyAgreeController holds the checkbox value and
 * signals only real changes. AccountPolicyWidget flips that value when the box is tapped and
 * repaints the box from the signal, so rows that share a controller stay in step.
 * AccountPolicyConfirmDialog shows a similar sentence in an overlay panel that it finds again by
 * its own tag. Both page addresses come from policyPageAddress, which gives an empty string while
 * no base address is configured.
 */
#include "feature/account/widget/account_policy_widget.h"

#include "common/text_style_builder.h"
#include "feature/account/third/third_party_settings.h"
#include "generated/l10n.h"
#include "util/launch_url_util.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"
#include "widget/rice_text_widget.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace tessivane {

namespace {

void openPolicyPage(int id)
{
    // An empty address means no base is configured, and the link then does nothing.
    const QString address = policyPageAddress(id);
    if (address.isEmpty()) {
        return;
    }
    // An exception from opening the page is not passed on, so the tap just has no effect.
    try {
        LaunchUrlUtil::openUrl(address);
    } catch (const std::exception &) {
        // No browser: the sentence stays as it is.
    }
}

/// The sentence with its two links.
RiceTextWidget *policySentence(const QString &sentence, double fontSize, int width, QWidget *parent)
{
    const S &s = S::current();
    ContentLinks links{std::make_shared<ContentLink>(s.policy_service_agreement(), [] { openPolicyPage(1); }),
                       std::make_shared<ContentLink>(s.policy_privacy_agreement(), [] { openPolicyPage(4); })};
    // The sentence is drawn in the hint colour and the two link names in the primary colour.
    auto *text = new RiceTextWidget(Qt::AlignLeft | Qt::AlignVCenter,
                                    sentence,
                                    TextStyleBuilder::instance().build(fontSize, {.color = WidgetColors::hint()}),
                                    TextStyleBuilder::instance().build(fontSize, {.color = WidgetColors::primary()}),
                                    links,
                                    parent);
    text->setObjectName(QStringLiteral("policy_text"));
    // As wide as the sentence on one line when it fits, else the whole width on two lines; as
    // tall as that needs.
    const int shown = std::min(width, text->sizeHint().width());
    text->setFixedWidth(shown);
    text->setMinimumHeight(text->heightForWidth(shown));
    return text;
}

} // namespace

void PolicyAgreeController::setValue(bool value)
{
    // Setting the value it already has emits nothing.
    if (m_value != value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

QString policyPageAddress(int id)
{
    const QString base = ThirdPartySettings::current().policyUrl;
    if (base.isEmpty()) {
        return {};
    }
    QUrl address = ThirdPartySettings::endpoint(base, QStringLiteral("/qvapp/protocol.html"));
    QUrlQuery query;
    // The page is chosen only by the id query item, for example id=4. setQuery replaces any query
    // the endpoint already had.
    query.addQueryItem(QStringLiteral("id"), QString::number(id));
    address.setQuery(query);
    return address.toString();
}

AccountPolicyWidget::AccountPolicyWidget(int width,
                                         double fontSize,
                                         PolicyAgreeController *controller,
                                         std::function<void(bool)> onChanged,
                                         QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("policy"));
    setFixedWidth(width);
    const S &s = S::current();
    m_box = new SvgIcon(QStringLiteral("policy_nor.svg"), QSize(12, 12), this);
    m_box->setObjectName(QStringLiteral("policy_box"));
    onTap(m_box, [this] { toggle(); });
    // The box and the sentence together, centred in the row.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    // Top alignment keeps the box level with the first line when the sentence wraps.
    row->addWidget(m_box, 0, Qt::AlignTop);
    // The sentence gets the row width minus the 12-pixel box and the 4-pixel spacing, so a width
    // of 300 gives 284.
    row->addWidget(policySentence(s.policy_agreement_content(s.policy_service_agreement(), s.policy_privacy_agreement()),
                                  fontSize,
                                  width - 12 - 4,
                                  this));
    row->addStretch(1);
    // The icon follows the controller rather than the tap, so a value set by any other caller also
    // shows. The connection uses this widget as its context, so it ends when the widget is
    // destroyed.
    auto show = [this](bool value) { m_box->setName(value ? QStringLiteral("policy_sel.svg") : QStringLiteral("policy_nor.svg")); };
    show(m_controller->value());
    connect(m_controller, &PolicyAgreeController::changed, this, show);
}

void AccountPolicyWidget::toggle()
{
    // Flipping always changes the value, so changed is emitted and the icon updated before the
    // callback gets the new value.
    m_controller->setValue(!m_controller->value());
    if (m_onChanged) {
        m_onChanged(m_controller->value());
    }
}

AccountPolicyConfirmDialog::AccountPolicyConfirmDialog(std::function<void()> onDisagree, std::function<void()> onAgree)
    : m_tag(OverlayDialog::newTag())
    , m_onDisagree(std::move(onDisagree))
    , m_onAgree(std::move(onAgree))
{}

void AccountPolicyConfirmDialog::show(QWidget *context)
{
    // Calling show while the prompt is up does nothing, so no second panel is stacked.
    if (isShowing()) {
        return;
    }
    const S &s = S::current();
    auto *panel = new DialogPanel(280);
    panel->setObjectName(QStringLiteral("policy_confirm"));
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new SvgIcon(QStringLiteral("policy_waring.svg"), QSize(12, 12), panel), 0, Qt::AlignTop);
    // The sentence width is 280 minus 2 × 20, minus the 12-pixel icon, minus the 6-pixel spacing,
    // which gives 222, at font size 11. A stretch of 1 lets it take the rest of the row.
    row->addWidget(policySentence(s.policy_agreement_confirm_content(s.policy_service_agreement(),
                                                                     s.policy_privacy_agreement()),
                                  11,
                                  280 - 2 * 20 - 12 - 6,
                                  panel),
                   1);
    panel->body()->addLayout(row);
    panel->body()->addSpacing(12);
    // The button handlers hold copies of the tag and the callbacks and never capture this, so
    // pressing a button does not depend on this object still existing.
    const QString tag = m_tag;
    auto onDisagree = m_onDisagree;
    auto onAgree = m_onAgree;
    panel->addCancelAndAction(
        s.cancel(),
        [tag, onDisagree] {
            OverlayDialog::dismiss(tag);
            if (onDisagree) {
                onDisagree();
            }
        },
        s.agree(),
        [tag, onAgree] {
            OverlayDialog::dismiss(tag);
            if (onAgree) {
                onAgree();
            }
        },
        QStringLiteral("agree"));
    OverlayDialog::show(m_tag, panel, OverlayOptions{}, context);
}

void AccountPolicyConfirmDialog::dismiss()
{
    OverlayDialog::dismiss(m_tag);
}

bool AccountPolicyConfirmDialog::isShowing() const
{
    return OverlayDialog::isShowing(m_tag);
}

} // namespace tessivane
