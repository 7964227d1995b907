#pragma once

#include "model/enums/enum.h"
#include "tessivane_export.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tessivane {

/// One row of the sort pop-up: its caption and the order it stands for. Screens keep the chosen
/// row in their state and send the order's text as the sort clause.
struct SortModel
{
    QString name;
    SortType sortType = SortType::DefaultOrder;

    friend bool operator==(const SortModel &, const SortModel &) = default;
};

/// The sort clause the web service takes for `sortModel` (empty for the default order).
TESSIVANE_EXPORT QString orderOf(const std::optional<SortModel> &sortModel);

/// The sort-order pop-up that drops down under the button that opened it. It marks the row of
/// the current order (the first row when the set has none for it); choosing a row calls back
/// with it and closes the pop-up; a click beside it closes it without a choice.
class TESSIVANE_EXPORT SortDialog
{
public:
    SortDialog(QString tag,
               SortDialogType dialogType,
               SortType sortType,
               std::function<void(const SortModel &)> onSelected);

    /// Opens the pop-up under `anchor`.
    QFuture<void> show(QWidget *anchor) const;

    const QString &tag() const { return m_tag; }

    /// The rows offered for `dialogType`, captions in the active language.
    static QList<SortModel> rows(SortDialogType dialogType);
    /// The row of `sortType` among `rows`, or 0.
    static int selectedIndex(const QList<SortModel> &rows, SortType sortType);

    static constexpr int kWidth = 83;

private:
    QString m_tag;
    SortDialogType m_dialogType;
    SortType m_sortType;
    std::function<void(const SortModel &)> m_onSelected;
};

} // namespace tessivane
