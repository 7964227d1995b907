#pragma once

#include <QList>
#include <QStringList>

namespace tessivane::ListExt {

/// The texts in order, followed by the upper-case form of each.
QStringList addUpperList(const QStringList &texts);

/// Sorts `numbers` in place, then writes each run of consecutive numbers as "first-last" (a run
/// of one as the number alone). A repeated number starts a new run: 1, 1, 2 gives "1", "1-2".
QStringList formatRanges(QList<int> &numbers);

} // namespace tessivane::ListExt
