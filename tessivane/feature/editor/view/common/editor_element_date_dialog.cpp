/*
 * Shows the date pop-up and builds its view. EditorElementDateDialog only holds the tag and the
 * starting texts. Its show builds an EditorElementDateView, using the EditorBloc read from the
 * target, and hands it to OverlayDialog under that tag. The view keeps its own date and time texts
 * and tells the bloc of each picked day and of the wheel's show, cancel and confirm; render
 * redraws it from each bloc state. Only confirm writes to an element: it turns the texts into
 * epoch milliseconds for a DateElementController.
 */
#include "feature/editor/view/common/editor_element_date_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_wheel_picker.h"
#include "generated/l10n.h"
#include "widget/button_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <zuno_editor/element/date/date_element_controller.h>

#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// These are pixel heights and offsets of the view: the date and time row above the calendar, the
// button row below it, and the box holding the time wheel.
constexpr int kDateTopRow = 40;
constexpr int kDateBoxHeight = 25;
constexpr int kDateButtonRow = 30;
constexpr int kWheelBoxLeft = 55;
constexpr int kWheelBoxWidth = 130;
constexpr int kWheelBoxHeight = 150;
constexpr int kWheelHeight = 120;
constexpr int kWheelRow = 24;

// Pads to two digits: 7 gives "07", 23 stays "23".
QString dateDialogTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The rows run from "00" to count − 1, so a wheel's index equals the number it shows: 24 gives
// "00" to "23".
QStringList dateDialogNumberRows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        rows.append(dateDialogTwoDigits(i));
    }
    return rows;
}

QLabel *dateDialogBox(const QString &name, QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignCenter);
    box->setTextFormat(Qt::PlainText);
    box->setFixedHeight(kDateBoxHeight);
    box->setStyleSheet(QStringLiteral("QLabel { background: #E8EEF8; border-radius: 3px; color: #1F2329; }"));
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::text()}).applyTo(box);
    return box;
}

} // namespace

// The calendar is limited to this range, and pickDay also rejects days outside it.
const QDate EditorElementDateView::kFirstDay(1970, 1, 1);
const QDate EditorElementDateView::kLastDay(2050, 1, 1);

EditorElementDateDialog::EditorElementDateDialog(QString tag, QString dateText, QString timeText)
    : m_tag(std::move(tag))
    , m_dateText(std::move(dateText))
    , m_timeText(std::move(timeText))
{}

void EditorElementDateDialog::show(QWidget *target) const
{
    auto *view = new EditorElementDateView(m_tag, m_dateText, m_timeText, readShared<EditorBloc>(target));
    OverlayDialog::show(m_tag, view, PopupMenuPanel::dropDownBelow(target), target);
}

EditorElementDateView::EditorElementDateView(QString tag, const QString &dateText, const QString &timeText,
                                             std::shared_ptr<EditorBloc> bloc, QWidget *parent)
    : EditorPopupCard(QSize(EditorElementDateDialog::kWidth, EditorElementDateDialog::kHeight), true, parent)
    , m_tag(std::move(tag))
    , m_bloc(std::move(bloc))
    , m_dateText(dateText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : dateText)
    , m_timeText(timeText.isEmpty() ? QTime::currentTime().toString(QStringLiteral("HH:mm")) : timeText)
{
    setObjectName(QStringLiteral("dateDialog"));
    const S &s = S::current();
    const QRect card = cardRect();

    auto *top = new QWidget(this);
    top->setGeometry(card.left(), card.top(), card.width(), kDateTopRow);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 0, 8, 0);
    topRow->setSpacing(8);
    m_dateBox = dateDialogBox(QStringLiteral("dateBox"), top);
    m_timeBox = dateDialogBox(QStringLiteral("timeBox"), top);
    m_timeBox->setCursor(Qt::PointingHandCursor);
    // Tapping the time box only asks the bloc to show the wheel; the wheel appears once render
    // sees isShowTime.
    new TapFilter(m_timeBox, [this] { m_bloc->add(editor::TimeDialogShowChangeEvent{true}); });
    topRow->addWidget(m_dateBox, 1);
    topRow->addWidget(m_timeBox, 1);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    // The calendar fills the card between the top row and the button row, inset 2 pixels on each
    // side.
    m_calendar->setGeometry(card.left() + 2, card.top() + kDateTopRow, card.width() - 4,
                            card.height() - kDateTopRow - kDateButtonRow);
    m_calendar->setMinimumDate(kFirstDay);
    m_calendar->setMaximumDate(kLastDay);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_calendar->setGridVisible(false);
    m_calendar->setLocale(QLocale());
    QFont calendarFont = TextStyleBuilder::instance().build(9).font(font());
    m_calendar->setFont(calendarFont);
    m_calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"
        "QCalendarWidget QToolButton { color: #1F2329; background: transparent; border: none; padding: 0 2px; }"
        "QCalendarWidget QToolButton#qt_calendar_prevmonth, QCalendarWidget QToolButton#qt_calendar_nextmonth "
        "{ qproperty-iconSize: 12px; }"
        "QCalendarWidget QAbstractItemView { selection-background-color: #003591; selection-color: white; "
        "outline: 0; }"));
    QTextCharFormat weekend;
    weekend.setForeground(WidgetColors::text());
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // The month arrows in the look of the application's other arrows.
    const std::pair<const char *, const char *> arrows[] = {{"qt_calendar_prevmonth", "arrow_single_left.svg"},
                                                            {"qt_calendar_nextmonth", "arrow_single_right.svg"}};
    for (const auto &[name, icon] : arrows) {
        // The month buttons are found by Qt's internal object names; when no such child exists,
        // that button keeps its default icon.
        if (auto *button = m_calendar->findChild<QToolButton *>(QLatin1String(name))) {
            button->setIcon(QIcon(SvgIcon::pixmap(QLatin1String(icon), QSize(12, 12), devicePixelRatioF())));
        }
    }
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &day) { pickDay(day); });

    auto *bottom = new QWidget(this);
    // card.bottom() is the last pixel row, so bottom() + 1 is the exclusive edge and the row takes
    // the last kDateButtonRow pixels.
    bottom->setGeometry(card.left(), card.bottom() + 1 - kDateButtonRow, card.width(), kDateButtonRow);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(8, 0, 10, 0);
    bottomRow->setSpacing(14);
    bottomRow->addStretch(1);
    auto *cancel = new ButtonTextWidget(s.cancel(), TextStyleBuilder::instance().build(10, {.color = QColor(Qt::black)}),
                                        [this] { OverlayDialog::dismiss(m_tag); }, bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    bottomRow->addWidget(cancel);
    auto *ok = new ButtonTextWidget(s.confirm(), TextStyleBuilder::instance().build(10, {.color = WidgetColors::primary()}),
                                    [this] { confirm(); }, bottom);
    ok->setObjectName(QStringLiteral("confirm"));
    bottomRow->addWidget(ok);

    // The hour and minute wheel lies over the calendar while it is asked for.
    m_wheelBox = new EditorPopupCard(QSize(kWheelBoxWidth, kWheelBoxHeight), true, this);
    m_wheelBox->setObjectName(QStringLiteral("timeWheelBox"));
    // The move is shifted back by the shadow margin, so the wheel's card, not its shadow, starts
    // kWheelBoxLeft into the card and just below the top row.
    m_wheelBox->move(card.left() + kWheelBoxLeft - EditorPopupCard::kShadow, card.top() + kDateTopRow - EditorPopupCard::kShadow);
    const QRect wheelCard = static_cast<EditorPopupCard *>(m_wheelBox)->cardRect();
    m_hours = new EditorWheelPicker(dateDialogNumberRows(24), kWheelRow, m_wheelBox);
    m_hours->setObjectName(QStringLiteral("hourWheel"));
    // Each wheel gets half the card width, after 5-pixel margins on both sides.
    m_hours->setGeometry(wheelCard.left() + 5, wheelCard.top(), (wheelCard.width() - 10) / 2, kWheelHeight);
    m_minutes = new EditorWheelPicker(dateDialogNumberRows(60), kWheelRow, m_wheelBox);
    m_minutes->setObjectName(QStringLiteral("minuteWheel"));
    m_minutes->setGeometry(wheelCard.left() + 5 + (wheelCard.width() - 10) / 2, wheelCard.top(),
                           (wheelCard.width() - 10) / 2, kWheelHeight);
    // Turning either wheel rebuilds m_timeText as "HH:mm" from both indices: hour 9 and minute 5
    // give "09:05". The time box itself changes only through state.timeStr.
    const auto onTurn = [this] { m_timeText = dateDialogTwoDigits(m_hours->currentIndex()) + QLatin1Char(':') + dateDialogTwoDigits(m_minutes->currentIndex()); };
    connect(m_hours, &EditorWheelPicker::currentIndexChanged, this, onTurn);
    connect(m_minutes, &EditorWheelPicker::currentIndexChanged, this, onTurn);
    auto *wheelButtons = new QWidget(m_wheelBox);
    wheelButtons->setGeometry(wheelCard.left(), wheelCard.top() + kWheelHeight, wheelCard.width(),
                              kWheelBoxHeight - kWheelHeight);
    auto *wheelRow = new QHBoxLayout(wheelButtons);
    wheelRow->setContentsMargins(6, 0, 8, 0);
    wheelRow->setSpacing(12);
    wheelRow->addStretch(1);
    auto *wheelCancel = new ButtonTextWidget(
        s.cancel(), TextStyleBuilder::instance().build(10, {.color = QColor(Qt::black)}),
        [this] {
            // Cancel takes back what was turned: the time goes back to the one last confirmed.
            m_timeText = m_timeBox->text();
            m_bloc->add(editor::TimeDialogShowChangeEvent{false});
        },
        wheelButtons);
    wheelCancel->setObjectName(QStringLiteral("wheelCancel"));
    wheelRow->addWidget(wheelCancel);
    // Confirm sends the turned time to the bloc; the result shows up through render, as a new
    // timeStr and wheel visibility.
    auto *wheelConfirm = new ButtonTextWidget(
        s.confirm(), TextStyleBuilder::instance().build(10, {.color = WidgetColors::primary()}),
        [this] { m_bloc->add(editor::TimeDialogConfirmEvent{m_timeText}); }, wheelButtons);
    wheelConfirm->setObjectName(QStringLiteral("wheelConfirm"));
    wheelRow->addWidget(wheelConfirm);
    m_wheelBox->hide();

    m_calendar->setSelectedDate(QDate::fromString(m_dateText, QStringLiteral("yyyy-MM-dd")));
    m_timeBox->setText(m_timeText);
    // The QPointer skips any state callback that arrives after the view is destroyed.
    m_bloc->listen(this, [self = QPointer<EditorElementDateView>(this)](const editor::EditorState &,
                                                                        const editor::EditorState &current) {
        if (self) {
            self->render(current);
        }
    });
    // A first render with the current state shows a wheel that the state already marks as open.
    render(m_bloc->state());
}

QWidget *EditorElementDateView::timeBox() const
{
    return m_timeBox;
}

void EditorElementDateView::render(const editor::EditorState &state)
{
    m_dateBox->setText(m_dateText);
    // An empty timeStr leaves the box at its current text, which starts as m_timeText.
    if (!state.timeStr.isEmpty()) {
        m_timeBox->setText(state.timeStr);
    }
    const QDate shown = QDate::fromString(m_dateText, QStringLiteral("yyyy-MM-dd"));
    // The calendar is reselected only when the date differs, so a day just clicked is not set
    // again.
    if (shown.isValid() && shown != m_calendar->selectedDate()) {
        m_calendar->setSelectedDate(shown);
    }
    // The wheel is synced only when it goes from hidden to shown, so later states don't undo turns
    // the user has made.
    if (state.isShowTime && !m_wheelBox->isVisible()) {
        syncWheel();
    }
    m_wheelBox->setVisible(state.isShowTime);
    if (state.isShowTime) {
        m_wheelBox->raise();
    }
}

void EditorElementDateView::syncWheel()
{
    // Seconds ":00" are appended to fit the format; text that can't be parsed falls back to the
    // current moment.
    QDateTime start = QDateTime::fromString(m_dateText + QLatin1Char(' ') + m_timeText + QStringLiteral(":00"),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!start.isValid()) {
        start = QDateTime::currentDateTime();
    }
    m_hours->setCurrentIndex(start.time().hour());
    m_minutes->setCurrentIndex(start.time().minute());
}

void EditorElementDateView::pickDay(const QDate &day)
{
    // An invalid or out-of-range day changes neither the text nor the bloc.
    if (!day.isValid() || day < kFirstDay || day > kLastDay) {
        return;
    }
    m_dateText = day.toString(QStringLiteral("yyyy-MM-dd"));
    // The bloc keeps the day, so the next opening starts on it.
    m_bloc->add(editor::EditorElementDateDialogChangeEvent{m_dateText});
    m_dateBox->setText(m_dateText);
}

void EditorElementDateView::confirm()
{
    // An invalid moment leaves the element unchanged, but the dialog still closes.
    const QDateTime moment = QDateTime::fromString(m_dateText + QLatin1Char(' ') + m_timeText + QStringLiteral(":00"),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const zuno::editor::ElementWidgetPtr primary = m_bloc->state().selectElement();
    // With no primary element, or one that is not a date element, confirm only closes the dialog.
    auto *date = primary ? dynamic_cast<zuno::editor::DateElementController *>(&primary->controller()) : nullptr;
    if (date != nullptr && moment.isValid()) {
        date->updateTimeStamp(moment.toMSecsSinceEpoch());
    }
    OverlayDialog::dismiss(m_tag);
}

} // namespace tessivane
