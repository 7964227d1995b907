/*
 * Builds the binding dialog and wires it to the AccountBindBloc found above context. The account
 * field and code widget send change events. The code link runs the image check through getCodeFor
 * and then sends a SendCodeEvent. The bind button sends a BindEvent with the page's external
 * identity. A listener copies sendingCode, loading and error text into the view. On bindState's
 * first switch to true, it signs the user in through AppBloc, closes the dialog and reports true.
 * Callbacks hold the bloc weakly and the view through QPointer, so they do nothing once either is
 * gone.
 */
#include "feature/account/bind/account_bind_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/bind/account_bind_bloc.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "feature/app/app_bloc.h"
#include "generated/l10n.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

constexpr int kBindWidth = 360;
constexpr QSize kBindFieldSize(320, 35);

} // namespace

AccountBindPage::AccountBindPage(QString tag, ExternalIdentity identity, std::function<void(bool)> onResult)
    : m_tag(std::move(tag))
    , m_identity(std::move(identity))
    , m_onResult(std::move(onResult))
{}

void AccountBindPage::show(QWidget *context) const
{
    const S &s = S::current();
    auto bloc = readShared<AccountBindBloc>(context);
    const QString tag = m_tag;
    const auto onResult = m_onResult;
    // Closing through the panel's own close path reports false; the bind path in the listener
    // reports true instead.
    auto *view = new AccountDialogPanel(kBindWidth, 260, QMargins(20, 20, 20, 20), [tag, onResult] {
        OverlayDialog::dismiss(tag);
        if (onResult) {
            onResult(false);
        }
    });
    view->setObjectName(QStringLiteral("account_bind_page"));
    auto *column = view->column();
    column->setSpacing(12);
    auto *title = accountTitleRow(s.account_bind(), view);
    title->addStretch(1);
    column->addLayout(title);
    auto *hint = new QLabel(s.account_bind_hint(), view);
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::grey()}).applyTo(hint);
    column->addWidget(hint);

    auto *account = new TextEditingController({}, view);
    // Callbacks capture only a weak reference, so the widgets don't keep a bloc alive after its
    // route ends, and taps after that do nothing.
    std::weak_ptr<AccountBindBloc> weak = bloc;
    auto *accountField = accountTextField(s.login_phone_email(), kBindFieldSize, 11, account, [weak](const QString &text) {
        // Text equal to the state's account sends no event.
        if (auto b = weak.lock(); b && b->state().account != text) {
            b->add(account::AccountBindEvent::accountChange(text));
        }
    }, view);
    accountField->setObjectName(QStringLiteral("account"));
    column->addWidget(accountField);
    QPointer<QWidget> self(view);
    auto *code = new AccountCodeWidget(
        10, kBindFieldSize,
        [weak](const QString &text) {
            if (auto b = weak.lock()) {
                b->add(account::AccountBindEvent::codeChange(text));
            }
        },
        [self, account, weak] {
            // The view may be gone by the time the code link fires; then no check is opened.
            if (!self) {
                return;
            }
            // getCodeFor gets the typed account and the phone hint. Its callback receives the
            // check's answer and session, which go into the SendCodeEvent along with the view
            // whose route counts down.
            getCodeFor(self, account->text(), CodeType::Bind, S::current().account_phone_input_hint(),
                       [self, weak](const QString &answer, const QString &session) {
                           if (auto b = weak.lock(); b && self) {
                               b->add(account::AccountBindEvent::sendCode(answer, session, self));
                           }
                       });
        },
        view);
    code->setObjectName(QStringLiteral("code"));
    column->addWidget(code);
    // Copied into the button's callback, which outlives this call.
    const ExternalIdentity identity = m_identity;
    auto *bind = new ButtonPrimaryWidget(s.account_bind_login(), [weak, identity] {
        if (auto b = weak.lock()) {
            b->add(account::AccountBindEvent::bind(identity));
        }
    }, kBindFieldSize.width(), kBindFieldSize.height(), 11);
    bind->setObjectName(QStringLiteral("bind"));
    column->addSpacing(4);
    column->addWidget(bind);

    // The page starts empty, and so does what a binding sends.
    bloc->add(account::AccountBindEvent::accountChange(QString()));
    bloc->add(account::AccountBindEvent::codeChange(QString()));
    bloc->listen(view, [view, code, tag, onResult](const account::AccountBindState &previous, const account::AccountBindState &current) {
        // Runs on every state change, before the early return, so the busy look follows
        // sendingCode even when nothing else changed.
        code->setBusy(current.sendingCode);
        if (previous.loadMsg == current.loadMsg && previous.errorMsg == current.errorMsg
            && previous.bindState == current.bindState) {
            return;
        }
        view->showLoading(current.loadMsg);
        view->showError(current.errorMsg);
        // Only the false-to-true edge acts, so later states with bindState still true neither
        // close the dialog nor report a second time.
        if (current.bindState && !previous.bindState) {
            // The user first, while the page still reaches the application; closing the
            // sign-in dialog below takes this page with it.
            if (current.client) {
                try {
                    // Without an AppBloc above the view, the sign-in is skipped silently, but the
                    // dialog still closes and reports true.
                    read<AppBloc>(view).add(app::AppEvent::loginStatusChange(current.client));
                } catch (const ProviderNotFoundException &) {
                }
            }
            OverlayDialog::dismiss(tag);
            if (onResult) {
                onResult(true);
            }
        }
    });
    // Shown under m_tag, the tag that dismiss() and both close paths use.
    OverlayDialog::show(m_tag, view, OverlayOptions{}, context);
}

void AccountBindPage::dismiss() const
{
    OverlayDialog::dismiss(m_tag);
}

} // namespace tessivane
