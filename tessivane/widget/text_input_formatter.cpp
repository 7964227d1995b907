/*
 * Implements the regex filtering formatter and the chain that runs a list of formatters over one
 * edit. In the chain, each formatter sees the original old value and the previous formatter's
 * output.
 */
#include "widget/text_input_formatter.h"

#include <algorithm>

namespace tessivane {

FilteringTextInputFormatter::FilteringTextInputFormatter(QRegularExpression allow)
    : m_allow(std::move(allow))
{}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                               const TextEditingValue &newValue) const
{
    // Keep the matches; each end of the selection moves back by what was dropped before it.
    QString kept;
    // base and extent count the kept characters that lie before each selection end. Example with
    // [0-9] on "a1b2", caret 3: match "1" at 1..2 adds clamp(3,1,2)-1 = 1, and match "2" at 3..4
    // adds 0. The result is "12" with caret 1.
    int base = 0;
    int extent = 0;
    auto it = m_allow.globalMatch(newValue.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int from = int(match.capturedStart());
        const int to = int(match.capturedEnd());
        base += std::clamp(newValue.selectionBase, from, to) - from;
        extent += std::clamp(newValue.selectionExtent, from, to) - from;
        kept += match.captured();
    }
    // Nothing was dropped, so the value goes back untouched, selection included.
    if (kept == newValue.text) {
        return newValue;
    }
    return {kept, std::min(base, int(kept.size())), std::min(extent, int(kept.size()))};
}

std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::allow(const QString &pattern)
{
    return std::make_shared<FilteringTextInputFormatter>(QRegularExpression(pattern));
}

std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::digitsOnly()
{
    return allow(QStringLiteral("[0-9]"));
}

TextEditingValue applyFormatters(const TextInputFormatterList &formatters,
                                 const TextEditingValue &oldValue,
                                 const TextEditingValue &newValue)
{
    TextEditingValue value = newValue;
    for (const auto &formatter : formatters) {
        value = formatter->formatEditUpdate(oldValue, value);
    }
    return value;
}

} // namespace tessivane
