#pragma once

#include "tessivane_export.h"

#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace tessivane {

/// The date/time pattern picker under the pattern field of the date panel: a wheel of date
/// patterns beside a wheel of time patterns (each ending with "none"), with cancel and confirm.
/// Confirm joins the two chosen patterns with one space, a "none" standing for an empty part,
/// and hands the result back.
class TESSIVANE_EXPORT EditorElementTimePickerViewDialog
{
public:
    EditorElementTimePickerViewDialog(QString pattern, std::function<void(const QString &)> onConfirm, QString tag);

    /// Opens the picker below `target`.
    void show(QWidget *target) const;
    const QString &tag() const { return m_tag; }

    /// The rows the wheels start at for `pattern`: split at its first space; without a space
    /// both start at their first row; an empty part starts at "none"; a part that is no row
    /// starts at the first row.
    static std::pair<int, int> startRows(const QString &pattern);
    /// The pattern confirmed for the date row `dateRow` and the time row `timeRow`.
    static QString patternOf(int dateRow, int timeRow);

    static constexpr int kWidth = 185;
    static constexpr int kHeight = 150;
    static constexpr int kWheelWidth = 90;
    static constexpr int kRowHeight = 30;

private:
    QString m_pattern;
    std::function<void(const QString &)> m_onConfirm;
    QString m_tag;
};

} // namespace tessivane
