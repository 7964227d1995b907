/*
 * Keeps a plain-text editor and an optional `TextEditingController` in step. Controller changes
 * are copied into the editor, and user edits are written to the controller and then passed to the
 * callback. The `m_pulling` flag marks copies from the controller, so they are not echoed back as
 * edits.
 */
#include "widget/input_form_widget.h"

#include "common/text_style_builder.h"
#include "widget/field_box.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>

namespace tessivane {

InputFormWidget::InputFormWidget(QSize size,
                                 TextEditingController *controller,
                                 std::function<void(const QString &)> onChanged,
                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_onChanged(std::move(onChanged))
{
    setFixedSize(size);
    FieldBox *box = FieldBox::fill(this);

    m_edit = new QPlainTextEdit(box);
    m_edit->document()->setDocumentMargin(0);
    FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}));
    auto *inner = new QHBoxLayout(box);
    inner->setContentsMargins(8, 6, 4, 6);
    inner->addWidget(m_edit);

    auto pull = [this] {
        // The copy happens only when the texts differ, so the controller's signal after this
        // widget's own edit does not reset the editor or move its caret.
        if (m_controller && m_controller->text() != m_edit->toPlainText()) {
            m_pulling = true;
            m_edit->setPlainText(m_controller->text());
            // After a copy, the caret is placed at the end of the text.
            m_edit->moveCursor(QTextCursor::End);
            m_pulling = false;
        }
    };
    pull();
    if (m_controller) {
        connect(m_controller, &TextEditingController::changed, this, pull);
    }
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_pulling) {
            return; // the owner's own change is not an edit
        }
        const QString text = m_edit->toPlainText();
        if (m_controller) {
            m_controller->setText(text);
        }
        if (m_onChanged) {
            m_onChanged(text);
        }
    });
}

} // namespace tessivane
