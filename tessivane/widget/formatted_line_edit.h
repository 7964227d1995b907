#pragma once

#include "widget/text_input_formatter.h"

#include <QLineEdit>

namespace tessivane {

/// A one-line text field whose typed edits pass through a list of input formatters before they
/// are shown: each formatter sees the value before the edit and the value the edit would give.
/// Texts set through `setEditingValue` are shown as given. `userEdited` reports every edit the
/// user made, with the text as shown after the formatters.
class TESSIVANE_EXPORT FormattedLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FormattedLineEdit(QWidget *parent = nullptr);

    void setInputFormatters(TextInputFormatterList formatters);
    const TextInputFormatterList &inputFormatters() const { return m_formatters; }

    /// The text and selection as the formatters see them.
    TextEditingValue editingValue() const;
    /// Replaces text and selection without running the formatters.
    void setEditingValue(const TextEditingValue &value);

Q_SIGNALS:
    void userEdited(const QString &text);

private:
    friend class FormatterValidator;
    TextEditingValue format(const TextEditingValue &typed) const;
    void rememberValue();

    TextInputFormatterList m_formatters;
    TextEditingValue m_lastValue; ///< the value the next edit starts from
    bool m_settingValue = false;
};

} // namespace tessivane
