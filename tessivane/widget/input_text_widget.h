#pragma once

#include "widget/text_input_formatter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tessivane {

class FormattedLineEdit;
class TextEditingController;

/// The kind of text a field is for; number fields may allow a sign and decimals.
struct KeyboardType
{
    enum class Kind { Text, Phone, EmailAddress, Number };
    Kind kind = Kind::Text;
    bool isSigned = false;
    bool isDecimal = false;

    static KeyboardType text() { return {}; }
    static KeyboardType number(bool isSigned = false, bool isDecimal = false)
    {
        return {Kind::Number, isSigned, isDecimal};
    }
};

/// A one-line field on a text controller that its owner keeps (or its own, when none is given:
/// the owner then reads `controller()`). The owner hears of every change
/// of the text or the caret (with the whole text) and of the Enter key, after which the field
/// gives up the focus. Number keyboards filter what may be typed: without sign and with
/// decimals a decimal number of at most three decimals, without sign and decimals digits only.
class TESSIVANE_EXPORT InputTextWidget : public QWidget
{
    Q_OBJECT

public:
    InputTextWidget(bool readOnly,
                    const QString &hintText,
                    KeyboardType keyboardType,
                    double fontSize,
                    bool autofocus,
                    std::function<void(const QString &)> onChanged,
                    QSize size,
                    TextEditingController *controller,
                    std::function<void()> onSubmit = {},
                    QWidget *parent = nullptr);

    FormattedLineEdit *editor() const { return m_edit; }
    TextEditingController *controller() const { return m_controller; }

    /// The filters of a field with this keyboard.
    static TextInputFormatterList inputFormatters(KeyboardType keyboardType);

private:
    void pushToController();
    void pullFromController();

    QPointer<TextEditingController> m_controller;
    FormattedLineEdit *m_edit = nullptr;
    std::function<void(const QString &)> m_onChanged;
    std::function<void()> m_onSubmit;
};

} // namespace tessivane
