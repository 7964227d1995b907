#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane::print {

/// One data record of the print preview: the values of one label, in record-value order (one per
/// bound column or serial number of the design), whether it is selected for printing and whether
/// it matched the last search of the record selection. `index` (from 1) never changes.
struct PrintDataModel
{
    bool isSelect = true;
    /// The record's label image, made once when a page that shows it is first on screen and kept
    /// decoded until the records are rebuilt; null until then.
    QImage imageBytes;
    int index = 0;
    QStringList contentList;
    bool isContainKeyword = false;

    struct Patch
    {
        std::optional<bool> isSelect;
        std::optional<QImage> imageBytes;
        std::optional<QStringList> contentList;
        std::optional<bool> isContainKeyword;
    };

    PrintDataModel copyWith(const Patch &patch) const
    {
        PrintDataModel next = *this;
        next.isSelect = patch.isSelect.value_or(isSelect);
        next.imageBytes = patch.imageBytes.value_or(imageBytes);
        next.contentList = patch.contentList.value_or(contentList);
        next.isContainKeyword = patch.isContainKeyword.value_or(isContainKeyword);
        return next;
    }

    friend bool operator==(const PrintDataModel &, const PrintDataModel &) = default;
};

} // namespace tessivane::print
