#pragma once

#include "widget/text_input_formatter.h"

namespace tessivane {

/// The filter of decimal-number fields: the text must stay a decimal number with at most
/// `decimalRange` digits after the point. A lone "." becomes "0." and a leading point gets a "0"
/// in front; any other edit that breaks the rule is refused and the old text stays.
class TESSIVANE_EXPORT XNumberTextInputFormatter final : public TextInputFormatter
{
public:
    explicit XNumberTextInputFormatter(int decimalRange);

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

    int decimalRange() const { return m_decimalRange; }

private:
    /// Whether `text` fails to read as a decimal number (sign, digits, point, exponent).
    static bool isToDoubleError(const QString &text);
    /// The value of a refused edit: the old text, caret at the end of the old selection.
    static TextEditingValue oldTextEditingValue(const TextEditingValue &oldValue);

    int m_decimalRange;
};

} // namespace tessivane
