/*
 * Turns lists of page numbers into range text and back. formatRanges sorts the numbers and groups
 * consecutive runs. parseRanges splits the text on either comma and each item on either hyphen.
 * Unreadable or out-of-bounds items mark the result not valid, but the in-bounds numbers are still
 * collected, up to a count bound.
 */
#include "util/list_ext.h"

#include <QRegularExpression>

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
        // Only a step of exactly one extends a run: for sorted 3, 4, 5, 7, end moves to the 5,
        // giving "3-5" and then "7".
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) {
            ++end;
        }
        ranges.append(end == i ? QString::number(numbers[i])
                               : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[end]));
        i = end + 1;
    }
    return ranges;
}

QString rangeCharacters()
{
    return QStringLiteral("[0-9,\uFF0C\\-\uFF0D]");
}

NamedNumbers parseRanges(const QString &text, int last)
{
    static const QRegularExpression commas(QStringLiteral("[,\uFF0C]"));
    static const QRegularExpression hyphens(QStringLiteral("[-\uFF0D]"));
    NamedNumbers named;
    // The bound is never below last, so naming every allowed number once always fits.
    const qsizetype most = qMax(last, maxNamedNumbers);
    for (const QString &item : text.split(commas)) {
        const QStringList ends = item.split(hyphens);
        bool firstOk = false;
        // A lone number needs no second end, so its check starts as passed. "5-" splits into "5"
        // and an empty text, whose toInt fails.
        bool lastOk = ends.size() == 1;
        const int from = ends.first().toInt(&firstOk, 10);
        const int to = ends.size() == 2 ? ends.last().toInt(&lastOk, 10) : from;
        if (!firstOk || !lastOk || ends.size() > 2) {
            named.valid = false;
            continue;
        }
        if (qMin(from, to) < 1 || qMax(from, to) > last) {
            named.valid = false;
        }
        // Only the numbers that exist are walked: "1-2000000000" costs what "1-last" does.
        const int step = from <= to ? 1 : -1;
        // Clamping walks only in-bounds numbers. With last 10, "8-15" walks 8..10 and "15-8" walks
        // 10..8; "0-0" walks nothing.
        const int begin = step > 0 ? qMax(from, 1) : qMin(from, last);
        const int end = step > 0 ? qMin(to, last) : qMax(to, 1);
        for (int n = begin; step > 0 ? n <= end : n >= end; n += step) {
            if (named.numbers.size() == most) {
                named.valid = false;
                named.tooMany = true;
                return named;
            }
            named.numbers.append(n);
        }
    }
    return named;
}

} // namespace tessivane::ListExt
