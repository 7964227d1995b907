#pragma once

#include "widget/text_input_formatter.h"

#include <QObject>

namespace tessivane {

/// The text of a field held by the field's owner: the owner puts a text in before the field
/// shows it, reads it back afterwards and may keep it for the next field. `changed` fires on
/// every change of the text or of the caret, from the field or from the owner.
class TESSIVANE_EXPORT TextEditingController : public QObject
{
    Q_OBJECT

public:
    explicit TextEditingController(const QString &text = {}, QObject *parent = nullptr);

    QString text() const { return m_value.text; }
    /// Replaces the text and puts the caret at its end.
    void setText(const QString &text);
    void clear() { setText({}); }

    const TextEditingValue &value() const { return m_value; }
    void setValue(const TextEditingValue &value);

Q_SIGNALS:
    void changed();

private:
    TextEditingValue m_value;
};

} // namespace tessivane
