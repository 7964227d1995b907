#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <memory>

namespace tessivane {

/// The text of a field with its selection; a collapsed selection is the caret.
struct TextEditingValue
{
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    static TextEditingValue collapsed(const QString &text, int caret)
    {
        return {text, caret, caret};
    }
    /// The end of the selection, where the caret stands after an edit.
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }

    friend bool operator==(const TextEditingValue &, const TextEditingValue &) = default;
};

/// A rule applied after every keystroke: it takes the value before and after the edit and gives
/// the value the field shows.
class TESSIVANE_EXPORT TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;
};

using TextInputFormatterList = QList<std::shared_ptr<const TextInputFormatter>>;

/// Keeps only the parts of the new text that match `allow`, in order. A character class keeps
/// the matching characters; an anchored pattern keeps the longest leading part that matches.
class TESSIVANE_EXPORT FilteringTextInputFormatter final : public TextInputFormatter
{
public:
    explicit FilteringTextInputFormatter(QRegularExpression allow);

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

    static std::shared_ptr<const TextInputFormatter> allow(const QString &pattern);
    /// Digits only.
    static std::shared_ptr<const TextInputFormatter> digitsOnly();

private:
    QRegularExpression m_allow;
};

/// Runs the formatters one after another, each on the previous one's result.
TESSIVANE_EXPORT TextEditingValue applyFormatters(const TextInputFormatterList &formatters,
                                                  const TextEditingValue &oldValue,
                                                  const TextEditingValue &newValue);

} // namespace tessivane
