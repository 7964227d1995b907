/*
 * Builds the input widgets of the account screens. The password field keeps its line edit and a
 * TextEditingController in step in both directions: controller changes are pulled into the edit
 * and reported to onChanged, and typed text is pushed into the controller, which then signals
 * back. The code field accepts only digits and shows a get-code link driven by a CounterBloc,
 * looked up from the widget when it is first shown inside a provider. The logo column and
 * accountTextField only assemble shared widgets.
 */
#include "feature/account/widget/account_fields.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/code/counter_bloc.h"
#include "generated/l10n.h"
#include "widget/field_box.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_text_widget.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/text_input_formatter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

// With no controller given, the widget creates its own as a child. m_controller is a QPointer, so
// a caller's controller deleted first only stops the syncing.
AccountPasswordWidget::AccountPasswordWidget(const QString &hintText,
                                             bool readOnly,
                                             double fontSize,
                                             QSize size,
                                             TextEditingController *controller,
                                             std::function<void(const QString &)> onChanged,
                                             std::function<void()> onSubmit,
                                             QWidget *parent)
    : QWidget(parent)
    , m_controller(controller != nullptr ? controller : new TextEditingController({}, this))
    , m_onChanged(std::move(onChanged))
{
    setFixedSize(size);
    FieldBox *box = FieldBox::fill(this);
    box->setReadOnlyLook(readOnly);
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("password"));
    m_edit->setReadOnly(readOnly);
    m_edit->setPlaceholderText(hintText);
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(fontSize, {.color = WidgetColors::text()}));
    m_toggle = new SvgIcon(QStringLiteral("login_password_hide.svg"), QSize(14, 14), box);
    m_toggle->setObjectName(QStringLiteral("visibility"));
    // The eye flips visibility; the setPasswordVisible(false) call below sets the starting echo
    // mode and icon.
    onTap(m_toggle, [this] { setPasswordVisible(!m_visible); });

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 1, 8, 1);
    row->setSpacing(6);
    row->addWidget(m_edit, 1);
    row->addWidget(m_toggle);

    // pull copies in the controller's starting text before the signals are connected, so this
    // first fill reports nothing to onChanged.
    setPasswordVisible(false);
    pull();
    // Typing runs edit, then controller, then changed, then pull. pull finds the two texts equal
    // and leaves the edit and its cursor alone, while onChanged still hears the text once.
    connect(m_controller, &TextEditingController::changed, this, [this] {
        pull();
        if (m_onChanged) {
            m_onChanged(m_controller->text());
        }
    });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller) {
            m_controller->setText(text);
        }
    });
    // onSubmit is moved into the lambda; Return with no onSubmit does nothing.
    connect(m_edit, &QLineEdit::returnPressed, this, [onSubmit = std::move(onSubmit)] {
        if (onSubmit) {
            onSubmit();
        }
    });
}

// Each call sets echo mode, context menu, mouse handling and icon together from visible and the
// edit's read-only flag, so read-only has to be set on the edit before the first call, as the
// constructor does.
void AccountPasswordWidget::setPasswordVisible(bool visible)
{
    m_visible = visible;
    m_edit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // A hidden read-only password cannot be selected, so it cannot be copied out either.
    m_edit->setContextMenuPolicy(visible || !m_edit->isReadOnly() ? Qt::DefaultContextMenu
                                                                 : Qt::NoContextMenu);
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents, !visible && m_edit->isReadOnly());
    if (!visible && m_edit->isReadOnly()) {
        m_edit->deselect();
    }
    m_toggle->setName(visible ? QStringLiteral("login_password_show.svg") : QStringLiteral("login_password_hide.svg"));
}

// Copies only when the texts differ, so an unchanged text keeps the cursor and selection; if the
// controller is gone, the edit is left as it is.
void AccountPasswordWidget::pull()
{
    if (m_controller && m_edit->text() != m_controller->text()) {
        m_edit->setText(m_controller->text());
    }
}

// The link's font is one point larger than the field's. showSeconds(0) gives it the get-code text
// before any counter is found.
AccountCodeWidget::AccountCodeWidget(double fontSize,
                                     QSize size,
                                     std::function<void(const QString &)> onChanged,
                                     std::function<void()> onGetCode,
                                     QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_onGetCode(std::move(onGetCode))
{
    setFixedSize(size);
    FieldBox *box = FieldBox::fill(this);
    auto *edit = new FormattedLineEdit(box);
    edit->setInputFormatters({FilteringTextInputFormatter::digitsOnly()});
    m_edit = edit;
    m_edit->setObjectName(QStringLiteral("code"));
    m_edit->setPlaceholderText(S::current().code_input_hint());
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(fontSize, {.color = WidgetColors::text()}));
    m_link = new QLabel(box);
    m_link->setObjectName(QStringLiteral("get_code"));
    m_link->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(fontSize + 1, {.color = WidgetColors::primary()}).applyTo(m_link);
    onTap(m_link, [this] { pressGetCode(); });

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 1, 8, 1);
    row->setSpacing(6);
    row->addWidget(m_edit, 1);
    row->addWidget(m_link);
    showSeconds(0);
    // textChanged also fires for text set from code, unlike the password field's textEdited.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_onChanged) {
            m_onChanged(text);
        }
    });
}

QString AccountCodeWidget::text() const
{
    return m_edit->text();
}

QString AccountCodeWidget::linkText() const
{
    return m_link->text();
}

// m_seconds is the value last shown, so when no counter is found it stays at 0 and the link stays
// open.
void AccountCodeWidget::pressGetCode()
{
    if (m_seconds == 0 && !m_busy && m_onGetCode) {
        m_onGetCode();
    }
}

// Runs on every show but subscribes only once. m_listening is set only after read succeeds, so a
// field first shown outside the counter's scope tries again on its next show. Once subscribed, it
// sets the count to 0 and shows the counter's current state.
void AccountCodeWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_listening) {
        return;
    }
    // Found only once the field sits in its dialog, below the route that counts.
    try {
        CounterBloc &counter = read<CounterBloc>(this);
        m_listening = true;
        counter.listen(this, [this](const int &, const int &seconds) { showSeconds(seconds); });
        counter.add(account::CounterEvent::updateCountdown(0));
        showSeconds(counter.state());
    } catch (const ProviderNotFoundException &) {
        showSeconds(0);
    }
}

// Any value below 1, negatives included, counts as finished: the link reads the get-code text with
// a hand cursor, while 59 reads "59s" with an arrow cursor.
void AccountCodeWidget::showSeconds(int seconds)
{
    m_seconds = seconds;
    m_link->setText(seconds < 1 ? S::current().code_get() : QString::number(seconds) + QLatin1Char('s'));
    m_link->setCursor(seconds < 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Fixed at 300 wide with 20-pixel margins; the two equal stretches centre the large image in the
// space below the small logo.
AccountLogoWidget::AccountLogoWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("account_logo"));
    setFixedWidth(300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(new SvgIcon(QStringLiteral("zuno_logo.svg"), QSize(80, 28), this), 0, Qt::AlignLeft);
    column->addStretch(1);
    column->addWidget(new SvgIcon(QStringLiteral("login_logo.svg"), QSize(210, 210), this), 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// emailKeyboard changes only the keyboard kind to EmailAddress; the field is never read-only, and
// every other argument passes straight to InputTextWidget.
QWidget *accountTextField(const QString &hint,
                          QSize size,
                          double fontSize,
                          TextEditingController *controller,
                          std::function<void(const QString &)> onChanged,
                          QWidget *parent,
                          bool emailKeyboard)
{
    KeyboardType keyboard = KeyboardType::text();
    if (emailKeyboard) {
        keyboard.kind = KeyboardType::Kind::EmailAddress;
    }
    return new InputTextWidget(false, hint, keyboard, fontSize, false, std::move(onChanged), size, controller, {}, parent);
}

} // namespace tessivane
