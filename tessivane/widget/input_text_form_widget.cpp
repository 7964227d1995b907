/*
 * Builds a fixed-size text field inside a FieldBox and keeps its text in step with an optional
 * InputValueNotifier. The constructor creates either a QLineEdit or a QPlainTextEdit, and text,
 * editor and setEditorText branch on which one exists. Edits, caret moves and loss of focus on the
 * editor all go through publish, which writes the current text into the notifier. reload goes the
 * other way and copies the notifier's value into the editor.
 */
#include "widget/input_text_form_widget.h"

#include "common/text_style_builder.h"
#include "widget/field_box.h"
#include "widget/input_value_notifier.h"
#include "widget/widget_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tessivane {

namespace {
constexpr double kFontSize = 12;
}

InputTextFormWidget::InputTextFormWidget(QSize size,
                                         int maxLines,
                                         bool readOnly,
                                         InputValueNotifier *valueNotifier,
                                         bool alwaysReload,
                                         const QString &refreshKey,
                                         const QString &placeholder,
                                         QWidget *parent)
    : QWidget(parent)
    , m_notifier(valueNotifier)
    , m_alwaysReload(alwaysReload)
{
    setFixedSize(size);
    auto *box = new FieldBox(this);
    box->setReadOnlyLook(readOnly);
    auto *fill = new QHBoxLayout(this);
    // Zero outer margins let the box fill the whole fixed size of this widget.
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(box);
    auto *inner = new QHBoxLayout(box);

    const TextStyle style = TextStyleBuilder::instance().build(kFontSize, {.color = WidgetColors::text()});
    QWidget *editor = nullptr;
    // A maxLines of 0 or less also gets the single-line editor. For example, 1 gives a QLineEdit
    // and 2 gives a QPlainTextEdit.
    if (maxLines <= 1) {
        m_line = new QLineEdit(box);
        m_line->setReadOnly(readOnly);
        m_line->setPlaceholderText(placeholder);
        connect(m_line, &QLineEdit::textChanged, this, &InputTextFormWidget::publish);
        // A caret move publishes the same text again. setValue ignores an equal value, so the
        // notifier emits only when the text really changed.
        connect(m_line, &QLineEdit::cursorPositionChanged, this, &InputTextFormWidget::publish);
        inner->setContentsMargins(8, 1, 8, 1);
        editor = m_line;
    } else {
        m_lines = new QPlainTextEdit(box);
        m_lines->setReadOnly(readOnly);
        m_lines->setPlaceholderText(placeholder);
        // With the document margin at zero, only the inner layout margins (8, 6, 4, 6) set the
        // inset of the text.
        m_lines->document()->setDocumentMargin(0);
        connect(m_lines, &QPlainTextEdit::textChanged, this, &InputTextFormWidget::publish);
        connect(m_lines, &QPlainTextEdit::cursorPositionChanged, this, &InputTextFormWidget::publish);
        inner->setContentsMargins(8, 6, 4, 6);
        editor = m_lines;
    }
    FieldBox::styleEditor(editor, style);
    // The filter catches the editor's FocusOut in eventFilter so that leaving the field publishes
    // its text.
    editor->installEventFilter(this);
    inner->addWidget(editor);

    // Setting the editor text here fires textChanged and then publish. That writes back the value
    // the notifier already holds, so nothing is emitted.
    reload();
    if (m_notifier) {
        connect(m_notifier, &InputValueNotifier::valueChanged, this, [this](const QString &value) {
            // The comparison skips values that equal the editor's own text, such as one this field
            // just published, so typing never resets the editor or its caret.
            if (m_alwaysReload && value != text()) {
                setEditorText(value);
            }
        });
    }
    // The key is stored only after the first reload. setRefreshKey reloads only for a key that
    // differs from this one.
    m_refreshKey = refreshKey;
}

void InputTextFormWidget::setRefreshKey(const QString &refreshKey)
{
    if (refreshKey != m_refreshKey) {
        m_refreshKey = refreshKey;
        // For example, a change from "a" to "b" copies the notifier's text in even when
        // m_alwaysReload is false.
        reload();
    }
}

QString InputTextFormWidget::text() const
{
    // This relies on the constructor having created exactly one of the two editors.
    return m_line != nullptr ? m_line->text() : m_lines->toPlainText();
}

QWidget *InputTextFormWidget::editor() const
{
    return m_line != nullptr ? static_cast<QWidget *>(m_line) : m_lines;
}

void InputTextFormWidget::setEditorText(const QString &text)
{
    if (m_line != nullptr) {
        m_line->setText(text);
    } else {
        m_lines->setPlainText(text);
        // After a reload the caret sits after the last character, so typing continues at the end.
        m_lines->moveCursor(QTextCursor::End);
    }
}

void InputTextFormWidget::reload()
{
    if (m_notifier) {
        setEditorText(m_notifier->value());
    }
}

void InputTextFormWidget::publish()
{
    if (m_notifier) {
        m_notifier->setValue(text());
    }
}

bool InputTextFormWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus loss on the editor publishes. Every event is still passed to QWidget::eventFilter
    // and its result is returned, so no event is swallowed here.
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        publish();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessivane
