/*
 * Builds the signed-in user's account page and two of its widgets: the nickname field with its
 * length counter and the round avatar that fetches and clips the profile picture. The page finds
 * the shared AccountUserBloc through its own widget, sends events to it through a weak pointer,
 * and draws the state once before listening for changes. Each change first goes to `render`, which
 * copies into the widgets only the fields that differ, then to `listen`, which runs one-off
 * effects: progress and tip messages, telling the main window about a new profile, and opening the
 * cancellation dialog. The Modify links and the cancel link open their dialogs through a QPointer,
 * so a destroyed page opens nothing.
 */
#include "feature/account/user/account_user_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/user/account_logout_dialog.h"
#include "feature/account/user/account_reset_nickname_dialog.h"
#include "feature/account/user/account_user_bloc.h"
#include "feature/account/user/account_user_reset_password_dialog.h"
#include "feature/account/user/account_user_trade_dialog.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "feature/app/app_bloc.h"
#include "common/portal_pages.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/button_text_widget.h"
#include "widget/field_box.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_text_widget.h"
#include "widget/network_image_loader.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QHostAddress>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Shared by the read-only fields, the nickname field and the password field, so the rows line up
// at 335 by 25.
constexpr QSize kUserFieldSize(335, 25);

/// A read-only framed field of the page.
InputTextWidget *readOnlyField(const QString &name, QWidget *parent)
{
    auto *field = new InputTextWidget(true, QString(), KeyboardType::text(), 10, false, {}, kUserFieldSize, nullptr, {}, parent);
    field->setObjectName(name);
    // `findChild` gives null when the field holds no FieldBox; the field then keeps its normal
    // look.
    if (auto *box = field->findChild<FieldBox *>()) {
        box->setReadOnlyLook(true);
    }
    return field;
}

/// A field with the page's "Modify" link after it.
QHBoxLayout *withModify(QWidget *field, const QString &name, std::function<void()> onModify, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    // Zero margins keep the field in line with the titles above it; the stretch added last keeps
    // field and link at the left instead of spreading them across the row.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    row->addWidget(field);
    auto *modify = new ButtonTextWidget(S::current().modify(),
                                        TextStyleBuilder::instance().build(11, {.color = WidgetColors::primary()}),
                                        std::move(onModify), parent);
    modify->setObjectName(name);
    row->addWidget(modify);
    row->addStretch(1);
    return row;
}

/// The white card the page's column sits on.
class AccountCard final : public QWidget
{
public:
    explicit AccountCard(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("account_card"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A rounded white rectangle with radius 6 and no outline; antialiasing smooths the
        // corners.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

AccountUserTitleWidget::AccountUserTitleWidget(const QString &title, QWidget *parent)
    : QLabel(title, parent)
{
    // Plain text, so a title containing markup characters is shown as typed.
    setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold}).applyTo(this);
}

AccountUserNicknameWidget::AccountUserNicknameWidget(QSize size, int maxLength, bool readOnly, QWidget *parent)
    : QWidget(parent)
    , m_maxLength(maxLength)
{
    setFixedSize(size);
    FieldBox *box = FieldBox::fill(this);
    box->setReadOnlyLook(readOnly);
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("nickname_text"));
    m_edit->setReadOnly(readOnly);
    m_edit->setPlaceholderText(S::current().account_nickname_input_hint());
    FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(10, {.color = WidgetColors::text()}));
    m_counter = new QLabel(box);
    m_counter->setObjectName(QStringLiteral("nickname_counter"));
    m_counter->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::hint()}).applyTo(m_counter);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 1, 8, 1);
    row->setSpacing(6);
    row->addWidget(m_edit, 1);
    row->addWidget(m_counter);
    // Typing stops at the maximum; a text put in from outside is shown whole.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.size() > m_maxLength) {
            const QSignalBlocker blocker(m_edit);
            m_edit->setText(text.left(m_maxLength));
        }
        count();
    });
    // Sets the counter before anything is typed, for example "0/16".
    count();
}

void AccountUserNicknameWidget::setText(const QString &text)
{
    m_edit->setText(text);
    // Puts the cursor at the start, so a nickname wider than the field shows its beginning.
    m_edit->setCursorPosition(0);
    count();
}

QString AccountUserNicknameWidget::text() const
{
    return m_edit->text();
}

QString AccountUserNicknameWidget::counterText() const
{
    return m_counter->text();
}

void AccountUserNicknameWidget::count()
{
    // Counts UTF-16 units of the text, so "Ann" with a maximum of 16 gives "3/16".
    m_counter->setText(QStringLiteral("%1/%2").arg(m_edit->text().size()).arg(m_maxLength));
}

AccountUserAvatar::AccountUserAvatar(std::function<void(bool)> onHover, std::function<void()> onClick, QWidget *parent)
    : QWidget(parent)
    , m_onHover(std::move(onHover))
    , m_onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("avatar"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    TextStyleBuilder::instance().build(9).applyTo(this);
}

bool AccountUserAvatar::isFetchable(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()) {
        return false;
    }
    if (scheme == QLatin1String("https")) {
        return true;
    }
    if (scheme != QLatin1String("http")) {
        return false;
    }
    const QString host = address.host();
    const QHostAddress ip(host);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (!ip.isNull() && ip.isLoopback());
}

void AccountUserAvatar::setAddress(const QString &address)
{
    // The same address asks for nothing, so the repeated renders of one profile start no new
    // fetch.
    if (address == m_address) {
        return;
    }
    m_address = address;
    // The old picture is dropped first, so the packaged picture shows while the new one loads and
    // stays when the address is empty or not fetchable.
    m_picture = QImage();
    update();
    const QUrl url(address);
    if (address.isEmpty() || !isFetchable(url)) {
        return;
    }
    // Decoded for the circle it covers, at this screen's pixels.
    const QSize drawn = (QSizeF(size()) * devicePixelRatioF()).toSize();
    NetworkImageLoader::instance().load(
        url,
        drawn,
        this,
        [this, address](const QImage &image) {
            // An answer for an address replaced in the meantime is thrown away, so a slow older
            // fetch never overwrites a newer picture.
            if (address == m_address) {
                m_picture = image;
                update();
            }
        },
        Qt::KeepAspectRatioByExpanding);
}

void AccountUserAvatar::setCovered(bool covered)
{
    if (covered != m_covered) {
        m_covered = covered;
        update();
    }
}

void AccountUserAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, kSize, kSize);
    QPainterPath round;
    round.addEllipse(circle);
    // The round clip makes the picture, the packaged icon and the dark cover all round.
    painter.setClipPath(round);
    if (!m_picture.isNull()) {
        // The image fills the circle and is centred, with the overflow clipped: 200 by 100 becomes
        // 126 by 63, drawn from x -31.5, so both sides are cut equally.
        const QSizeF shown = QSizeF(m_picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(circle.center().x() - shown.width() / 2, circle.center().y() - shown.height() / 2,
                                 shown.width(), shown.height()),
                          m_picture);
    } else {
        painter.drawPixmap(circle.toRect(), SvgIcon::pixmap(QStringLiteral("user_avatar_login.svg"), circle.size().toSize(),
                                                            devicePixelRatioF()));
    }
    if (m_covered) {
        // Black at alpha 77 of 255, about 30 percent, dims the picture under the text.
        painter.fillRect(circle, QColor(0, 0, 0, 77));
        painter.setPen(Qt::white);
        // A 6-pixel inset on each side keeps the wrapped text inside the circle's width.
        painter.drawText(circle.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         S::current().account_change_avatar());
    }
}

void AccountUserAvatar::enterEvent(QEnterEvent *)
{
    if (m_onHover) {
        m_onHover(true);
    }
}

void AccountUserAvatar::leaveEvent(QEvent *)
{
    if (m_onHover) {
        m_onHover(false);
    }
}

void AccountUserAvatar::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted whatever the button, so it does not reach the parent; only the left
    // button calls `onClick`.
    event->accept();
    if (event->button() == Qt::LeftButton && m_onClick) {
        m_onClick();
    }
}

AccountUserPage::AccountUserPage(QWidget *parent)
    : QWidget(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("account_user_page"));
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());
    const S &s = S::current();
    const auto bloc = readShared<AccountUserBloc>(this);
    // Holds the bloc weakly: an event sent by a closure that outlives the bloc is dropped.
    const auto send = [weak = std::weak_ptr<AccountUserBloc>(bloc)](AccountUserEvent event) {
        if (auto b = weak.lock()) {
            b->add(std::move(event));
        }
    };
    QPointer<AccountUserPage> self(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    auto *card = new AccountCard(this);
    outer->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(40, 30, 40, 30);
    column->setSpacing(0);

    // Hover and click only send events; the dark cover shows when the state's `isShowEditAvatar`
    // comes back through `render`.
    m_avatar = new AccountUserAvatar([send](bool over) { send(AccountUserEvent::showEditAvatar(over)); },
                                     [send] { send(AccountUserEvent::clickAvatarChanged()); }, card);
    column->addWidget(m_avatar);

    // Gives every titled row 18 pixels above its title and 8 between the title and its field.
    const auto title = [column, card](const QString &text) {
        column->addSpacing(18);
        column->addWidget(new AccountUserTitleWidget(text, card));
        column->addSpacing(8);
    };
    title(s.account_nickname());
    // Read-only with a limit of 16; the nickname is changed only in its dialog.
    m_nickname = new AccountUserNicknameWidget(kUserFieldSize, 16, true, card);
    m_nickname->setObjectName(QStringLiteral("nickname"));
    column->addLayout(withModify(m_nickname, QStringLiteral("modify_nickname"), [self] {
        if (self) {
            AccountResetNicknameDialog().show(self);
        }
    }, card));

    title(s.account());
    m_account = readOnlyField(QStringLiteral("account"), card);
    column->addWidget(m_account);

    title(s.account_password());
    // The password row gets a new empty controller, since the page holds no password to show; only
    // its Modify link acts.
    auto *password = new AccountPasswordWidget(QString(), true, 10, kUserFieldSize, new TextEditingController({}, card), {}, {}, card);
    password->setObjectName(QStringLiteral("password"));
    column->addLayout(withModify(password, QStringLiteral("modify_password"), [self] {
        if (self) {
            AccountUserResetPasswordDialog(OverlayDialog::newTag()).show(self);
        }
    }, card));

    title(s.account_trade());
    m_trade = readOnlyField(QStringLiteral("trade"), card);
    column->addLayout(withModify(m_trade, QStringLiteral("modify_trade"), [self] {
        if (self) {
            AccountUserTradeDialog(OverlayDialog::newTag()).show(self);
        }
    }, card));
    // The field for the user's own industry text sits under the industry row; `render` decides
    // whether it shows.
    m_ownTrade = readOnlyField(QStringLiteral("own_trade"), card);
    column->addSpacing(10);
    column->addWidget(m_ownTrade);

    column->addSpacing(24);
    auto *cancel = accountLink(s.account_logout(), 11, [self] {
        if (self) {
            self->askCancellation();
        }
    }, card);
    cancel->setObjectName(QStringLiteral("cancel_account"));
    column->addWidget(cancel, 0, Qt::AlignLeft);
    // Every field of the page only shows a value (changes go through the dialogs): none takes
    // the focus, so the page never opens with a value selected in a focus frame.
    for (QLineEdit *edit : card->findChildren<QLineEdit *>()) {
        edit->setFocusPolicy(Qt::NoFocus);
    }

    // The same state on both sides with `first` true runs every branch once, whatever the
    // comparisons would say.
    render(bloc->state(), bloc->state(), true);
    // `render` runs before `listen`, so the widgets hold the new values before the messages and
    // dialogs that react to them.
    bloc->listen(this, [this](const AccountUserState &previous, const AccountUserState &current) {
        render(previous, current, false);
        listen(previous, current);
    });
    // Opening: the current user, the profile, the industries.
    bloc->add(AccountUserEvent::clientEntityChange(read<AppBloc>(this).state().currentUser));
    bloc->add(AccountUserEvent::getUserInfo());
    bloc->add(AccountUserEvent::getTradeList());
}

AccountUserPage::~AccountUserPage()
{
    // Both overlays are dismissed before the unique pointers destroy them.
    m_progress->dismiss();
    m_tip->dismiss();
}

void AccountUserPage::render(const AccountUserState &previous, const AccountUserState &current, bool first)
{
    // The profile is compared by pointer, so every load refreshes avatar and nickname; with no
    // profile the avatar falls back to the packaged picture and the nickname empties.
    if (first || previous.userInfoData != current.userInfoData) {
        m_avatar->setAddress(current.userInfoData ? current.userInfoData->headPic : QString());
        m_nickname->setText(current.userInfoData ? current.userInfoData->nickname : QString());
    }
    if (first || previous.isShowEditAvatar != current.isShowEditAvatar) {
        m_avatar->setCovered(current.isShowEditAvatar);
    }
    if (first || previous.clientEntity != current.clientEntity) {
        // The phone number when it is set and not empty, else the e-mail address, else empty.
        m_account->controller()->setText(AccountUserState::accountOf(current.clientEntity.get()));
    }
    // A new profile refreshes the industry name too, even when `tradeName` itself is equal.
    if (first || previous.userInfoData != current.userInfoData || previous.tradeName != current.tradeName) {
        m_trade->controller()->setText(current.tradeName);
    }
    if (first || previous.tradeId != current.tradeId || previous.customTrade != current.customTrade) {
        m_ownTrade->controller()->setText(current.customTrade);
        // An empty `tradeId` does not equal 0, so the own-industry field stays hidden until the
        // industry list has matched the profile and the match is the entry that takes the user's
        // own text.
        m_ownTrade->setVisible(current.tradeId == 0);
    }
}

void AccountUserPage::listen(const AccountUserState &previous, const AccountUserState &current)
{
    // A profile cleared to null does not count, so the main window is told only when a new profile
    // arrives.
    const bool profileReplaced = current.userInfoData && previous.userInfoData != current.userInfoData;
    // Nothing this method reacts to has changed.
    if (previous.loadingMsg == current.loadingMsg && previous.errorMsg == current.errorMsg && !profileReplaced
        && previous.isShowLogoutDialog == current.isShowLogoutDialog) {
        return;
    }
    if (previous.loadingMsg != current.loadingMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadingMsg, current.errorMsg);
    }
    if (profileReplaced) {
        // The main window's user box shows the new picture and nickname.
        PortalPages::userInfoChanged(this);
    }
    // Reacts only when the request turns on, then sends `false` back so the request is reset.
    if (current.isShowLogoutDialog && !previous.isShowLogoutDialog) {
        AccountLogoutDialog(OverlayDialog::newTag()).show(this);
        AccountUserEvent::showLogoutAccount(false).send(this);
    }
}

// Asks for confirmation; Cancel sends `showLogoutAccount(false)`, confirm sends `true`, and
// neither sends once the page is gone.
void AccountUserPage::askCancellation()
{
    QPointer<AccountUserPage> self(this);
    const auto answer = [self](bool confirmed) {
        if (self) {
            AccountUserEvent::showLogoutAccount(confirmed).send(self);
        }
    };
    HintConfirmDialog(OverlayDialog::newTag(), S::current().account_logout_hint(), std::nullopt,
                      [answer] { answer(false); }, [answer] { answer(true); })
        .show(this);
}

} // namespace tessivane
