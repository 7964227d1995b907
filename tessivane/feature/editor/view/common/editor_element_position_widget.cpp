/*
 * A "position" block that shows an element's X, Y, width and height in four small fields, kept in
 * step with the element's controller. Only X and Y can be edited; width and height are read-only
 * and never take the focus. A field emits committed on Return or when it loses the focus. The
 * block parses the text, moves the element if the value differs, then rewrites the field from the
 * controller. A controller listener reloads every field that is not being typed into, and the
 * destructor removes that listener.
 */
#include "feature/editor/view/common/editor_element_position_widget.h"

#include "common/text_style_builder.h"
#include "widget/editor_picker_row.h"
#include "generated/l10n.h"
#include "widget/formatted_line_edit.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"
#include "widget/x_number_text_input_formatter.h"

#include <zuno_editor/element/base/base_element_config.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

namespace {

constexpr int kPadding = 8;
constexpr int kLockIcon = 15;

QColor readOnlyFill()
{
    return QColor(0xFFF3F6FAu);
}

QColor readOnlyText()
{
    return QColor(0xFFD6DCE6u);
}

} // namespace

EditorElementPositionWidget::EditorElementPositionWidget(QSize size,
                                                         const QString &label,
                                                         bool readOnly,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("editorPositionField"));
    setFixedSize(size);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, 0, kPadding, 0);
    row->setSpacing(4);
    m_field = new FormattedLineEdit(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setFrame(false);
    m_field->setReadOnly(readOnly);
    // The formatter is created with a setting of 2, matching the two decimals that load writes.
    m_field->setInputFormatters({std::make_shared<XNumberTextInputFormatter>(2)});
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Read-only fields take no focus, so load always rewrites them.
    m_field->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    m_field->setAccessibleName(label);
    const QColor textColour = readOnly ? readOnlyText() : WidgetColors::text();
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; "
                                          "selection-background-color: %2; }")
                               .arg(textColour.name(), WidgetColors::primary().name()));
    TextStyleBuilder::instance().build(10).applyTo(m_field);
    // The filter catches the field losing the focus, which commits like Return.
    m_field->installEventFilter(this);
    // Return and a later loss of focus both commit the same text; the second call finds the value
    // unchanged and does not move the element again.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT committed(m_field->text()); });
    row->addWidget(m_field, 1);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("label"));
    caption->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::grey()}).applyTo(caption);
    row->addWidget(caption, 0, Qt::AlignVCenter);
}

QString EditorElementPositionWidget::text() const
{
    return m_field->text();
}

void EditorElementPositionWidget::setText(const QString &text)
{
    // Puts the caret at the end of the new text with nothing selected.
    m_field->setEditingValue(TextEditingValue::collapsed(text, int(text.size())));
}

void EditorElementPositionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintEditorFieldFrame(painter, rect(), m_readOnly ? readOnlyFill() : QColor(Qt::white));
}

bool EditorElementPositionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        Q_EMIT committed(m_field->text());
    }
    // The event is passed on unchanged, so the field still handles its own focus loss.
    return QWidget::eventFilter(watched, event);
}

EditorElementPositionBlock::EditorElementPositionBlock(zuno::editor::ElementWidgetPtr element, QWidget *parent)
    : QWidget(parent)
    , m_element(std::move(element))
{
    setObjectName(QStringLiteral("editorPositionBlock"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new QLabel(s.position(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::grey()}).applyTo(title);
    column->addWidget(title);

    const QSize size = EditorElementPositionWidget::kSize;
    m_x = new EditorElementPositionWidget(size, QStringLiteral("X"), false, this);
    m_x->setObjectName(QStringLiteral("positionX"));
    m_y = new EditorElementPositionWidget(size, QStringLiteral("Y"), false, this);
    m_y->setObjectName(QStringLiteral("positionY"));
    m_width = new EditorElementPositionWidget(size, s.width(), true, this);
    m_width->setObjectName(QStringLiteral("positionWidth"));
    m_height = new EditorElementPositionWidget(size, s.height(), true, this);
    m_height->setObjectName(QStringLiteral("positionHeight"));

    // Both rows put their second field where the height field sits, beyond the lock mark.
    auto addRow = [this, column](QWidget *first, QWidget *second, bool withLock) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(first);
        if (withLock) {
            auto *lock = new SvgIcon(QStringLiteral("width_height_lock.svg"), QSize(kLockIcon, kLockIcon), this);
            lock->setObjectName(QStringLiteral("sizeLock"));
            row->addWidget(lock, 0, Qt::AlignVCenter);
        } else {
            // An empty square the size of the lock mark keeps Y in line with the height field
            // below it.
            auto *room = new QWidget(this);
            room->setFixedSize(kLockIcon, kLockIcon);
            row->addWidget(room);
        }
        row->addWidget(second);
        // The trailing stretch keeps both fields on the left when the block is wider.
        row->addStretch(1);
        column->addLayout(row);
    };
    addRow(m_x, m_y, false);
    addRow(m_width, m_height, true);

    connect(m_x, &EditorElementPositionWidget::committed, this, [this](const QString &text) { commit(true, text); });
    connect(m_y, &EditorElementPositionWidget::committed, this, [this](const QString &text) { commit(false, text); });
    if (m_element) {
        // The listener handle is kept so the destructor can remove it.
        m_listener = m_element->controller().addListener([this] { load(); });
    }
    load();
}

EditorElementPositionBlock::~EditorElementPositionBlock()
{
    if (m_element) {
        m_element->controller().removeListener(m_listener);
    }
}

QString EditorElementPositionBlock::fieldText(double value)
{
    // Always two decimals: 12.5 becomes "12.50".
    return QString::number(value, 'f', 2);
}

void EditorElementPositionBlock::load()
{
    if (!m_element) {
        return;
    }
    const zuno::editor::ElementConfigPtr &model = m_element->controller().value();
    // A field being typed into keeps what the user typed until it loses the focus.
    const std::pair<EditorElementPositionWidget *, double> fields[] = {
        {m_x, model->x}, {m_y, model->y}, {m_width, model->width}, {m_height, model->height}};
    for (const auto &[field, value] : fields) {
        // A focused field is skipped, so typing is not overwritten by each controller change.
        if (!field->field()->hasFocus()) {
            field->setText(fieldText(value));
        }
    }
}

void EditorElementPositionBlock::commit(bool horizontal, const QString &text)
{
    if (!m_element) {
        return;
    }
    zuno::editor::BaseElementController &controller = m_element->controller();
    bool ok = false;
    const double value = text.toDouble(&ok);
    const double current = horizontal ? controller.value()->x : controller.value()->y;
    // The controller is updated only for a good number that differs from the element's value; in
    // every case the field is then rewritten from the controller, so bad text reverts, and "12.5"
    // becomes "12.50" for an element at 12.5.
    if (ok && value != current) {
        if (horizontal) {
            controller.updateX(value);
        } else {
            controller.updateY(value);
        }
    }
    // Bad text, or a locked element that did not move: the field shows the element again.
    (horizontal ? m_x : m_y)->setText(fieldText(horizontal ? controller.value()->x : controller.value()->y));
}

} // namespace tessivane
