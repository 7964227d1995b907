/*
 * Builds the sign-in dialog: LoginView is a panel shown through OverlayDialog under a tag and
 * bound to the AccountLoginBloc read from the context. Typed text reaches the bloc through the
 * controllers' changed signals, taps queue events, and react() turns each state change into a
 * rebuilt secret field, updated tabs, account field and checkbox, the loading overlay, error tip,
 * policy prompt and bind page. The view closes itself when the bloc reports a new signed-in client
 * or AppBloc a new current user. AccountLoginDialog only holds a tag; each show builds a fresh
 * view.
 */
#include "feature/account/login/account_login_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/bind/account_bind_page.h"
#include "feature/account/login/account_login_bloc.h"
#include "feature/account/register/account_register_dialog.h"
#include "feature/account/reset/account_reset_dialog.h"
#include "feature/account/third/google_sign_in.h"
#include "feature/account/third/third_party_settings.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "feature/account/widget/account_policy_widget.h"
#include "feature/app/app_bloc.h"
#include "generated/l10n.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/rice_text_widget.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// The panel is 280 wide; minus 20 of margin on each side that leaves kInner, 240, the width of
// fields, button and rows.
constexpr int kLoginWidth = 280;
constexpr int kInner = 240;
constexpr QSize kLoginFieldSize(kInner, 28);

struct LoginTypeModel
{
    const char *icon;
    ThirdPartyLoginType type;
};

/// The external sign-ins, in the order of their row.
constexpr LoginTypeModel loginTypes[] = {
    {"icon_login_wechat", ThirdPartyLoginType::Wechat},
    {"icon_login_qq", ThirdPartyLoginType::Qq},
    {"icon_login_google", ThirdPartyLoginType::Google},
    {"icon_login_apple", ThirdPartyLoginType::Apple},
};

QFrame *thinLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #DCDFE6;"));
    return line;
}

class LoginView final : public AccountDialogPanel
{
public:
    LoginView(QString tag, QWidget *context);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void buildSecretField(account::LoginType type);
    void showTabs(account::LoginType type);
    void react(const account::AccountLoginState &previous, const account::AccountLoginState &current);
    void close() const { OverlayDialog::dismiss(m_tag); }

    QString m_tag;
    std::shared_ptr<AccountLoginBloc> m_bloc;
    TextEditingController *m_account;
    TextEditingController *m_password;
    PolicyAgreeController *m_policy;
    AccountPolicyConfirmDialog m_policyPrompt;
    GoogleSignIn *m_google;
    QLabel *m_passwordTab = nullptr;
    QLabel *m_codeTab = nullptr;
    QVBoxLayout *m_secretSlot = nullptr;
    // The password or code widget now in m_secretSlot; m_codeField points at the same widget only
    // in code mode.
    QWidget *m_secretField = nullptr;
    AccountCodeWidget *m_codeField = nullptr;
    bool m_opened = false;
};

LoginView::LoginView(QString tag, QWidget *context)
    : AccountDialogPanel(kLoginWidth, 0, QMargins(20, 20, 20, 20), [this] { close(); })
    , m_tag(std::move(tag))
    , m_bloc(readShared<AccountLoginBloc>(context))
    , m_account(new TextEditingController({}, this))
    , m_password(new TextEditingController({}, this))
    , m_policy(new PolicyAgreeController(this))
    , m_policyPrompt([this] { m_bloc->add(account::AccountLoginEvent::disagreePolicy()); },
                     [this] { m_bloc->add(account::AccountLoginEvent::agreePolicyAndLogin()); })
    , m_google(new GoogleSignIn(ThirdPartySettings::current(), this))
{
    setObjectName(QStringLiteral("account_login_dialog"));
    setFocusPolicy(Qt::StrongFocus);
    // A second opening over the same route starts with empty fields and an empty password.
    m_bloc->add(account::AccountLoginEvent::passwordChange(QString()));
    build();
    connect(m_account, &TextEditingController::changed, this, [this] {
        // Only text that differs from the state goes back, so setText from react() sends nothing
        // again.
        if (m_account->text() != m_bloc->state().account) {
            m_bloc->add(account::AccountLoginEvent::accountChange(m_account->text()));
        }
    });
    connect(m_password, &TextEditingController::changed, this, [this] {
        // In code mode the code field reports the code itself, so the hidden password controller
        // must not overwrite the state's secret.
        if (m_bloc->state().loginType == account::LoginType::Password && m_password->text() != m_bloc->state().password) {
            m_bloc->add(account::AccountLoginEvent::passwordChange(m_password->text()));
        }
    });
    // Set after the connection; the text then equals the state, so no event goes back.
    m_account->setText(m_bloc->state().account);
    m_policy->setValue(m_bloc->state().policyChecked);
    m_bloc->listen(this, [this](const account::AccountLoginState &previous, const account::AccountLoginState &current) {
        react(previous, current);
    });
    // A context without an AppBloc is allowed; the view then closes only from its own success
    // path.
    try {
        read<AppBloc>(context).listen(this, [this](const app::AppState &previous, const app::AppState &current) {
            if (current.currentUser && current.currentUser != previous.currentUser) {
                close();
            }
        });
    } catch (const ProviderNotFoundException &) {
    }
    connect(m_google, &GoogleSignIn::accountChanged, this, [this](const ExternalIdentity &identity) {
        m_bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Google, identity.openid));
    });
    // Any account this reports comes through the same accountChanged path as a tapped Google
    // sign-in.
    m_google->signInSilently();
}

void LoginView::build()
{
    const S &s = S::current();
    auto *column = static_cast<QVBoxLayout *>(this->column());
    column->setSpacing(12);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(16);
    m_passwordTab = new QLabel(s.login_account_title(), this);
    m_passwordTab->setObjectName(QStringLiteral("tab_password"));
    m_codeTab = new QLabel(s.login_code(), this);
    m_codeTab->setObjectName(QStringLiteral("tab_code"));
    onTap(m_passwordTab, [this] {
        // Switching to Password sends the password field's text, to code an empty string, so the
        // state's secret is what the newly shown field holds.
        m_bloc->add(account::AccountLoginEvent::changeLoginType(account::LoginType::Password, m_password->text()));
    });
    onTap(m_codeTab, [this] { m_bloc->add(account::AccountLoginEvent::changeLoginType(account::LoginType::MsgCode, QString())); });
    tabs->addWidget(m_passwordTab);
    tabs->addWidget(m_codeTab);
    tabs->addStretch(1);
    column->addLayout(tabs);
    column->addSpacing(4);

    auto *account
        = accountTextField(s.login_phone_email(), kLoginFieldSize, 10, m_account, {}, this);
    account->setObjectName(QStringLiteral("account"));
    column->addWidget(account);
    m_secretSlot = new QVBoxLayout;
    m_secretSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_secretSlot);
    // The type is read from the bloc, so a reopened dialog shows the tab last used.
    buildSecretField(m_bloc->state().loginType);
    showTabs(m_bloc->state().loginType);

    auto *login = new ButtonPrimaryWidget(s.login(), [this] { m_bloc->add(account::AccountLoginEvent::loginProcess()); },
                                          kInner, 28, 11);
    login->setObjectName(QStringLiteral("login"));
    column->addWidget(login);

    auto *policy = new AccountPolicyWidget(kInner, 9, m_policy, [this](bool) {
        m_bloc->add(account::AccountLoginEvent::policyCheckedChange());
    }, this);
    column->addWidget(policy);

    auto *separator = new QHBoxLayout;
    separator->setSpacing(8);
    auto *third = new QLabel(s.login_third(), this);
    third->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::hint()}).applyTo(third);
    separator->addWidget(thinLine(this), 1, Qt::AlignVCenter);
    separator->addWidget(third);
    separator->addWidget(thinLine(this), 1, Qt::AlignVCenter);
    column->addLayout(separator);

    auto *icons = new QHBoxLayout;
    icons->setSpacing(20);
    icons->addStretch(1);
    for (const LoginTypeModel &entry : loginTypes) {
        auto *icon = new SvgIcon(QString::fromLatin1(entry.icon) + QStringLiteral(".svg"), QSize(30, 30), this);
        icon->setObjectName(QString::fromLatin1(entry.icon));
        const ThirdPartyLoginType type = entry.type;
        if (!ThirdPartySettings::current().isConfigured(type)) {
            // Nothing here serves this sign-in: shown, but pale and without a tap.
            auto *pale = new QGraphicsOpacityEffect(icon);
            pale->setOpacity(0.3);
            icon->setGraphicsEffect(pale);
            icon->setEnabled(false);
            icon->setToolTip(s.login_third());
        } else if (type == ThirdPartyLoginType::Google) {
            // Google goes through GoogleSignIn, which answers via accountChanged; WeChat, QQ and
            // Apple are handled in the bloc.
            onTap(icon, [this] { m_google->signIn(); });
        } else {
            onTap(icon, [this, type] { m_bloc->add(account::AccountLoginEvent::thirdPartyLogin(type)); });
        }
        icons->addWidget(icon);
    }
    icons->addStretch(1);
    column->addLayout(icons);

    // The links capture a QPointer, so a tap after the view is gone opens nothing.
    QPointer<LoginView> self(this);
    auto *registerLine = new RiceTextWidget(
        Qt::AlignLeft | Qt::AlignVCenter,
        s.no_account_register_now(s.register_now()),
        TextStyleBuilder::instance().build(10, {.color = WidgetColors::hint()}),
        TextStyleBuilder::instance().build(10, {.color = WidgetColors::primary()}),
        {std::make_shared<ContentLink>(s.register_now(), [self] {
            if (self) {
                AccountRegisterDialog(OverlayDialog::newTag()).show(self);
            }
        })},
        this);
    registerLine->setObjectName(QStringLiteral("register_now"));
    registerLine->setMaxLines(1);
    auto *forget = accountLink(s.login_forget_password(), 10, [self] {
        if (self) {
            AccountResetDialog(OverlayDialog::newTag()).show(self);
        }
    }, this);
    forget->setObjectName(QStringLiteral("forget_password"));
    // One row when both fit beside each other; otherwise (English) each centred on a line of
    // its own.
    constexpr int kGap = 6;
    if (registerLine->sizeHint().width() + kGap + forget->sizeHint().width() <= kInner) {
        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(kGap);
        bottom->addWidget(registerLine, 1);
        bottom->addWidget(forget, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addLayout(bottom);
    } else {
        auto *bottom = new QVBoxLayout;
        bottom->setSpacing(kGap);
        registerLine->setFixedWidth(registerLine->sizeHint().width());
        bottom->addWidget(registerLine, 0, Qt::AlignHCenter);
        bottom->addWidget(forget, 0, Qt::AlignHCenter);
        column->addLayout(bottom);
    }
}

void LoginView::buildSecretField(account::LoginType type)
{
    // The old field is hidden at once and deleted later by the event loop; m_codeField is reset
    // with it so react() never reaches a deleted code field.
    if (m_secretField) {
        m_secretField->hide();
        m_secretField->deleteLater();
        m_secretField = nullptr;
        m_codeField = nullptr;
    }
    const S &s = S::current();
    if (type == account::LoginType::Password) {
        m_secretField = new AccountPasswordWidget(s.account_password(), false, 10, kLoginFieldSize, m_password, {},
                                                  [this] { m_bloc->add(account::AccountLoginEvent::loginProcess()); }, this);
    } else {
        QPointer<LoginView> self(this);
        m_codeField = new AccountCodeWidget(
            9, kLoginFieldSize,
            [this](const QString &code) { m_bloc->add(account::AccountLoginEvent::passwordChange(code)); },
            [self] {
                if (!self) {
                    return;
                }
                // The answer and session it hands back are queued in sendCode, with the view as
                // context.
                getCodeFor(self, self->m_account->text(), CodeType::Login, S::current().account_phone_input_hint(),
                           [self](const QString &answer, const QString &session) {
                               if (self) {
                                   self->m_bloc->add(account::AccountLoginEvent::sendCode(self, answer, session));
                               }
                           });
            },
            this);
        // A new code field takes the current sending flag, so switching tabs during a send keeps
        // it busy.
        m_codeField->setBusy(m_bloc->state().sendingCode);
        m_secretField = m_codeField;
    }
    m_secretField->setObjectName(QStringLiteral("secret"));
    m_secretSlot->addWidget(m_secretField);
}

void LoginView::showTabs(account::LoginType type)
{
    const TextStyleBuilder &styles = TextStyleBuilder::instance();
    const auto style = [&styles](bool current) {
        // Both tabs are 13 and bold; only the colour marks the current one.
        return styles.build(13, {.color = current ? WidgetColors::primary() : WidgetColors::text(), .fontWeight = QFont::Bold});
    };
    style(type == account::LoginType::Password).applyTo(m_passwordTab);
    style(type == account::LoginType::MsgCode).applyTo(m_codeTab);
}

void LoginView::react(const account::AccountLoginState &previous, const account::AccountLoginState &current)
{
    if (previous.loginType != current.loginType) {
        buildSecretField(current.loginType);
        showTabs(current.loginType);
    }
    // Only a change of the state's account is copied back, and only when the field differs, so the
    // user's own edits are not set again.
    if (previous.account != current.account && m_account->text() != current.account) {
        m_account->setText(current.account);
    }
    if (m_codeField) {
        m_codeField->setBusy(current.sendingCode);
    }
    m_policy->setValue(current.policyChecked);
    // A sign-in counts only when loginClient is set and differs from before, so the same client is
    // not announced twice.
    const bool client = current.loginClient && current.loginClient != previous.loginClient;
    // When nothing shown here changed, the overlay, tip and prompts are left alone; an identical
    // errorMsg is therefore not shown again, which is why the bloc clears it before a retry.
    if (previous.loadMsg == current.loadMsg && previous.errorMsg == current.errorMsg
        && previous.showPolicyConfirm == current.showPolicyConfirm && previous.showBind == current.showBind && !client) {
        return;
    }
    showLoading(current.loadMsg);
    showError(current.errorMsg);
    if (current.showPolicyConfirm) {
        m_policyPrompt.show(this);
    } else {
        m_policyPrompt.dismiss();
    }
    if (client) {
        accountNotice(this, NoticeKind::Success, S::current().login_success());
        // The AppBloc event may close this view through the listener set in the constructor; the
        // QPointer tells whether it still exists before close() runs.
        QPointer<LoginView> self(this);
        try {
            read<AppBloc>(this).add(app::AppEvent::loginStatusChange(current.loginClient));
        } catch (const ProviderNotFoundException &) {
        }
        if (self) {
            close();
        }
        return;
    }
    // The bind page opens only as showBind turns on, and only with a known external kind.
    if (current.showBind && !previous.showBind && current.thirdPartyLoginType) {
        QPointer<LoginView> self(this);
        const QString tag = m_tag;
        std::weak_ptr<AccountLoginBloc> bloc = m_bloc;
        AccountBindPage(OverlayDialog::newTag(), ExternalIdentity{*current.thirdPartyLoginType, current.openid},
                        [bloc, tag](bool) {
                            if (auto b = bloc.lock()) {
                                b->add(account::AccountLoginEvent::bindChange());
                            }
                            OverlayDialog::dismiss(tag);
                        })
            .show(this);
    }
}

void LoginView::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter anywhere in the panel submits, as the button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_bloc->add(account::AccountLoginEvent::loginProcess());
        return;
    }
    AccountDialogPanel::keyPressEvent(event);
}

void LoginView::showEvent(QShowEvent *event)
{
    AccountDialogPanel::showEvent(event);
    // Focus is taken only at the first show, so the panel receives keys from the start without
    // taking focus back on later shows.
    if (!m_opened) {
        m_opened = true;
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

AccountLoginDialog::AccountLoginDialog(QString tag)
    : m_tag(std::move(tag))
{}

QFuture<void> AccountLoginDialog::show(QWidget *context) const
{
    // A new view per show, reading the bloc from context; the value the overlay returns is
    // discarded.
    auto *view = new LoginView(m_tag, context);
    return OverlayDialog::show(m_tag, view, OverlayOptions{}, context).then([](const std::any &) {});
}

void AccountLoginDialog::dismiss() const
{
    OverlayDialog::dismiss(m_tag);
}

QString AccountLoginDialog::open(QWidget *context)
{
    // A fresh tag per call, returned so the caller can dismiss this dialog later.
    AccountLoginDialog dialog(OverlayDialog::newTag());
    dialog.show(context);
    return dialog.tag();
}

} // namespace tessivane
