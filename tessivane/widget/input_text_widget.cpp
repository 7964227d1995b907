/*
 * Builds a fixed-size single-line FormattedLineEdit inside a FieldBox and keeps it in two-way sync
 * with a TextEditingController. When no controller is passed, the widget creates its own, parented
 * to itself. Text, caret and selection changes in the editor push the editing value into the
 * controller. The controller's changed signal pulls the value back and then calls onChanged with
 * the text. The keyboard type chooses the input formatters, and Enter drops the focus before
 * calling onSubmit.
 */
#include "widget/input_text_widget.h"

#include "common/text_style_builder.h"
#include "widget/field_box.h"
#include "widget/formatted_line_edit.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"
#include "widget/x_number_text_input_formatter.h"

#include <QHBoxLayout>
#include <QTimer>

namespace tessivane {

namespace {
constexpr int kAutofocusDelayMs = 1000;
}

InputTextWidget::InputTextWidget(bool readOnly,
                                 const QString &hintText,
                                 KeyboardType keyboardType,
                                 double fontSize,
                                 bool autofocus,
                                 std::function<void(const QString &)> onChanged,
                                 QSize size,
                                 TextEditingController *controller,
                                 std::function<void()> onSubmit,
                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller != nullptr ? controller : new TextEditingController({}, this))
    , m_onChanged(std::move(onChanged))
    , m_onSubmit(std::move(onSubmit))
{
    setFixedSize(size);
    FieldBox *box = FieldBox::fill(this);

    m_edit = new FormattedLineEdit(box);
    m_edit->setReadOnly(readOnly);
    m_edit->setPlaceholderText(hintText);
    FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(fontSize, {.color = WidgetColors::text()}));
    m_edit->setInputFormatters(inputFormatters(keyboardType));
    if (keyboardType.kind == KeyboardType::Kind::EmailAddress) {
        m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    }
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 1, 8, 1);
    row->addWidget(m_edit);

    // This fills the editor before any connection exists, so the first value does not pass through
    // onChanged.
    pullFromController();
    if (m_controller) {
        // pullFromController compares values first, so a change that came from this editor is not
        // written back to it. onChanged still runs with the controller's text.
        connect(m_controller, &TextEditingController::changed, this, [this] {
            pullFromController();
            if (m_onChanged) {
                m_onChanged(m_controller->text());
            }
        });
    }
    connect(m_edit, &QLineEdit::textChanged, this, &InputTextWidget::pushToController);
    connect(m_edit, &QLineEdit::cursorPositionChanged, this, &InputTextWidget::pushToController);
    connect(m_edit, &QLineEdit::selectionChanged, this, &InputTextWidget::pushToController);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // Clearing the focus comes before onSubmit, so the callback sees the field already
        // unfocused.
        m_edit->clearFocus();
        if (m_onSubmit) {
            m_onSubmit();
        }
    });
    if (autofocus && !readOnly) {
        // The editor is the timer's context, so the focus call is dropped if the editor is
        // destroyed within the second.
        QTimer::singleShot(kAutofocusDelayMs, m_edit, [edit = m_edit] { edit->setFocus(Qt::OtherFocusReason); });
    }
}

TextInputFormatterList InputTextWidget::inputFormatters(KeyboardType keyboardType)
{
    // Traced cases: a signed number gets no filters, and Text, Phone and EmailAddress also get
    // none. An unsigned decimal number gets XNumberTextInputFormatter(3), and an unsigned whole
    // number gets digitsOnly.
    if (keyboardType.kind != KeyboardType::Kind::Number || keyboardType.isSigned) {
        return {};
    }
    if (keyboardType.isDecimal) {
        return {std::make_shared<XNumberTextInputFormatter>(3)};
    }
    return {FilteringTextInputFormatter::digitsOnly()};
}

void InputTextWidget::pushToController()
{
    if (m_controller) {
        m_controller->setValue(m_edit->editingValue());
    }
}

void InputTextWidget::pullFromController()
{
    // Skipping equal values avoids resetting the editor. A reset would fire its signals and push
    // the same value straight back.
    if (m_controller && m_controller->value() != m_edit->editingValue()) {
        m_edit->setEditingValue(m_controller->value());
    }
}

} // namespace tessivane
