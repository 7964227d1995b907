#pragma once

#include <QList>
#include <QStringList>

namespace tessivane::ListExt {

/// The texts in order, followed by the upper-case form of each.
QStringList addUpperList(const QStringList &texts);

/// Sorts `numbers` in place, then writes each run of consecutive numbers as "first-last" (a run
/// of one as the number alone). A repeated number starts a new run: 1, 1, 2 gives "1", "1-2".
QStringList formatRanges(QList<int> &numbers);

/// The most numbers a typed list may name beyond the last one allowed: "1-100000" pasted two
/// thousand times would be two hundred million.
inline constexpr int maxNamedNumbers = 100000;

/// What a typed list of numbers names.
struct NamedNumbers
{
    /// The numbers within 1 .. the last one allowed, in the order typed.
    QList<int> numbers;
    /// Every item is a number or a range and names only numbers within 1 .. the last one, and
    /// not too many of them.
    bool valid = true;
    /// The list names more numbers than it may: `numbers` stops at the bound.
    bool tooMany = false;
};

/// Reads a list of numbers as `formatRanges` writes them ("1-3,5,7-8"): items parted by "," or
/// "，", each a whole number n or a range "a-b" ("-" or "－"), which names a, a+1, ... b, or
/// counts down when a is above b. Numbers outside 1 .. `last` are left out (and make the list
/// not valid), so a range is cut to the numbers that exist; an empty or unreadable item names
/// nothing. A number named twice is given twice. A list may name at most the larger of `last` and
/// `maxNamedNumbers` numbers: one that names more is not valid, and the numbers stop there.
NamedNumbers parseRanges(const QString &text, int last);

/// The characters a range field lets through: digits, both commas and both hyphens.
QString rangeCharacters();

} // namespace tessivane::ListExt
