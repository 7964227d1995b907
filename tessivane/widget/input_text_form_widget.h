#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace tessivane {

class FieldBox;
class InputValueNotifier;

/// A one- or several-line field that keeps its own text and exchanges it with its owner through
/// a value notifier: every change and every loss of focus put the text into the notifier. The
/// field takes the notifier's text when it starts, when the refresh key changes and, with
/// "always reload", whenever the notifier's text differs from its own.
class TESSIVANE_EXPORT InputTextFormWidget : public QWidget
{
    Q_OBJECT

public:
    InputTextFormWidget(QSize size,
                        int maxLines,
                        bool readOnly,
                        InputValueNotifier *valueNotifier,
                        bool alwaysReload,
                        const QString &refreshKey,
                        const QString &placeholder,
                        QWidget *parent = nullptr);

    void setRefreshKey(const QString &refreshKey);
    QString text() const;
    /// The editing child: a `QLineEdit` for one line, a `QPlainTextEdit` for more.
    QWidget *editor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEditorText(const QString &text);
    void reload();
    void publish();

    QPointer<InputValueNotifier> m_notifier;
    bool m_alwaysReload;
    QString m_refreshKey;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_lines = nullptr;
};

} // namespace tessivane
