/*
 * A numeric field built from a `FormattedLineEdit` that filters keystrokes by input type, plus two
 * stepper arrows that add or subtract a per-type step. Text moves both ways between the field and
 * an optional `InputValueNotifier`. The notifier's value is pushed in with `setEditingValue`,
 * which skips the formatters, while typing, commits and steps write back through `setValue`. A
 * commit, triggered by Enter or by focus loss, clamps and rounds the text into the type's normal
 * form through `commitValue`. A held arrow switches from one step on release to a 200 ms repeat
 * timer owned by the widget.
 */
#include "widget/input_count_widget.h"

#include "common/text_style_builder.h"
#include "widget/field_box.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_value_notifier.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <zuno_editor/file/template_number_format.h>

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace tessivane {

namespace {

constexpr int kLongPressMs = 500; // a press held this long becomes a long press
constexpr int kRepeatMs = 200;    // one step per tick of a held arrow
constexpr int kArrowWidth = 20;
constexpr int kArrowHeight = 8;
constexpr double kMinFontSize = 6;
constexpr double kMaxFontSize = 100;

/// A decimal number with optional sign, point and exponent, blanks allowed around it.
std::optional<double> parseDecimal(const QString &text)
{
    // Accepts "12", "12.", ".5" and "1e3" but not "." alone or "1e"; the text is trimmed first, so
    // surrounding blanks pass.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    const double value = trimmed.toDouble();
    // A non-finite value is refused, so callers only ever get a finite number.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

/// A typed text the owner does not see until the field commits it.
bool heldBack(InputType type, const QString &text)
{
    const std::optional<double> value = parseDecimal(text);
    // Only a font size that parses and lies below 6 is held back, e.g. "1" is held while "12" is
    // passed on. Empty or unparsable font text, and any text of the other types, is passed on.
    return type == InputType::FontSize && value && *value < kMinFontSize;
}

/// The largest whole number not above `value`, as whole-number text.
QString floorText(double value)
{
    const double floored = std::floor(value);
    // Clamping before the cast keeps the value inside the qint64 range (just under 2^63, about
    // 9.223e18), because converting an out-of-range double to an integer is undefined.
    constexpr double limit = 9.2e18; // stay inside a 64-bit integer
    return QString::number(static_cast<qint64>(std::clamp(floored, -limit, limit)));
}

/// `value` with exactly `digits` decimals, rounded from its exact binary value; a value exactly
/// halfway goes away from zero.
QString fixedText(double value, int digits)
{
    // The sign is taken off here and added back at the end, so the digit rounding below only ever
    // handles a non-negative number.
    const bool negative = value < 0;
    // Every double this field keeps (at most 1000) is written out exactly with 80 decimals.
    const QString exact = QString::asprintf("%.80f", std::fabs(value));
    const qsizetype point = exact.indexOf(QLatin1Char('.'));
    // `kept` is the integer digits followed by the first `digits` decimals, as one digit string,
    // and the decimal after them decides rounding. For example, 0.15 prints as 0.14999…, so one
    // decimal gives kept "01", next digit '4', result "0.1".
    QString kept = exact.left(point) + exact.mid(point + 1, digits);
    const bool roundUp = exact.at(point + 1 + digits) >= QLatin1Char('5');
    if (roundUp) {
        // The carry runs leftwards and turns trailing 9s into 0s. If every digit was 9, a leading
        // 1 is added: 9.96 at one decimal gives kept "99", next digit '6', then "00", then "100",
        // so the result is "10.0".
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
        } else {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        }
    }
    // `kept` always has at least `digits` + 1 characters, since the integer part prints as at
    // least "0". The last `digits` characters become the decimals.
    QString result = digits > 0 ? kept.left(kept.size() - digits) + QLatin1Char('.')
                                      + kept.right(digits)
                                : kept;
    // A result with no nonzero digit loses its sign, so -0.04 at one decimal gives "0.0" rather
    // than "-0.0".
    const bool zero = !result.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + result : result;
}

} // namespace

/// One stepper arrow: a press performs one step on release; a press held long enough starts the
/// repeat of its owner instead, which stops on release.
class StepperArrow final : public QWidget
{
public:
    StepperArrow(const QString &icon,
                 std::function<void()> onTap,
                 std::function<void()> onLongPressStart,
                 std::function<void()> onLongPressEnd,
                 QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_onLongPressStart(std::move(onLongPressStart))
        , m_onLongPressEnd(std::move(onLongPressEnd))
    {
        // The SVG child ignores the mouse, so presses reach this widget and its press timer.
        setFixedSize(kArrowWidth, kArrowHeight);
        setCursor(Qt::PointingHandCursor);
        auto *picture = new SvgIcon(icon, QSize(kArrowWidth, kArrowHeight), this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pressTimer.setSingleShot(true);
        m_pressTimer.setInterval(kLongPressMs);
        // The single-shot timer firing while the button is still down turns the press into a long
        // press and starts the owner's repeat.
        connect(&m_pressTimer, &QTimer::timeout, this, [this] {
            m_longPress = true;
            m_onLongPressStart();
        });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // Each press starts undecided; only the timer can turn it into a long press.
        m_longPress = false;
        m_pressTimer.start();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // Releasing a long press ends the repeat and adds no extra tap.
        if (m_longPress) {
            m_longPress = false;
            m_onLongPressEnd();
            return;
        }
        // A tap counts only when the release comes within 500 ms and lands inside the arrow, so
        // dragging off the arrow before letting go cancels it.
        if (m_pressTimer.isActive()) {
            m_pressTimer.stop();
            if (rect().contains(event->position().toPoint())) {
                m_onTap();
            }
        }
    }

    void hideEvent(QHideEvent *) override
    {
        // The release may never arrive once the arrow is hidden, so a pending press is dropped
        // here and a running repeat is ended.
        m_pressTimer.stop();
        if (m_longPress) {
            m_longPress = false;
            m_onLongPressEnd();
        }
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPressStart;
    std::function<void()> m_onLongPressEnd;
    QTimer m_pressTimer;
    bool m_longPress = false;
};

InputCountWidget::InputCountWidget(QSize size,
                                   const QString &hintText,
                                   bool readOnly,
                                   InputType inputType,
                                   InputValueNotifier *valueNotifier,
                                   const QString &refreshKey,
                                   bool showArrows,
                                   QWidget *parent)
    : QWidget(parent)
    , m_inputType(inputType)
    , m_notifier(valueNotifier)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);

    m_edit = new FormattedLineEdit(this);
    m_edit->setReadOnly(readOnly);
    m_edit->setPlaceholderText(hintText);
    FieldBox::styleEditor(
        m_edit, TextStyleBuilder::instance().build(10, {.color = WidgetColors::text(), .fontWeight = QFont::Bold}));
    m_edit->installEventFilter(this);
    // Any focus change in the application repaints the box, so the frame's focus look follows the
    // field.
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });

    auto *row = new QHBoxLayout(this);
    // The right margin shrinks from 6 to 2 when the arrows take that edge.
    row->setContentsMargins(6, 1, showArrows ? 2 : 6, 1);
    row->setSpacing(2);
    row->addWidget(m_edit, 1);

    m_up = new StepperArrow(
        QStringLiteral("arrow_solid_up.svg"),
        [this] { stepOnce(ValueChangeType::Add); },
        [this] { onLongPressStart(ValueChangeType::Add); },
        [this] { onLongPressEnd(); },
        this);
    m_down = new StepperArrow(
        QStringLiteral("arrow_solid_down.svg"),
        [this] { stepOnce(ValueChangeType::Sub); },
        [this] { onLongPressStart(ValueChangeType::Sub); },
        [this] { onLongPressEnd(); },
        this);
    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(2);
    // The stretches above and below keep the arrow pair centred vertically in the row.
    arrows->addStretch();
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    arrows->addStretch();
    row->addLayout(arrows);
    m_up->setVisible(showArrows);
    m_down->setVisible(showArrows);

    // This timer is not single-shot: it steps every 200 ms until `onLongPressEnd` stops it.
    m_repeatTimer.setInterval(kRepeatMs);
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] { stepOnce(m_repeatDirection); });

    setInputFormatter();
    // The initial text comes from the notifier with the caret at its end; `setEditingValue` does
    // not run the formatters on it.
    loadFromNotifier();
    if (m_notifier) {
        connect(m_notifier, &InputValueNotifier::valueChanged, this, &InputCountWidget::onNotifierChanged);
    }
    // Typing hands the raw (filtered) text to the owner at once, save a font size below the
    // smallest one: "1" on the way to "12" is never applied, and Enter or leaving the field takes
    // the smallest size instead.
    connect(m_edit, &FormattedLineEdit::userEdited, this, [this](const QString &text) {
        if (m_notifier && !heldBack(m_inputType, text)) {
            m_notifier->setValue(text);
        }
    });
    // Enter commits here; focus loss commits through `eventFilter`.
    connect(m_edit, &QLineEdit::returnPressed, this, &InputCountWidget::commit);
    // Stores the first key; a key that differs from the default-constructed one loads the
    // notifier's value once more.
    setRefreshKey(refreshKey);
}

InputCountWidget::~InputCountWidget() = default;

void InputCountWidget::setInputType(InputType inputType)
{
    m_inputType = inputType;
    // Only the typing filter changes here; the current text stays as it is until the next commit
    // or step.
    setInputFormatter();
}

void InputCountWidget::setRefreshKey(const QString &refreshKey)
{
    if (refreshKey != m_refreshKey) {
        m_refreshKey = refreshKey;
        // Unlike `onNotifierChanged`, this load replaces the text even while the field has focus.
        loadFromNotifier();
    }
}

QString InputCountWidget::text() const
{
    return m_edit->text();
}

void InputCountWidget::setInputFormatter()
{
    m_edit->setInputFormatters(inputFormatters(m_inputType));
}

void InputCountWidget::loadFromNotifier()
{
    if (m_notifier) {
        m_edit->setEditingValue(
            TextEditingValue::collapsed(m_notifier->value(), int(m_notifier->value().size())));
    }
}

void InputCountWidget::onNotifierChanged(const QString &value)
{
    // While the user types, the owner's changes do not overwrite the text under the caret.
    if (!m_edit->hasFocus() && value != m_edit->text()) {
        m_edit->setEditingValue(TextEditingValue::collapsed(value, int(value.size())));
    }
}

void InputCountWidget::commit()
{
    // The text is written back only when normalising changed it. The normalised text is always
    // sent to the owner, so a held-back font size reaches the owner here as 6.
    const QString committed = inputValueControls(m_inputType, m_edit->text());
    if (committed != m_edit->text()) {
        m_edit->setEditingValue(TextEditingValue::collapsed(committed, int(committed.size())));
    }
    if (m_notifier) {
        m_notifier->setValue(committed);
    }
}

void InputCountWidget::stepOnce(ValueChangeType direction)
{
    // A step starts from the field's shown text, not from the notifier's value, and the owner gets
    // the result at once.
    const QString next = changeValue(m_inputType, m_edit->text(), direction);
    m_edit->setEditingValue(TextEditingValue::collapsed(next, int(next.size())));
    if (m_notifier) {
        m_notifier->setValue(next);
    }
}

void InputCountWidget::onLongPressStart(ValueChangeType direction)
{
    // The first repeated step follows 200 ms after the long press is recognised, about 700 ms
    // after the press.
    m_repeatDirection = direction;
    m_repeatTimer.start();
}

void InputCountWidget::onLongPressEnd()
{
    m_repeatTimer.stop();
}

bool InputCountWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A focus loss for a popup is ignored, so opening the field's context menu does not commit.
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // A context menu of the field takes the focus only for a moment.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            commit();
        }
    }
    // The base result is returned, so the field still handles its own focus-out.
    return QWidget::eventFilter(watched, event);
}

void InputCountWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FieldBox::paintFrame(painter, rect(), false, m_edit->hasFocus());
}

TextInputFormatterList InputCountWidget::inputFormatters(InputType type)
{
    // Whole-number types allow digits only, and the spacings also allow a minus sign. The decimal
    // sizes allow one decimal, Space allows three, and the base types allow their letters.
    // PrintCount and LabelSize get no formatter.
    switch (type) {
    case InputType::Integer:
    case InputType::FirstValue:
    case InputType::Increment:
    case InputType::Quantity:
    case InputType::CropRows:
    case InputType::CropCols:
    case InputType::Base10:
        return {FilteringTextInputFormatter::digitsOnly()};
    case InputType::LineSpacing:
    case InputType::WordSpacing:
        return {FilteringTextInputFormatter::allow(QStringLiteral("[0-9-]"))};
    case InputType::FontSize:
    case InputType::LineWidth:
    case InputType::CellSize:
    case InputType::TableLineWidth:
        return {FilteringTextInputFormatter::allow(QStringLiteral("^[0-9]+\\.?[0-9]{0,1}"))};
    case InputType::Space:
        return {FilteringTextInputFormatter::allow(QStringLiteral("^[0-9]+\\.?[0-9]{0,3}"))};
    case InputType::Base16:
        return {FilteringTextInputFormatter::allow(QStringLiteral("[0-9a-fA-F]"))};
    case InputType::Base26:
        return {FilteringTextInputFormatter::allow(QStringLiteral("[a-zA-Z]"))};
    case InputType::Base36:
        return {FilteringTextInputFormatter::allow(QStringLiteral("[0-9a-zA-Z]"))};
    case InputType::PrintCount:
    case InputType::LabelSize:
        return {};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

namespace {

// `fieldText` matters only for FirstValue. On a commit it equals `text`; on a step it is the text
// before the step.
QString commitValue(InputType type, const QString &text, const QString &fieldText)
{
    if (isBaseType(type)) {
        return text;
    }
    const std::optional<double> parsed = parseDecimal(text);
    if (!parsed) {
        // Copies, serial quantities and the rows and columns of a page split start at 1: an
        // emptied field must not turn into a count of nothing.
        if (type == InputType::Quantity || type == InputType::PrintCount
            || type == InputType::CropRows || type == InputType::CropCols) {
            return QStringLiteral("1");
        }
        // A label is at least 1 mm each way: an emptied size takes the smallest one.
        if (type == InputType::LabelSize) {
            return QStringLiteral("1.000");
        }
        // Every other type takes 0 when the text cannot be parsed.
        return QStringLiteral("0");
    }
    const double v = *parsed;
    switch (type) {
    case InputType::Integer:
    case InputType::Increment:
        // The floor goes toward minus infinity: 7.9 gives "7" and -2.5 gives "-3".
        return floorText(v);
    case InputType::FontSize:
        if (v < kMinFontSize) {
            return QStringLiteral("6");
        }
        if (v > kMaxFontSize) {
            return QStringLiteral("100");
        }
        // A font size within 6 to 100 is not rounded here, only written in its shortest form.
        return zuno::editor::DoubleExt::toShortest(v);
    case InputType::LineSpacing:
    case InputType::WordSpacing:
        // Clamped first and then floored, e.g. "-7" gives "-5" and "3.9" gives "3".
        return floorText(std::clamp(v, -5.0, 60.0));
    case InputType::FirstValue:
        return fieldText;
    case InputType::Quantity:
    case InputType::PrintCount:
        return floorText(std::clamp(v, 1.0, 1000.0));
    case InputType::CropRows:
    case InputType::CropCols:
        return floorText(std::clamp(v, 1.0, 10.0));
    case InputType::LineWidth:
        // These sizes are clamped and then rounded by `fixedText`, e.g. a line width of 0.15 gives
        // "0.2" and a cell size of 12.25 gives "12.3".
        return fixedText(std::clamp(v, 0.2, 10.0), 1);
    case InputType::CellSize:
        return fixedText(std::clamp(v, 1.0, 1000.0), 1);
    case InputType::TableLineWidth:
        return fixedText(std::clamp(v, 0.2, 5.0), 1);
    case InputType::LabelSize:
        return fixedText(std::clamp(v, 1.0, 1000.0), 3);
    case InputType::Space:
        return fixedText(std::clamp(v, 0.0, 100.0), 3);
    case InputType::Base10:
    case InputType::Base16:
    case InputType::Base26:
    case InputType::Base36:
        break;
    }
    // Reached only through the base types' `break`, which return the text unchanged.
    return text;
}

} // namespace

QString InputCountWidget::inputValueControls(InputType type, const QString &text)
{
    // Passing the text twice means a FirstValue field commits exactly what was typed.
    return commitValue(type, text, text);
}

double InputCountWidget::getChangeValue(InputType type)
{
    // Only the three line and cell widths step by 0.1; all other types, font size and Space
    // included, step by 1.
    switch (type) {
    case InputType::LineWidth:
    case InputType::CellSize:
    case InputType::TableLineWidth:
        return 0.1;
    default:
        return 1;
    }
}

QString InputCountWidget::changeValue(InputType type,
                                      const QString &fieldText,
                                      ValueChangeType direction)
{
    // Unparsable or empty text steps from 0. An empty Quantity field gives 1 with Add, and with
    // Sub gives -1, which is clamped back to "1".
    const double current = parseDecimal(fieldText).value_or(0.0);
    const double step = getChangeValue(type);
    const double next = direction == ValueChangeType::Add ? current + step : current - step;
    // The stepped value is clamped and rounded like a commit: LineWidth "0.3" minus 0.1 gives
    // 0.19999999999999998, which is clamped to 0.2 and written as "0.2".
    return commitValue(type, zuno::editor::DoubleExt::toShortest(next), fieldText);
}

} // namespace tessivane
