/*
 * Builds the image-check dialog over the AccountSmsCodeBloc found above context. It draws the
 * bloc's current picture at once and redraws when verifyData changes. It asks for a new picture
 * when shown and whenever the change label is tapped. Confirm warns on an empty answer. Otherwise
 * it closes the dialog and passes the answer, with the loaded check's session, to onVerify. open()
 * makes a one-off page under a fresh tag.
 */
#include "feature/account/code/account_sms_code_verify_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/code/account_sms_code_bloc.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace tessivane {

namespace {

constexpr int kCodePageWidth = 375;
constexpr QSize kPicture(200, 50);
constexpr QSize kCodeFieldSize(335, 25);

/// The picture of a check: the Base64 after the first ","; a null pixmap when there is none or
/// it is no picture.
QPixmap pictureOf(const SmsCodeVerifyData &data)
{
    // Only what follows the first comma is decoded. Text without a comma gives a null pixmap, and
    // so do bytes that loadFromData can't read.
    const int comma = data.image.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return {};
    }
    QPixmap picture;
    picture.loadFromData(QByteArray::fromBase64(data.image.mid(comma + 1).toLatin1()));
    return picture;
}

} // namespace

AccountSmsCodeVerifyPage::AccountSmsCodeVerifyPage(OnVerify onVerify, CodeType codeType, QString tag)
    : m_onVerify(std::move(onVerify))
    , m_codeType(codeType)
    , m_tag(std::move(tag))
{}

void AccountSmsCodeVerifyPage::open(QWidget *context, CodeType codeType, OnVerify onVerify)
{
    AccountSmsCodeVerifyPage(std::move(onVerify), codeType, OverlayDialog::newTag()).show(context);
}

void AccountSmsCodeVerifyPage::show(QWidget *context) const
{
    const S &s = S::current();
    auto bloc = readShared<AccountSmsCodeBloc>(context);
    auto *panel = new DialogPanel(kCodePageWidth,
                                  nullptr,
                                  (kCodePageWidth - kCodeFieldSize.width()) / 2);
    panel->setObjectName(QStringLiteral("sms_code_verify"));
    panel->body()->setSpacing(20);
    panel->addTitleRow(s.code_security_verify());

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setFixedSize(kPicture);
    picture->setScaledContents(true);
    picture->setStyleSheet(QStringLiteral("background: #F2F3F5;"));
    row->addWidget(picture);
    auto *change = new QLabel(s.code_security_verify_change(), panel);
    change->setObjectName(QStringLiteral("change"));
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::primary()}).applyTo(change);
    const CodeType codeType = m_codeType;
    std::weak_ptr<AccountSmsCodeBloc> weak = bloc;
    onTap(change, [weak, codeType] {
        if (auto b = weak.lock()) {
            b->add(account::AccountSmsCodeEvent::getSmsCodeImageVerify(codeType));
        }
    });
    row->addWidget(change);
    row->addStretch(1);
    panel->body()->addLayout(row);

    auto show = [picture](const account::AccountSmsCodeState &state) {
        // With no check yet, or a check without a readable picture, the label shows nothing.
        picture->setPixmap(state.verifyData ? pictureOf(*state.verifyData) : QPixmap());
    };
    // Drawn once here because the listener below fires only on changes.
    show(bloc->state());
    bloc->listen(picture, [show](const account::AccountSmsCodeState &previous, const account::AccountSmsCodeState &current) {
        // A change of loading alone doesn't redraw.
        if (previous.verifyData != current.verifyData) {
            show(current);
        }
    });

    auto *answer = new TextEditingController({}, panel);
    const QString tag = m_tag;
    const OnVerify onVerify = m_onVerify;
    auto confirm = [tag, onVerify, weak, answer, panel] {
        if (answer->text().isEmpty()) {
            accountNotice(panel, NoticeKind::Warn, S::current().code_input_hint());
            return;
        }
        // The bloc is held weakly; if it is gone, data is empty.
        const auto b = weak.lock();
        const std::optional<SmsCodeVerifyData> data = b ? b->state().verifyData : std::nullopt;
        // The answer is copied before the dialog is dismissed, so onVerify gets the typed text.
        const QString typed = answer->text();
        OverlayDialog::dismiss(tag);
        // Without a loaded check there is no session to answer: nothing is sent.
        if (data && onVerify) {
            onVerify(typed, data->sessionId);
        }
    };
    // confirm goes to the answer field as well as to the Confirm button.
    auto *field = new InputTextWidget(false, s.code_input_hint(), KeyboardType::text(), 10, true, {}, kCodeFieldSize, answer, confirm, panel);
    field->setObjectName(QStringLiteral("answer"));
    panel->body()->addWidget(field);
    panel->addCancelAndAction(
        s.cancel(), [tag] { OverlayDialog::dismiss(tag); }, s.confirm(), confirm, QStringLiteral("confirm"));

    OverlayDialog::show(m_tag, panel, OverlayOptions{}, context);
    // Requested after showing, so the dialog appears at once, with the last picture or an empty
    // frame.
    bloc->add(account::AccountSmsCodeEvent::getSmsCodeImageVerify(m_codeType));
}

} // namespace tessivane
