/*
 * Backs the date/time pattern picker: two wheels list the names of ResourceData's date and time
 * patterns, startRows presets them from the current pattern, and confirm rebuilds a pattern with
 * patternOf. A pattern is a date part and a time part joined by one space, and the last row of
 * each list stands for an empty part. The dialog object keeps only the pattern, the callback and
 * the overlay tag; show copies what the buttons need, so they never reach back into it.
 */
#include "feature/editor/view/common/editor_element_time_picker_view_dialog.h"

#include "feature/editor/view/common/editor_popup_card.h"
#include "feature/editor/view/common/editor_wheel_picker.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivane {

namespace {

QStringList timePatternNames(const QList<TimeFormatComboBoxModel> &rows)
{
    QStringList names;
    for (const TimeFormatComboBoxModel &row : rows) {
        names.append(row.name);
    }
    return names;
}

// An empty part maps to the last row and an unknown part to row 0. For example, "" in a list of
// five rows gives 4.
int timePatternRow(const QList<TimeFormatComboBoxModel> &rows, const QString &part)
{
    if (part.isEmpty()) {
        return int(rows.size()) - 1;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).format == part) {
            return i;
        }
    }
    return 0;
}

// rows.value yields a default row for an out-of-range index, so a bad row gives an empty format; a
// row whose format equals the localised none text also gives an empty string.
QString timePatternValue(const QList<TimeFormatComboBoxModel> &rows, int row)
{
    const QString value = rows.value(row).format;
    return value == S::current().time_none() ? QString() : value;
}

} // namespace

EditorElementTimePickerViewDialog::EditorElementTimePickerViewDialog(QString pattern,
                                                                     std::function<void(const QString &)> onConfirm,
                                                                     QString tag)
    : m_pattern(std::move(pattern))
    , m_onConfirm(std::move(onConfirm))
    , m_tag(std::move(tag))
{}

std::pair<int, int> EditorElementTimePickerViewDialog::startRows(const QString &pattern)
{
    // Only the first space splits the pattern; any later spaces stay in the time part.
    const qsizetype space = pattern.indexOf(QLatin1Char(' '));
    if (space < 0) {
        return {0, 0};
    }
    return {timePatternRow(ResourceData::dateFormatList(), pattern.left(space)),
            timePatternRow(ResourceData::timeFormatList(), pattern.mid(space + 1))};
}

QString EditorElementTimePickerViewDialog::patternOf(int dateRow, int timeRow)
{
    // The space is always written, even when both parts are empty. Choosing the none row on both
    // wheels gives " ", which startRows splits into two empty parts and maps back to the two last
    // rows.
    return timePatternValue(ResourceData::dateFormatList(), dateRow) + QLatin1Char(' ')
           + timePatternValue(ResourceData::timeFormatList(), timeRow);
}

void EditorElementTimePickerViewDialog::show(QWidget *target) const
{
    const S &s = S::current();
    auto *card = new EditorPopupCard(QSize(kWidth, kHeight), false);
    card->setObjectName(QStringLiteral("timePatternPicker"));
    auto *column = new QVBoxLayout(card);
    const int inset = EditorPopupCard::kShadow;
    // The margins add the card's shadow inset, so the content sits inside the painted card.
    column->setContentsMargins(inset + 2, inset + 8, inset + 8, inset + 10);
    column->setSpacing(8);
    auto *wheels = new QHBoxLayout;
    wheels->setSpacing(0);
    auto *dates = new EditorWheelPicker(timePatternNames(ResourceData::dateFormatList()), kRowHeight, card);
    dates->setObjectName(QStringLiteral("dateWheel"));
    // Three rows of 30 are visible, so each wheel is 90 tall; the time wheel is 7 narrower to fit
    // the 185-wide card.
    dates->setFixedSize(kWheelWidth, 3 * kRowHeight);
    auto *times = new EditorWheelPicker(timePatternNames(ResourceData::timeFormatList()), kRowHeight, card);
    times->setObjectName(QStringLiteral("timeWheel"));
    times->setFixedSize(kWheelWidth - 7, 3 * kRowHeight);
    const auto [dateRow, timeRow] = startRows(m_pattern);
    dates->setCurrentIndex(dateRow);
    times->setCurrentIndex(timeRow);
    wheels->addWidget(dates);
    wheels->addWidget(times);
    column->addLayout(wheels);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // The tag and callback are copied into the lambdas, so the buttons keep working after this
    // const dialog object is gone.
    const QString tag = m_tag;
    auto *cancel = new ButtonLineWidget(s.cancel(), [tag] { OverlayDialog::dismiss(tag); }, 80, 25, 10);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(cancel);
    auto *confirm = new ButtonPrimaryWidget(
        s.confirm(),
        [tag, dates, times, onConfirm = m_onConfirm] {
            // Both indices are read before dismiss, while the wheels the card owns are still in
            // hand. The callback runs only after the picker is closed, and only when one was
            // given.
            const QString pattern = patternOf(dates->currentIndex(), times->currentIndex());
            OverlayDialog::dismiss(tag);
            if (onConfirm) {
                onConfirm(pattern);
            }
        },
        80, 25);
    confirm->setObjectName(QStringLiteral("confirm"));
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    OverlayDialog::show(m_tag, card, PopupMenuPanel::dropDownBelow(target), target);
}

} // namespace tessivane
