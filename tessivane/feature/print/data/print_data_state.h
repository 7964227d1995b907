#pragma once

#include "feature/print/print/print_data_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane::print {

/// The record selection: all records of the print preview with their marks, the column titles,
/// the header's mark for all records and the search text. Lives with the route, so it keeps its
/// values between openings of the dialog.
struct PrintDataState
{
    QList<PrintDataModel> dataList;
    QStringList columnNameList;
    bool isAllSelect = true;
    QString keyword;

    struct Patch
    {
        std::optional<QList<PrintDataModel>> dataList;
        std::optional<QStringList> columnNameList;
        std::optional<bool> isAllSelect;
        std::optional<QString> keyword;
    };

    PrintDataState copyWith(const Patch &patch) const
    {
        PrintDataState next = *this;
        next.dataList = patch.dataList.value_or(dataList);
        next.columnNameList = patch.columnNameList.value_or(columnNameList);
        next.isAllSelect = patch.isAllSelect.value_or(isAllSelect);
        next.keyword = patch.keyword.value_or(keyword);
        return next;
    }

    /// Whether the table shows `record`: all while the search text is empty, else the records the
    /// last confirmed search matched.
    bool isShown(const PrintDataModel &record) const
    {
        return keyword.isEmpty() || record.isContainKeyword;
    }

    friend bool operator==(const PrintDataState &, const PrintDataState &) = default;
};

} // namespace tessivane::print
