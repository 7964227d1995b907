/*
 * Holds one shared string and emits valueChanged only when setValue receives different text.
 */
#include "widget/input_value_notifier.h"

namespace tessivane {

InputValueNotifier::InputValueNotifier(QString value, QObject *parent)
    : QObject(parent)
    , m_value(std::move(value))
{}

void InputValueNotifier::setValue(const QString &value)
{
    // Because an equal value returns early, a listener that writes back what it just received
    // triggers no further signal.
    if (value == m_value) {
        return;
    }
    m_value = value;
    Q_EMIT valueChanged(m_value);
}

} // namespace tessivane
