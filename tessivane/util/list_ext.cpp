#include "util/list_ext.h"

#include <algorithm>

namespace tessivane::ListExt {

QStringList addUpperList(const QStringList &texts)
{
    QStringList result = texts;
    for (const QString &text : texts) {
        result.append(text.toUpper());
    }
    return result;
}

QStringList formatRanges(QList<int> &numbers)
{
    std::sort(numbers.begin(), numbers.end());
    QStringList ranges;
    qsizetype i = 0;
    while (i < numbers.size()) {
        qsizetype end = i;
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) {
            ++end;
        }
        ranges.append(end == i ? QString::number(numbers[i])
                               : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[end]));
        i = end + 1;
    }
    return ranges;
}

} // namespace tessivane::ListExt
