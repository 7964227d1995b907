#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

namespace tessivane {

class FormattedLineEdit;
class SvgIcon;
class TextEditingController;

/// The search box of the list screens. Every change of the text or caret is reported at once
/// (no delay, no minimum length); the owner is asked to search only on Enter, on the search
/// button and after the clear button emptied the box, each time after the text was reported.
class TESSIVANE_EXPORT SearchInputWidget : public QWidget
{
    Q_OBJECT

public:
    SearchInputWidget(QSize size,
                      const QString &hintText,
                      std::function<void(const QString &)> onChanged,
                      std::function<void()> onSearch,
                      QWidget *parent = nullptr);

    QString text() const;
    FormattedLineEdit *editor() const { return m_edit; }
    QWidget *clearButton() const;
    QWidget *searchButton() const;

private:
    void report(const QString &text);

    TextEditingController *m_controller = nullptr;
    FormattedLineEdit *m_edit = nullptr;
    SvgIcon *m_clear = nullptr;
    SvgIcon *m_search = nullptr;
    std::function<void(const QString &)> m_onChanged;
    std::function<void()> m_onSearch;
};

} // namespace tessivane
