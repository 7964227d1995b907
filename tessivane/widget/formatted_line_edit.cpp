#include "widget/formatted_line_edit.h"

#include <QValidator>

namespace tessivane {

/// Runs the field's formatters inside the line edit's own edit cycle, so an edit is shown and
/// reported once, already formatted; a refused edit comes back as the old text.
class FormatterValidator final : public QValidator
{
public:
    explicit FormatterValidator(FormattedLineEdit *field)
        : QValidator(field)
        , m_field(field)
    {}

    State validate(QString &input, int &pos) const override
    {
        if (m_field->m_settingValue || m_field->m_formatters.isEmpty()) {
            return Acceptable;
        }
        const TextEditingValue shown = m_field->format(TextEditingValue::collapsed(input, pos));
        input = shown.text;
        pos = std::clamp(shown.selectionEnd(), 0, int(input.size()));
        return Acceptable;
    }

private:
    FormattedLineEdit *m_field;
};

FormattedLineEdit::FormattedLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new FormatterValidator(this));
    connect(this, &QLineEdit::textEdited, this, &FormattedLineEdit::userEdited);
    // Every settled change is where the next edit starts from.
    connect(this, &QLineEdit::textChanged, this, &FormattedLineEdit::rememberValue);
    connect(this, &QLineEdit::cursorPositionChanged, this, &FormattedLineEdit::rememberValue);
    connect(this, &QLineEdit::selectionChanged, this, &FormattedLineEdit::rememberValue);
}

void FormattedLineEdit::setInputFormatters(TextInputFormatterList formatters)
{
    m_formatters = std::move(formatters);
}

TextEditingValue FormattedLineEdit::format(const TextEditingValue &typed) const
{
    return applyFormatters(m_formatters, m_lastValue, typed);
}

TextEditingValue FormattedLineEdit::editingValue() const
{
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = selectionEnd();
        // The caret stands at the moving end of the selection.
        return cursorPosition() == start ? TextEditingValue{text(), end, start}
                                         : TextEditingValue{text(), start, end};
    }
    return TextEditingValue::collapsed(text(), cursorPosition());
}

void FormattedLineEdit::setEditingValue(const TextEditingValue &value)
{
    m_settingValue = true;
    if (value.text != text()) {
        setText(value.text);
    }
    const int length = int(value.text.size());
    const int base = std::clamp(value.selectionBase, 0, length);
    const int extent = std::clamp(value.selectionExtent, 0, length);
    if (base == extent) {
        setCursorPosition(extent);
    } else {
        setSelection(base, extent - base);
    }
    m_settingValue = false;
    rememberValue();
}

void FormattedLineEdit::rememberValue()
{
    m_lastValue = editingValue();
}

} // namespace tessivane
