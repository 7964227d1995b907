/*
 * Keeps a field's value, with the caret collapsed at the end of any text set whole.
 */
#include "widget/text_editing_controller.h"

namespace tessivane {

TextEditingController::TextEditingController(const QString &text, QObject *parent)
    : QObject(parent)
    , m_value(TextEditingValue::collapsed(text, int(text.size())))
{}

void TextEditingController::setText(const QString &text)
{
    setValue(TextEditingValue::collapsed(text, int(text.size())));
}

void TextEditingController::setValue(const TextEditingValue &value)
{
    // Equal values (same text and both selection ends) emit nothing, so setting the same text
    // again fires no changed.
    if (value == m_value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}

} // namespace tessivane
