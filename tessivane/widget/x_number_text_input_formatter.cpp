/*
 * Implements the decimal-number formatter. The new text is trimmed, then checked against a decimal
 * pattern and against the allowed count of fraction digits. It is either kept with a collapsed
 * caret, or refused by returning the old text with the caret at the end of its old selection.
 */
#include "widget/x_number_text_input_formatter.h"

#include <QRegularExpression>

namespace tessivane {

XNumberTextInputFormatter::XNumberTextInputFormatter(int decimalRange)
    : m_decimalRange(decimalRange)
{}

bool XNumberTextInputFormatter::isToDoubleError(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    return !decimal.match(text).hasMatch();
}

TextEditingValue XNumberTextInputFormatter::oldTextEditingValue(const TextEditingValue &oldValue)
{
    return TextEditingValue::collapsed(oldValue.text,
                                       std::min(oldValue.selectionEnd(), int(oldValue.text.size())));
}

TextEditingValue XNumberTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                             const TextEditingValue &newValue) const
{
    QString text = newValue.text.trimmed();
    // Trimming may shorten the text, so the caret is clamped to the trimmed length.
    int caret = std::min(newValue.selectionEnd(), int(text.size()));
    if (text == QLatin1String(".")) {
        return TextEditingValue::collapsed(QStringLiteral("0."), caret + 1);
    }
    // An empty text is accepted, which lets the field be cleared.
    if (!text.isEmpty() && isToDoubleError(text)) {
        return oldTextEditingValue(oldValue);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const QString before = text.left(point);
        const QString after = text.mid(point + 1).section(QLatin1Char('.'), 0, 0);
        if (before.isEmpty()) {
            // Example with decimalRange 2: ".5" passes the pattern and becomes "0.5", with the
            // caret moved right by one. "1.234" has three fraction digits and is refused.
            text = QStringLiteral("0.") + after;
            caret += 1;
        }
        if (after.size() > m_decimalRange) {
            return oldTextEditingValue(oldValue);
        }
    }
    return TextEditingValue::collapsed(text, std::min(caret, int(text.size())));
}

} // namespace tessivane
