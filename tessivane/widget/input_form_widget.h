#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace tessivane {

class TextEditingController;

/// A three-line field on a text controller that its owner keeps; the owner hears of every edit
/// the user makes, with the whole text. The owner moves the keyboard focus through `editor()`.
class TESSIVANE_EXPORT InputFormWidget : public QWidget
{
    Q_OBJECT

public:
    InputFormWidget(QSize size,
                    TextEditingController *controller,
                    std::function<void(const QString &)> onChanged,
                    QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_edit; }

private:
    QPointer<TextEditingController> m_controller;
    QPlainTextEdit *m_edit = nullptr;
    std::function<void(const QString &)> m_onChanged;
    bool m_pulling = false;
};

} // namespace tessivane
