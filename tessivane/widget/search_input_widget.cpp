/*
 * Builds the search box: a line edit, a clear icon and a search icon in one row inside a field
 * box, with a text-editing controller holding the box's value. Edits, caret moves and selection
 * changes in the line edit are pushed into the controller. The controller's change handler writes
 * back into the editor only when the values differ, shows or hides the clear icon, and reports the
 * text. Enter, the search icon and the clear icon each report the text through the private report
 * helper before asking the owner to search.
 */
#include "widget/search_input_widget.h"

#include "common/text_style_builder.h"
#include "widget/field_box.h"
#include "widget/formatted_line_edit.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>

namespace tessivane {

SearchInputWidget::SearchInputWidget(QSize size,
                                     const QString &hintText,
                                     std::function<void(const QString &)> onChanged,
                                     std::function<void()> onSearch,
                                     QWidget *parent)
    : QWidget(parent)
    , m_controller(new TextEditingController({}, this))
    , m_onChanged(std::move(onChanged))
    , m_onSearch(std::move(onSearch))
{
    setFixedSize(size);
    FieldBox *box = FieldBox::fill(this);

    m_edit = new FormattedLineEdit(box);
    m_edit->setPlaceholderText(hintText);
    FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}));

    m_clear = new SvgIcon(QStringLiteral("icon_input_clear.svg"), QSize(12, 12), box);
    m_clear->setCursor(Qt::PointingHandCursor);
    // The clear icon starts hidden because the controller starts empty; the controller's change
    // handler shows it once there is text.
    m_clear->setVisible(false);
    m_search = new SvgIcon(QStringLiteral("search.svg"), QSize(15, 15), box);
    m_search->setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 1, 8, 1);
    row->setSpacing(8);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    row->addWidget(m_search);

    // The whole editing value (text, caret and selection) is pushed, so caret and selection moves
    // reach the controller too, not only text changes.
    auto push = [this] { m_controller->setValue(m_edit->editingValue()); };
    connect(m_edit, &QLineEdit::textChanged, this, push);
    connect(m_edit, &QLineEdit::cursorPositionChanged, this, push);
    connect(m_edit, &QLineEdit::selectionChanged, this, push);
    connect(m_controller, &TextEditingController::changed, this, [this] {
        // Writing back only when the values differ keeps an edit that was just pushed from being
        // set into the editor again.
        if (m_controller->value() != m_edit->editingValue()) {
            m_edit->setEditingValue(m_controller->value());
        }
        m_clear->setVisible(!m_controller->text().isEmpty());
        // Caret and selection moves also end up here, so the owner can hear the same text several
        // times; report does not filter repeats.
        report(m_controller->text());
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // Enter reports the editor's own text, where the search icon reports the controller's.
        report(m_edit->text());
        if (m_onSearch) {
            m_onSearch();
        }
    });
    onTap(m_search, [this] {
        report(m_controller->text());
        if (m_onSearch) {
            m_onSearch();
        }
    });
    // Clearing goes through the controller, so its change handler empties the editor and hides the
    // icon before onSearch runs.
    onTap(m_clear, [this] {
        m_controller->clear(); // reports the empty text
        if (m_onSearch) {
            m_onSearch();
        }
    });
}

QString SearchInputWidget::text() const
{
    return m_controller->text();
}

QWidget *SearchInputWidget::clearButton() const
{
    return m_clear;
}

QWidget *SearchInputWidget::searchButton() const
{
    return m_search;
}

void SearchInputWidget::report(const QString &text)
{
    // Either callback may be empty, so every call checks it first.
    if (m_onChanged) {
        m_onChanged(text);
    }
}

} // namespace tessivane
