#pragma once

#include "widget/input_type.h"
#include "widget/text_input_formatter.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tessivane {

class FormattedLineEdit;
class InputValueNotifier;
class StepperArrow;

/// The numeric field of every form: a bordered box with a one-line field and, at its right end,
/// an up arrow over a down arrow. The input type decides what may be typed, how a text is
/// normalised (on focus loss and after a step) and how far an arrow moves it. The field never
/// reports an error: the owner reads the raw text while the user types and the normalised text
/// afterwards from the value notifier.
class TESSIVANE_EXPORT InputCountWidget : public QWidget
{
    Q_OBJECT

public:
    InputCountWidget(QSize size,
                     const QString &hintText,
                     bool readOnly,
                     InputType inputType,
                     InputValueNotifier *valueNotifier,
                     const QString &refreshKey,
                     bool showArrows,
                     QWidget *parent = nullptr);
    ~InputCountWidget() override;

    InputType inputType() const { return m_inputType; }
    /// Switches the input type (the serial-number panels switch the base while the field lives).
    void setInputType(InputType inputType);
    /// A key different from the last one makes the field reload its text from the notifier.
    void setRefreshKey(const QString &refreshKey);

    QString text() const;
    FormattedLineEdit *editor() const { return m_edit; }

    /// What typing may leave in a field of `type`.
    static TextInputFormatterList inputFormatters(InputType type);
    /// The committed form of `text` in a field of `type`.
    static QString inputValueControls(InputType type, const QString &text);
    /// How far one arrow press moves a field of `type`.
    static double getChangeValue(InputType type);
    /// The text after one step from `fieldText` in `direction`.
    static QString changeValue(InputType type, const QString &fieldText, ValueChangeType direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setInputFormatter();
    void loadFromNotifier();
    void onNotifierChanged(const QString &value);
    void commit();
    void stepOnce(ValueChangeType direction);
    void onLongPressStart(ValueChangeType direction);
    void onLongPressEnd();

    InputType m_inputType;
    QPointer<InputValueNotifier> m_notifier;
    QString m_refreshKey;
    FormattedLineEdit *m_edit = nullptr;
    StepperArrow *m_up = nullptr;
    StepperArrow *m_down = nullptr;
    QTimer m_repeatTimer;
    ValueChangeType m_repeatDirection = ValueChangeType::Add;
};

} // namespace tessivane
