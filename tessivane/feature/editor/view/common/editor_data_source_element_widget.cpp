/*
 * Edits the list of data-source entries of the selected text, barcode or QR code element in the
 * label editor. The selected element and the current entry index come from the EditorBloc state.
 * The widget shows the one field section that fits the current entry's type: plain text, SQL
 * connection and cell, serial number, or linked element value. Once there are two or more entries
 * it also lists them, with icon buttons on the current row. Edits go through
 * LabelEditorConfigController or the element's own controller, mostly followed by addRecords.
 * Field notifiers are written under m_guard while loading so their listeners store nothing back,
 * and both bloc state changes and documentChanged end in refresh.
 */
#include "feature/editor/view/common/editor_data_source_element_widget.h"

#include "common/provider.h"
#include "common/server_consent.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_sql_select_data_dialog.h"
#include "model/sql/database_util.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "util/reg_exp_util.h"
#include "widget/button_line_widget.h"
#include "widget/input_count_widget.h"
#include "widget/input_text_form_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/utils/text_content_utils.h>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane::editor {


// Connections whose SQL type is anything other than SQLType::Sql are allowed at once. For an
// SQLType::Sql connection, the method reads the shared ServerConsent from the widget context and
// awaits its agreeToServer answer. If reading it throws, the result is false, so nothing is
// contacted without an answer.
QCoro::Task<bool> mayContactServer(QWidget *context, DataSource connection)
{
    if (sql::DatabaseUtil::getSqlType(connection) != sql::SQLType::Sql) {
        co_return true;
    }
    std::shared_ptr<ServerConsent> asker;
    try {
        asker = readShared<ServerConsent>(context);
    } catch (const std::exception &) {
        // Nobody can ask: a server the label alone names stays uncontacted.
        co_return false;
    }
    auto asking = asker->agreeToServer(connection);
    co_return co_await asking;
}

namespace {

/// Calls the one of `text`, `barcode` and `qrcode` that takes `element`'s kind of controller.
template<typename Text, typename Barcode, typename Qrcode>
void onPrimary(zuno::editor::BaseElementController *element,
               Text text,
               Barcode barcode,
               Qrcode qrcode)
{
    // The casts are tried in order, and the first match decides. A null element, or one of none of
    // the three kinds, calls nothing, because dynamic_cast of null gives null.
    if (auto *c = dynamic_cast<zuno::editor::TextElementController *>(element)) {
        text(*c);
    } else if (auto *c = dynamic_cast<zuno::editor::BarCodeConfigController *>(element)) {
        barcode(*c);
    } else if (auto *c = dynamic_cast<zuno::editor::QRCodeElementController *>(element)) {
        qrcode(*c);
    }
}

// Fixed height in pixels of every list row, set by SourceRow's constructor.
constexpr int kRowHeight = 30;
// Fixed height of the scrolling entry list. With 30-pixel rows, three full rows fit before it
// scrolls.
constexpr int kListHeight = 100;
// Side of each row icon button. SourceRow::paintEvent keeps room for four of these on the current
// row.
constexpr int kIcon = 16;

// Maps a serial base to the input type of the start field. Base10 and any value not listed fall
// back to InputType::Base10.
InputType inputTypeOf(zuno::editor::SequenceType base)
{
    switch (base) {
    case zuno::editor::SequenceType::Base16:
        return InputType::Base16;
    case zuno::editor::SequenceType::Base26:
        return InputType::Base26;
    case zuno::editor::SequenceType::Base36:
        return InputType::Base36;
    default:
        return InputType::Base10;
    }
}

// Returns the entry list of a text, barcode or QR code config. Any other config, or null, gives an
// empty list, since each dynamic_pointer_cast then yields null.
QList<DataSource> sourcesOf(const zuno::editor::ElementConfigPtr &model)
{
    if (const auto text = std::dynamic_pointer_cast<const zuno::editor::TextElementConfig>(model)) {
        return text->dataSourceList;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const zuno::editor::BarCodeElementConfig>(
            model)) {
        return barcode->dataSourceList;
    }
    if (const auto code = std::dynamic_pointer_cast<const zuno::editor::QRCodeElementConfig>(
            model)) {
        return code->dataSourceList;
    }
    return {};
}

// Same dispatch as sourcesOf, but it reads the config's content field. An unsupported config gives
// an empty string.
QString contentOf(const zuno::editor::ElementConfigPtr &model)
{
    if (const auto text = std::dynamic_pointer_cast<const zuno::editor::TextElementConfig>(model)) {
        return text->content;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const zuno::editor::BarCodeElementConfig>(
            model)) {
        return barcode->content;
    }
    if (const auto code = std::dynamic_pointer_cast<const zuno::editor::QRCodeElementConfig>(
            model)) {
        return code->content;
    }
    return {};
}

/// The displayed content of the first element of the label with `elementId`.
QString linkedContent(const LabelEditorConfigController &controller, const QString &elementId)
{
    // An empty id means the entry links to nothing yet, so no lookup is made.
    if (elementId.isEmpty()) {
        return {};
    }
    const zuno::editor::ElementConfigPtr element = controller.getElement(elementId);
    // An id the controller no longer knows gives an empty string instead of dereferencing null.
    return element ? zuno::editor::TextContentUtils::getElementContent(*element) : QString();
}

// Chooses the text each entry type shows in the list: the literal text for Normal, the cell value
// for Sql, the start value for SerialNumber, and the linked element's live content for
// ElementValue. Example: a SerialNumber entry with start value 5 shows as 5.
QString rowText(const LabelEditorConfigController &controller, const DataSource &source)
{
    switch (source.type) {
    case zuno::editor::TextDataSourceType::Normal:
        return source.textValue;
    case zuno::editor::TextDataSourceType::Sql:
        return source.cellValue;
    case zuno::editor::TextDataSourceType::SerialNumber:
        return source.startValue;
    case zuno::editor::TextDataSourceType::ElementValue:
        return linkedContent(controller, source.elementId);
    }
    return {};
}

/// One row of the entry list; the current row carries its four icon buttons.
class SourceRow final : public QWidget
{
public:
    // The row's text is painted, not laid out. The layout holds only a leading stretch, so buttons
    // added later sit against the right edge.
    SourceRow(const QString &text,
              bool current,
              std::function<void(bool)> onHover,
              std::function<void()> onTap,
              QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_current(current)
        , m_onHover(std::move(onHover))
        , m_onTap(std::move(onTap))
    {
        setFixedHeight(kRowHeight);
        // WA_Hover makes Qt deliver HoverEnter and HoverLeave, which event() forwards to the
        // owner's callback.
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        // The 6-pixel right margin and 4-pixel spacing match the strip that paintEvent keeps clear
        // of text for the icons.
        row->setContentsMargins(0, 0, 6, 0);
        row->setSpacing(4);
        row->addStretch(1);
    }

    // Relies on the constructor having installed a QHBoxLayout. Buttons are appended after the
    // stretch, left to right in call order.
    void addButton(QWidget *button) { static_cast<QHBoxLayout *>(layout())->addWidget(button); }
    // Called by the owner on every row after each hover change, so at most one row shows the hover
    // fill.
    void setHovered(bool hovered)
    {
        m_hovered = hovered;
        update();
    }
    const QString &text() const { return m_text; }

protected:
    // The current row gets the selected fill and the primary pen, and these take precedence over
    // hover.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_current) {
            painter.fillRect(rect(), WidgetColors::selected());
        } else if (m_hovered) {
            painter.fillRect(rect(), WidgetColors::hover());
        }
        QFont font = this->font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(m_current ? WidgetColors::primary() : WidgetColors::text());
        // Other rows keep an 8-pixel right edge. The current row keeps 6 + 4 × (16 + 4) = 86
        // pixels for its four buttons. Example: a 300-pixel current row draws text from x 8 to
        // 214.
        int right = width() - 8;
        if (m_current) {
            right = width() - 6 - 4 * (kIcon + 4);
        }
        // Text is elided on the right to the box width, so it never runs under the buttons.
        const QRect box(8, 0, right - 8, height());
        painter.drawText(box,
                         Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(m_text, Qt::ElideRight, box.width()));
    }
    // No hover state is kept here: the owner decides which row is hovered and calls setHovered.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter) {
            m_onHover(true);
        } else if (event->type() == QEvent::HoverLeave) {
            m_onHover(false);
        }
        return QWidget::event(event);
    }
    // A mouse release anywhere on the row makes it the current entry through the owner's callback.
    void mouseReleaseEvent(QMouseEvent *) override { m_onTap(); }

private:
    QString m_text;
    bool m_current;
    bool m_hovered = false;
    std::function<void(bool)> m_onHover;
    std::function<void()> m_onTap;
};

/// A 16-pixel icon that calls back when tapped.
class IconButton final : public QWidget
{
public:
    // A fixed 16×16 widget with a pointing-hand cursor. Its only behaviour is drawing the icon and
    // calling back on release.
    IconButton(const QString &icon, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_onTap(std::move(onTap))
    {
        setFixedSize(kIcon, kIcon);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Passes the widget size and device pixel ratio to SvgIcon::pixmap, then stretches the
        // result over the whole rect.
        painter.drawPixmap(rect(), SvgIcon::pixmap(m_icon, size(), devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_onTap(); }

private:
    QString m_icon;
    std::function<void()> m_onTap;
};

} // namespace

namespace DataSourceBlocks {

// Keeps the typed start value when the new base's check accepts it. Otherwise it resets to "a" for
// Base26 and to "1" for every other base. Example: if isBase26 rejects "7", switching to Base26
// gives "a".
QString fittedStart(zuno::editor::SequenceType base, const QString &start)
{
    bool fits = false;
    switch (base) {
    case zuno::editor::SequenceType::Base10:
        fits = RegExpUtil::isBase10(start);
        break;
    case zuno::editor::SequenceType::Base16:
        fits = RegExpUtil::isBase16(start);
        break;
    case zuno::editor::SequenceType::Base26:
        fits = RegExpUtil::isBase26(start);
        break;
    case zuno::editor::SequenceType::Base36:
        fits = RegExpUtil::isBase36(start);
        break;
    }
    if (fits) {
        return start;
    }
    return base == zuno::editor::SequenceType::Base26 ? QStringLiteral("a") : QStringLiteral("1");
}

// Linear search. An absent type gives -1, which the dialogs take as no marked row and QList::value
// turns into a default-constructed row.
int kindRow(zuno::editor::TextDataSourceType type, const QList<DataSourceComboBoxModel> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).type == type) {
            return i;
        }
    }
    return -1;
}

// Same search over the serialize-type list, matching on sequenceType. It returns -1 when the base
// is not listed.
int baseRow(zuno::editor::SequenceType base)
{
    const auto rows = ResourceData::serializeTypeList();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).sequenceType == base) {
            return i;
        }
    }
    return -1;
}

QString kindName(zuno::editor::TextDataSourceType type)
{
    const auto rows = ResourceData::dataSourceTypeList(false);
    // For a type that is not listed, value(-1) returns a default-constructed row, so the name is
    // empty rather than the call failing.
    return rows.value(kindRow(type, rows)).name;
}

// Builds the shared field column on owner: a heading, the kind combo, and three sections, which
// refresh later shows one at a time. The sections are plain text, SQL connection plus cell, and
// serial base plus start, step and count. The four notifiers start at empty, "1", "1" and "1", and
// all are parented to owner. Combo clicks go through the matching FieldActions callback.
Fields addFields(QWidget *owner,
                 const QString &resetKey,
                 const QString &prefix,
                 FieldActions actions)
{
    const S &s = S::current();
    using namespace ElementPanelKit;
    // With a prefix, each object name has its first letter capitalised and is appended to the
    // prefix. Example: prefix "barcode" and "sourceKind" give "barcodeSourceKind". An empty prefix
    // leaves names as given.
    const auto named = [&prefix](QStringView name) {
        return prefix.isEmpty() ? name.toString()
                                : prefix + name.first(1).toString().toUpper() + name.sliced(1).toString();
    };
    Fields f;
    f.text = new InputValueNotifier(QString(), owner);
    f.start = new InputValueNotifier(QStringLiteral("1"), owner);
    f.step = new InputValueNotifier(QStringLiteral("1"), owner);
    f.count = new InputValueNotifier(QStringLiteral("1"), owner);

    // Constructing the layout with owner as parent makes this column owner's own layout, so owner
    // must not already have one.
    f.column = new QVBoxLayout(owner);
    QVBoxLayout *column = f.column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTitleGap);
    auto *heading = new QLabel(s.data_source(), owner);
    heading->setStyleSheet(QStringLiteral("color: #1F2329; font-size: 13px; font-weight: 600;"));
    column->addWidget(heading);

    const QSize combo = EditorElementComboBoxWidget::kPanelSize;
    // The click's mouse event is dropped. Each combo only triggers its action.
    f.kind = new EditorElementComboBoxWidget(
        combo, QString(), [open = actions.openKinds](QMouseEvent *) { open(); }, owner);
    f.kind->setObjectName(named(u"sourceKind"));
    column->addWidget(f.kind);

    f.textSection = new QWidget(owner);
    auto *textColumn = new QVBoxLayout(f.textSection);
    textColumn->setContentsMargins(0, 0, 0, 0);
    f.textField = new InputTextFormWidget(QSize(combo.width(), 50),
                                          3,
                                          false,
                                          f.text,
                                          true,
                                          resetKey,
                                          QString());
    f.textField->setObjectName(named(u"sourceText"));
    textColumn->addWidget(f.textField, 0, Qt::AlignLeft);
    column->addWidget(f.textSection);

    f.sqlSection = new QWidget(owner);
    auto *sqlColumn = new QVBoxLayout(f.sqlSection);
    sqlColumn->setContentsMargins(0, 0, 0, 0);
    sqlColumn->setSpacing(8);
    f.connection = new EditorElementComboBoxWidget(
        combo, QString(), [open = actions.openConnections](QMouseEvent *) { open(); }, f.sqlSection);
    f.connection->setObjectName(named(u"sourceConnection"));
    f.cell = new EditorElementComboBoxWidget(
        combo, QString(), [open = actions.openCells](QMouseEvent *) { open(); }, f.sqlSection);
    f.cell->setObjectName(named(u"sourceCell"));
    sqlColumn->addWidget(f.connection);
    sqlColumn->addWidget(f.cell);
    column->addWidget(f.sqlSection);

    f.serialSection = new QWidget(owner);
    auto *serialColumn = new QVBoxLayout(f.serialSection);
    serialColumn->setContentsMargins(0, 0, 0, 0);
    serialColumn->setSpacing(kTitleGap);
    f.base = new EditorElementComboBoxWidget(
        combo, QString(), [open = actions.openBases](QMouseEvent *) { open(); }, f.serialSection);
    f.base->setObjectName(named(u"sourceBase"));
    serialColumn->addWidget(titled(s.editor_serialize_type(), f.base, f.serialSection));
    auto *numbers = new QWidget(f.serialSection);
    auto *numberRow = new QHBoxLayout(numbers);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->setSpacing(10);
    const QSize number(55, kFieldHeight);
    // The start field begins as a Base10 input. refresh switches its input type to the current
    // entry's base.
    f.startField = new InputCountWidget(number,
                                        QString(),
                                        false,
                                        InputType::Base10,
                                        f.start,
                                        resetKey,
                                        false);
    f.startField->setObjectName(named(u"serialStart"));
    f.stepField = new InputCountWidget(number,
                                       QString(),
                                       false,
                                       InputType::Increment,
                                       f.step,
                                       resetKey,
                                       true);
    f.stepField->setObjectName(named(u"serialStep"));
    f.countField = new InputCountWidget(number,
                                        QString(),
                                        false,
                                        InputType::Quantity,
                                        f.count,
                                        resetKey,
                                        true);
    f.countField->setObjectName(named(u"serialCount"));
    numberRow->addWidget(titled(s.editor_text_first_value(), f.startField, numbers));
    numberRow->addWidget(titled(s.editor_text_add_value(), f.stepField, numbers));
    numberRow->addWidget(titled(s.editor_text_count(), f.countField, numbers));
    numberRow->addStretch(1);
    serialColumn->addWidget(numbers);
    column->addWidget(f.serialSection);
    return f;
}

} // namespace DataSourceBlocks

EditorDataSourceElementWidget::EditorDataSourceElementWidget(LabelEditorConfigController &controller,
                                                             EditorBloc &bloc,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("dataSourceElement"));
    const S &s = S::current();
    using namespace ElementPanelKit;
    // The reset key is taken from the element selected at construction and given to every input
    // field. It is not updated when the selection changes later.
    if (const ElementWidgetPtr shown = m_bloc.state().selectElement()) {
        m_resetKey = shown->controller().value()->key.toString();
    }
    // The four actions capture this. The widgets holding them are children of this widget, so they
    // are destroyed with it.
    m_fields = DataSourceBlocks::addFields(this, m_resetKey, QString(),
                                           {.openKinds = [this] { openKindList(); },
                                            .openConnections = [this] { openConnectionList(); },
                                            .openCells = [this] { openCellPicker(); },
                                            .openBases = [this] { openBaseList(); }});
    QVBoxLayout *column = m_fields.column;
    const QSize combo = EditorElementComboBoxWidget::kPanelSize;

    // The element-value section is built here rather than in addFields, and joins the same column
    // after the serial section.
    m_elementValueSection = new QWidget(this);
    auto *valueColumn = new QVBoxLayout(m_elementValueSection);
    valueColumn->setContentsMargins(0, 0, 0, 0);
    m_elementValue = new EditorElementComboBoxWidget(
        combo, QString(), [this](QMouseEvent *) { openElementValueList(); }, m_elementValueSection);
    m_elementValue->setObjectName(QStringLiteral("sourceElementValue"));
    valueColumn->addWidget(m_elementValue);
    column->addWidget(m_elementValueSection);

    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("sourceList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedSize(combo.width() + 60, kListHeight);
    area->setStyleSheet(QStringLiteral(
        "QScrollArea { border: 1px solid #DCDFE6; border-radius: 4px; background: white; }"
        "QScrollBar:vertical { width: 4px; background: transparent; }"
        "QScrollBar::handle:vertical { background: #DCDFE6; border-radius: 2px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto *rows = new QWidget(area);
    rows->setStyleSheet(QStringLiteral("background: white;"));
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(1, 1, 1, 1);
    m_rows->setSpacing(0);
    // The trailing stretch keeps rows packed at the top. rebuildList inserts each row at its
    // index, which keeps it before the stretch.
    m_rows->addStretch(1);
    area->setWidget(rows);
    // Kept so refresh can show or hide the list and rebuildList can parent rows to it.
    m_listBox = area;
    column->addWidget(area);

    m_addButton = new ButtonLineWidget(
        s.editor_text_add_data(),
        [this] { addDataSource(); },
        combo.width(),
        kFieldHeight,
        10,
        QColor(0xFF535D6Cu),
        this);
    m_addButton->setObjectName(QStringLiteral("addSource"));
    column->addWidget(m_addButton);

    // Fields are filled and sections shown before any listener is attached, so this first load
    // stores nothing in the document.
    setElementContent();
    refresh();
    // Watches focus-in on the text editor; see eventFilter.
    m_fields.textField->editor()->installEventFilter(this);
    // Each listener is tied to m_guard and to this widget. Notifier writes made under a guard load
    // do not reach these handlers.
    listen(m_fields.text, m_guard, this, [this](const QString &text) { changeInputValue(text); });
    listen(m_fields.start, m_guard, this, [this](const QString &value) { onStart(value); });
    listen(m_fields.step, m_guard, this, [this](const QString &value) { onStep(value); });
    listen(m_fields.count, m_guard, this, [this](const QString &value) { onCount(value); });
    // A listener earlier in the same state change may have closed this block's panel already.
    m_bloc.listen(this,
                  whileAlive(this, [this](const EditorState &previous, const EditorState &current) {
                      onState(previous, current);
                  }));
    connect(&m_controller, &LabelEditorConfigController::documentChanged, this, [this] {
        // An undo or a change on the canvas shows in the fields, except under the user's typing.
        if (!m_fields.textField->editor()->hasFocus()) {
            setElementContent();
        }
        refresh();
    });
}

EditorDataSourceElementWidget::~EditorDataSourceElementWidget() = default;

// Width is fixed to the panel column width; height follows the layout's own hint.
QSize EditorDataSourceElementWidget::sizeHint() const
{
    return QSize(ElementPanelKit::kColumnWidth, QWidget::sizeHint().height());
}

// Text given to a newly added plain entry, chosen by element kind. Kind::None gives an empty
// string.
QString EditorDataSourceElementWidget::defaultText(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("Zavur Ivuraruz");
    case Kind::Barcode:
        return QStringLiteral("1234567890");
    case Kind::Qrcode:
        return QStringLiteral("KVQ");
    case Kind::None:
        break;
    }
    return {};
}

// Null when nothing is selected. Every accessor below starts from this pointer, so all of them
// follow the bloc's current selection.
zuno::editor::BaseElementController *EditorDataSourceElementWidget::primary() const
{
    const ElementWidgetPtr element = m_bloc.state().selectElement();
    return element ? &element->controller() : nullptr;
}

// Decided by the controller's dynamic type. No selection, or an unsupported element, gives None,
// and the operations return early on None.
EditorDataSourceElementWidget::Kind EditorDataSourceElementWidget::kind() const
{
    zuno::editor::BaseElementController *element = primary();
    if (dynamic_cast<zuno::editor::TextElementController *>(element)) {
        return Kind::Text;
    }
    if (dynamic_cast<zuno::editor::BarCodeConfigController *>(element)) {
        return Kind::Barcode;
    }
    if (dynamic_cast<zuno::editor::QRCodeElementController *>(element)) {
        return Kind::Qrcode;
    }
    return Kind::None;
}

// Entries of the selected element, read fresh on each call. No selection gives an empty list.
QList<DataSource> EditorDataSourceElementWidget::sources() const
{
    zuno::editor::BaseElementController *element = primary();
    return element ? sourcesOf(element->value()) : QList<DataSource>();
}

// Read from the bloc state, not from the element, so it may be out of range for the current list.
// current() checks that.
int EditorDataSourceElementWidget::index() const
{
    return m_bloc.state().dataSourceIndex;
}

// Returns nullopt for a negative or too-large index. Example: index 2 with two entries gives
// nullopt.
std::optional<DataSource> EditorDataSourceElementWidget::current() const
{
    const QList<DataSource> list = sources();
    const int at = index();
    if (at < 0 || at >= list.size()) {
        return std::nullopt;
    }
    return list.at(at);
}

// An empty list and an out-of-range index both read as Normal, so the plain text section shows in
// those cases.
zuno::editor::TextDataSourceType EditorDataSourceElementWidget::currentKind() const
{
    const QList<DataSource> list = sources();
    if (list.isEmpty()) {
        return zuno::editor::TextDataSourceType::Normal;
    }
    const auto entry = current();
    return entry ? entry->type : zuno::editor::TextDataSourceType::Normal;
}

// Falls back to Base10 when there is no valid current entry.
zuno::editor::SequenceType EditorDataSourceElementWidget::currentBase() const
{
    const auto entry = current();
    return entry ? entry->sequenceType : zuno::editor::SequenceType::Base10;
}

// For text elements with entries, returns the first entry's textValue whatever the current index
// is. With no entries it returns the element's own content. Barcode and QR code elements return
// their own content in every case.
QString EditorDataSourceElementWidget::elementContent() const
{
    zuno::editor::BaseElementController *element = primary();
    if (!element) {
        return {};
    }
    switch (kind()) {
    case Kind::Text: {
        const QList<DataSource> list = sources();
        return list.isEmpty() ? contentOf(element->value()) : list.first().textValue;
    }
    case Kind::Barcode:
    case Kind::Qrcode:
        return contentOf(element->value());
    case Kind::None:
        break;
    }
    return {};
}

// With no entries, returns the element's own displayed content. With entries, returns the linked
// element's content only when the current entry is ElementValue, and an empty string otherwise.
QString EditorDataSourceElementWidget::currentElementValue() const
{
    zuno::editor::BaseElementController *element = primary();
    if (!element) {
        return {};
    }
    if (sources().isEmpty()) {
        return zuno::editor::TextContentUtils::getElementContent(*element->value());
    }
    const auto entry = current();
    if (entry && entry->type == zuno::editor::TextDataSourceType::ElementValue) {
        return linkedContent(m_controller, entry->elementId);
    }
    return {};
}

// ---- loading and drawing

void EditorDataSourceElementWidget::setHolders(const QString &start,
                                               const QString &step,
                                               const QString &count)
{
    // Writes under the load guard, so the start, step and count listeners do not store these
    // values back as edits.
    const auto loading = m_guard.load();
    m_fields.start->setValue(start);
    m_fields.step->setValue(step);
    m_fields.count->setValue(count);
}

// With no entries, the text field mirrors the element's content unless the user is typing in it.
// With entries, only a current SerialNumber or Normal entry loads fields here. SQL and
// ElementValue entries are shown through the combo texts that refresh sets.
void EditorDataSourceElementWidget::setElementContent()
{
    const auto loading = m_guard.load();
    const QList<DataSource> list = sources();
    if (list.isEmpty()) {
        if (!m_fields.textField->editor()->hasFocus()) {
            m_fields.text->setValue(elementContent());
        }
        return;
    }
    const auto entry = current();
    if (!entry) {
        return;
    }
    if (entry->type == zuno::editor::TextDataSourceType::SerialNumber) {
        setHolders(entry->startValue, entry->addedValue, entry->quantity);
    } else if (entry->type == zuno::editor::TextDataSourceType::Normal) {
        m_fields.text->setValue(entry->textValue);
    }
}

// Fields reload only when the selection or entry index changes, so an unrelated state change does
// not overwrite what is typed. Sections and the list are redrawn on every state change.
void EditorDataSourceElementWidget::onState(const EditorState &previous, const EditorState &current)
{
    if (previous.selectElement() != current.selectElement()
        || previous.dataSourceIndex != current.dataSourceIndex) {
        setElementContent();
    }
    refresh();
}

void EditorDataSourceElementWidget::refresh()
{
    // With no supported element selected, the widgets keep whatever they last showed.
    if (kind() == Kind::None) {
        return;
    }
    const S &s = S::current();
    const QList<DataSource> list = sources();
    const zuno::editor::TextDataSourceType type = currentKind();
    m_fields.kind->setText(DataSourceBlocks::kindName(type));
    // Exactly one of the four sections is visible, the one matching the current type.
    m_fields.textSection->setVisible(type == zuno::editor::TextDataSourceType::Normal);
    m_fields.sqlSection->setVisible(type == zuno::editor::TextDataSourceType::Sql);
    m_fields.serialSection->setVisible(type == zuno::editor::TextDataSourceType::SerialNumber);
    m_elementValueSection->setVisible(type == zuno::editor::TextDataSourceType::ElementValue);
    const auto entry = current();
    if (type == zuno::editor::TextDataSourceType::Sql) {
        const QString address = entry ? sql::DatabaseUtil::getSqlConnectAddress(*entry) : QString();
        // Prompts stand in when no address or no table and column are set. Example: table "items"
        // and column "name" show as items/name.
        m_fields.connection->setText(address.isEmpty() ? s.sql_select_database() : address);
        const bool named = entry && !entry->tableName.isEmpty() && !entry->columnName.isEmpty();
        m_fields.cell->setText(named ? entry->tableName + u'/' + entry->columnName : s.insert_data());
    }
    if (type == zuno::editor::TextDataSourceType::SerialNumber) {
        const zuno::editor::SequenceType base = currentBase();
        // A base missing from the list gives baseRow -1, and so an empty name.
        m_fields.base->setText(
            ResourceData::serializeTypeList().value(DataSourceBlocks::baseRow(base)).name);
        m_fields.startField->setInputType(inputTypeOf(base));
    }
    if (type == zuno::editor::TextDataSourceType::ElementValue) {
        const QString linked = currentElementValue();
        m_elementValue->setText(linked.isEmpty() ? s.editor_element_value_select() : linked);
    }
    // With fewer than two entries the list hides and the add button shows. From two entries on,
    // the current row's add icon does the adding instead.
    m_listBox->setVisible(list.size() >= 2);
    m_addButton->setVisible(list.size() < 2);
    rebuildList();
}

// Rows are rebuilt whole on each call. Old rows are hidden at once but deleted later, so a row
// whose own click led here is not destroyed while its handler is still running.
void EditorDataSourceElementWidget::rebuildList()
{
    for (QWidget *row : std::as_const(m_rowWidgets)) {
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    const QList<DataSource> list = sources();
    // A single entry or none shows no list, and any stale hover index is dropped.
    if (list.size() < 2) {
        m_hovered = -1;
        return;
    }
    const int at = index();
    for (int i = 0; i < list.size(); ++i) {
        const bool isCurrent = i == at;
        auto *row = new SourceRow(
            rowText(m_controller, list.at(i)),
            isCurrent,
            [this, i](bool entered) {
                if (entered) {
                    m_hovered = i;
                } else if (m_hovered == i) {
                    m_hovered = -1;
                }
                for (int r = 0; r < m_rowWidgets.size(); ++r) {
                    static_cast<SourceRow *>(m_rowWidgets.at(r))->setHovered(r == m_hovered);
                }
            },
            [this, i] { selectRow(i); },
            m_listBox);
        row->setObjectName(QStringLiteral("sourceRow%1").arg(i));
        if (isCurrent) {
            // The order add, delete, up, down matches the names rowButton looks up by index. Up on
            // row 0 and down on the last row reach moveDataSource, which turns them away.
            const QList<std::pair<QString, std::function<void()>>> buttons{
                {QStringLiteral("edit_text_add.svg"), [this] { addDataSourceList(); }},
                {QStringLiteral("edit_text_delete.svg"), [this, i] { removeDataSource(i); }},
                {QStringLiteral("edit_text_up.svg"), [this, i] { moveDataSource(i, i - 1); }},
                {QStringLiteral("edit_text_down.svg"), [this, i] { moveDataSource(i, i + 1); }},
            };
            for (const auto &[icon, action] : buttons) {
                auto *button = new IconButton(icon, action, row);
                // The object name is the file name before the first dot, for example edit_text_up.
                button->setObjectName(icon.section(u'.', 0, 0));
                row->addButton(button);
            }
        }
        // Inserting at i places the row before the trailing stretch and after the rows already
        // added.
        m_rows->insertWidget(i, row);
        row->show();
        m_rowWidgets.append(row);
    }
    // New rows start unhovered, so the hover index resets to match.
    m_hovered = -1;
}

// Texts of the rows as drawn, in list order.
QStringList EditorDataSourceElementWidget::rowTexts() const
{
    QStringList texts;
    for (QWidget *row : m_rowWidgets) {
        texts.append(static_cast<SourceRow *>(row)->text());
    }
    return texts;
}

// Returns null for a row index out of range, or a button index outside 0 to 3 (add, delete, up,
// down). Only the current row has buttons, so other rows give null.
QWidget *EditorDataSourceElementWidget::rowButton(int row, int button) const
{
    static const QStringList names{QStringLiteral("edit_text_add"),
                                   QStringLiteral("edit_text_delete"),
                                   QStringLiteral("edit_text_up"),
                                   QStringLiteral("edit_text_down")};
    QWidget *line = m_rowWidgets.value(row);
    return line && button >= 0 && button < names.size()
               ? line->findChild<QWidget *>(names.at(button))
               : nullptr;
}

bool EditorDataSourceElementWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fields.textField->editor() && event->type() == QEvent::FocusIn) {
        // Only an element being typed into on the canvas changes; any other stays as it is.
        zuno::editor::BaseElementController *element = primary();
        // isInput is cleared only when it is set, so focusing the field again does nothing. The
        // event still goes on to the base handler.
        if (element && element->value()->isInput) {
            element->updateIsInput(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the operations

void EditorDataSourceElementWidget::selectRow(int position)
{
    // Changes only the index in the bloc state. onState then reloads the fields and redraws the
    // list.
    m_bloc.add(DataSourceIndexChangeEvent{position});
}

// Appends a Normal entry holding the kind's default text, using the controller method that matches
// the element's kind. The current index is left unchanged.
void EditorDataSourceElementWidget::addDataSource()
{
    const Kind which = kind();
    if (which == Kind::None) {
        return;
    }
    const DataSource source
        = DataSource::initializeDataSource(zuno::editor::TextDataSourceType::Normal,
                                           defaultText(which));
    zuno::editor::BaseElementController *element = primary();
    onPrimary(
        element,
        [&](zuno::editor::TextElementController &c) {
            m_controller.textElementAddDataSource(c, source);
        },
        [&](zuno::editor::BarCodeConfigController &c) {
            m_controller.barcodeElementAddDataSource(c, source);
        },
        [&](zuno::editor::QRCodeElementController &c) {
            m_controller.qrcodeElementAddDataSource(c, source);
        });
    refresh();
}

void EditorDataSourceElementWidget::addDataSourceList()
{
    if (kind() == Kind::None) {
        return;
    }
    addDataSource();
    // The new last entry becomes current. Example: going from two entries to three sets index 2.
    m_bloc.add(DataSourceIndexChangeEvent{static_cast<int>(sources().size()) - 1});
}

void EditorDataSourceElementWidget::removeDataSource(int position)
{
    const Kind which = kind();
    if (which == Kind::None) {
        return;
    }
    // The index moves to the previous entry before deleting, or stays at 0 for the first. Example:
    // removing entry 0 of three leaves index 0, which is the old second entry.
    m_bloc.add(DataSourceIndexChangeEvent{std::max(position - 1, 0)});
    zuno::editor::BaseElementController *element = primary();
    onPrimary(
        element,
        [&](zuno::editor::TextElementController &c) {
            m_controller.textElementDeleteDataSource(c, position);
        },
        [&](zuno::editor::BarCodeConfigController &c) {
            m_controller.barcodeElementDeleteDataSource(c, position);
        },
        [&](zuno::editor::QRCodeElementController &c) {
            m_controller.qrcodeElementDeleteDataSource(c, position);
        });
    refresh();
}

void EditorDataSourceElementWidget::moveDataSource(int from, int to)
{
    const Kind which = kind();
    // The count is read before the move, and both from and to must fall inside it.
    const int count = static_cast<int>(sources().size());
    // The first up or the last down: nothing to move, nothing to record.
    if (which == Kind::None || from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return;
    }
    // The current index is not changed here, so the highlight stays at the position rather than
    // following the moved entry.
    zuno::editor::BaseElementController *element = primary();
    onPrimary(
        element,
        [&](zuno::editor::TextElementController &c) {
            m_controller.textElementMoveDataSource(c, from, to);
        },
        [&](zuno::editor::BarCodeConfigController &c) {
            m_controller.barcodeElementMoveDataSource(c, from, to);
        },
        [&](zuno::editor::QRCodeElementController &c) {
            m_controller.qrcodeElementMoveDataSource(c, from, to);
        });
    refresh();
}

void EditorDataSourceElementWidget::selectDataSourceType(int position)
{
    const Kind which = kind();
    const auto kinds = ResourceData::dataSourceTypeList(false);
    if (which == Kind::None || position < 0 || position >= kinds.size()) {
        return;
    }
    zuno::editor::BaseElementController *element = primary();
    // Refuses the change while other elements are associated with this element's id, and shows an
    // error toast instead.
    if (!m_controller.getAssociatedElementList(element->value()->elementId).isEmpty()) {
        ToastHolder::error(S::current().editor_element_value_associated_hint(), this);
        return;
    }
    const zuno::editor::TextDataSourceType type = kinds.at(position).type;
    const int at = index();
    const QString content = elementContent();
    QString text = m_fields.text->value();
    // When the element has content, the text field takes it under the guard, so nothing is stored
    // yet. That content becomes the text used for Normal and ElementValue.
    if (!content.isEmpty()) {
        const auto loading = m_guard.load();
        m_fields.text->setValue(content);
        text = content;
    }
    const QString one = QStringLiteral("1");
    // Each type passes what it needs to updateDataSourceType. Normal passes the text, Sql an empty
    // value and a fixed default string, SerialNumber "1" for start, step and count, and
    // ElementValue the text as the eighth argument.
    const auto apply = [&](auto &target) {
        switch (type) {
        case zuno::editor::TextDataSourceType::Normal:
            target.updateDataSourceType(type, at, text);
            break;
        case zuno::editor::TextDataSourceType::Sql:
            target.updateDataSourceType(type, at, QString(), QStringLiteral("Zavur Ivuraruz"));
            break;
        case zuno::editor::TextDataSourceType::SerialNumber:
            target.updateDataSourceType(type, at, QString(), QString(), one, one, one);
            break;
        case zuno::editor::TextDataSourceType::ElementValue:
            target.updateDataSourceType(type,
                                        at,
                                        QString(),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QString(),
                                        text);
            break;
        }
    };
    // kind() has already matched the dynamic type, so each static_cast names the same controller
    // that dynamic_cast found.
    switch (which) {
    case Kind::Text:
        apply(*static_cast<zuno::editor::TextElementController *>(element));
        break;
    case Kind::Barcode:
        apply(*static_cast<zuno::editor::BarCodeConfigController *>(element));
        break;
    case Kind::Qrcode:
        apply(*static_cast<zuno::editor::QRCodeElementController *>(element));
        break;
    case Kind::None:
        break;
    }
    // Undo restores whole recorded documents: a change that takes no record of its own would be
    // lost by undoing the next recorded edit.
    m_controller.addRecords();
    if (type == zuno::editor::TextDataSourceType::SerialNumber) {
        // The entry holds these already: showing them stores nothing again.
        setHolders(one, one, one);
    }
    refresh();
}

void EditorDataSourceElementWidget::changeSequenceType(int position)
{
    const Kind which = kind();
    const auto bases = ResourceData::serializeTypeList();
    if (which == Kind::None || position < 0 || position >= bases.size()) {
        return;
    }
    const zuno::editor::SequenceType base = bases.at(position).sequenceType;
    // The start value is refitted to the new base before it is stored; see fittedStart.
    const QString start = DataSourceBlocks::fittedStart(base, m_fields.start->value());
    {
        // Stored with the base below, in the same undo step.
        const auto loading = m_guard.load();
        m_fields.start->setValue(start);
    }
    zuno::editor::BaseElementController *element = primary();
    // The base change and the fitted start go to the entry at the current index through one
    // controller call.
    const int at = index();
    onPrimary(
        element,
        [&](zuno::editor::TextElementController &c) {
            m_controller.textElementUpdateSequenceType(c, base, start, at);
        },
        [&](zuno::editor::BarCodeConfigController &c) {
            m_controller.barcodeElementUpdateSequenceType(c, base, start, at);
        },
        [&](zuno::editor::QRCodeElementController &c) {
            m_controller.qrcodeElementUpdateSequenceType(c, base, start, at);
        });
    refresh();
}

// Runs from the text notifier's listener. It stores the text at the current index and then records
// an undo step.
void EditorDataSourceElementWidget::changeInputValue(const QString &text)
{
    const Kind which = kind();
    if (which == Kind::None) {
        return;
    }
    zuno::editor::BaseElementController *element = primary();
    const int at = index();
    switch (which) {
    case Kind::Text:
        m_controller.textElementUpdateDataSourceContent(
            *static_cast<zuno::editor::TextElementController *>(element), text, at);
        break;
    case Kind::Barcode:
        m_controller.barcodeElementUpdateDataSourceContent(
            *static_cast<zuno::editor::BarCodeConfigController *>(element), text, at);
        break;
    case Kind::Qrcode:
        m_controller.qrcodeElementUpdateDataSourceContent(
            *static_cast<zuno::editor::QRCodeElementController *>(element), text, at);
        break;
    case Kind::None:
        return;
    }
    m_controller.addRecords();
}

void EditorDataSourceElementWidget::onStart(const QString &value)
{
    const auto entry = current();
    // Nothing is stored when the current entry is not a serial one or already holds this value, so
    // reloads that echo stored values change nothing.
    if (!entry || entry->type != zuno::editor::TextDataSourceType::SerialNumber
        || entry->startValue == value) {
        return;
    }
    zuno::editor::BaseElementController *element = primary();
    const int at = index();
    onPrimary(
        element,
        [&](zuno::editor::TextElementController &c) {
            m_controller.textElementUpdateSerialFirstValue(c, value, at);
        },
        [&](zuno::editor::BarCodeConfigController &c) {
            m_controller.barcodeElementUpdateSerialFirstValue(c, value, at);
        },
        [&](zuno::editor::QRCodeElementController &c) {
            m_controller.qrcodeElementUpdateSerialFirstValue(c, value, at);
        });
}

void EditorDataSourceElementWidget::onStep(const QString &value)
{
    const auto entry = current();
    if (!entry || entry->type != zuno::editor::TextDataSourceType::SerialNumber
        || entry->addedValue == value) {
        return;
    }
    zuno::editor::BaseElementController *element = primary();
    // Calls the element controller directly. An unsupported controller returns before recording,
    // so no empty undo step is made.
    if (auto *text = dynamic_cast<zuno::editor::TextElementController *>(element)) {
        text->updateSerialStepValue(value, index());
    } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(element)) {
        barcode->updateSerialStepValue(value, index());
    } else if (auto *code = dynamic_cast<zuno::editor::QRCodeElementController *>(element)) {
        code->updateSerialStepValue(value, index());
    } else {
        return;
    }
    // Recorded only after a supported controller took the new step.
    m_controller.addRecords();
}

void EditorDataSourceElementWidget::onCount(const QString &value)
{
    const auto entry = current();
    if (!entry || entry->type != zuno::editor::TextDataSourceType::SerialNumber
        || entry->quantity == value) {
        return;
    }
    zuno::editor::BaseElementController *element = primary();
    // Same checks and dispatch as onStep, applied to the quantity.
    if (auto *text = dynamic_cast<zuno::editor::TextElementController *>(element)) {
        text->updateSerialCountValue(value, index());
    } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(element)) {
        barcode->updateSerialCountValue(value, index());
    } else if (auto *code = dynamic_cast<zuno::editor::QRCodeElementController *>(element)) {
        code->updateSerialCountValue(value, index());
    } else {
        return;
    }
    m_controller.addRecords();
}

QList<ElementValueComboBoxModel> EditorDataSourceElementWidget::getElementValueBoxList() const
{
    QList<ElementValueComboBoxModel> items;
    // One row per element the controller offers as a link target, named by that element's current
    // displayed content.
    for (const zuno::editor::ElementConfigPtr &element : m_controller.getElementValueList()) {
        items.append(
            ElementValueComboBoxModel{{zuno::editor::TextContentUtils::getElementContent(*element)},
                                      element});
    }
    return items;
}

void EditorDataSourceElementWidget::selectElementValue(int position,
                                                       const QList<ElementValueComboBoxModel> &items)
{
    // Rejects out-of-range positions and rows that carry no element.
    if (kind() == Kind::None || position < 0 || position >= items.size()
        || !items.at(position).element) {
        return;
    }
    const ElementValueComboBoxModel &item = items.at(position);
    zuno::editor::BaseElementController *element = primary();
    try {
        if (auto *text = dynamic_cast<zuno::editor::TextElementController *>(element)) {
            text->updateElementValueContent(item.element->elementId, item.name, index());
        } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(element)) {
            barcode->updateElementValueContent(item.element->elementId, item.name, index());
        } else if (auto *code = dynamic_cast<zuno::editor::QRCodeElementController *>(element)) {
            code->updateElementValueContent(item.element->elementId, item.name, index());
        }
    } catch (const std::exception &) {
        // No entry at the current position (the list changed meanwhile): nothing to point.
        return;
    }
    // Recorded and redrawn only when the link was stored without throwing.
    m_controller.addRecords();
    refresh();
}

QCoro::Task<QList<SqlComboBoxModel>> EditorDataSourceElementWidget::getSqlList()
{
    QList<SqlComboBoxModel> items;
    QCoro::Task<QList<DataSource>> reading = sql::DatabaseUtil::getAllSqlTypeDataSource(
        m_controller);
    // The rows are named by connection address, which openConnectionList compares with the current
    // entry's address to mark a row.
    const QList<DataSource> connections = co_await reading;
    for (const DataSource &connection : connections) {
        items.append(
            SqlComboBoxModel{{sql::DatabaseUtil::getSqlConnectAddress(connection)}, connection});
    }
    co_return items;
}

// ---- the drop-down lists

void EditorDataSourceElementWidget::openKindList()
{
    // Marks the current type's row. The callback holds a QPointer, so a choice made after this
    // widget is gone does nothing.
    const auto kinds = ResourceData::dataSourceTypeList(false);
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         DataSourceBlocks::kindRow(currentKind(), kinds),
                         EditorComboBoxDialog::rowsOf(kinds),
                         [self = QPointer(this)](int position) {
                             if (self) {
                                 self->selectDataSourceType(position);
                             }
                         })
        .show(m_fields.kind);
}

void EditorDataSourceElementWidget::openBaseList()
{
    const auto bases = ResourceData::serializeTypeList();
    // Marks the current base's row; a choice goes to changeSequenceType.
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         DataSourceBlocks::baseRow(currentBase()),
                         EditorComboBoxDialog::rowsOf(bases),
                         [self = QPointer(this)](int position) {
                             if (self) {
                                 self->changeSequenceType(position);
                             }
                         })
        .show(m_fields.base);
}

void EditorDataSourceElementWidget::openElementValueList()
{
    const QList<ElementValueComboBoxModel> items = getElementValueBoxList();
    if (items.isEmpty()) {
        // Only the "no data" row, which does nothing.
        EditorComboBoxDialog(OverlayDialog::newTag(),
                             EditorElementComboBoxWidget::kPanelSize.width(),
                             -1,
                             {BaseComboBoxModel{S::current().no_data()}},
                             [](int) {})
            .show(m_elementValue);
        return;
    }
    // Marks the first row whose name equals the linked content. Two elements with the same content
    // mark the first of them.
    const QString linked = currentElementValue();
    int marked = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).name == linked) {
            marked = i;
            break;
        }
    }
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         marked,
                         EditorComboBoxDialog::rowsOf(items),
                         [self = QPointer(this), items](int position) {
                             if (self) {
                                 self->selectElementValue(position, items);
                             }
                         })
        .show(m_elementValue);
}

QCoro::Task<> EditorDataSourceElementWidget::openConnectionList()
{
    // Taken before the await, because the widget may be destroyed while the connection list is
    // read.
    const QPointer<EditorDataSourceElementWidget> self(this);
    QCoro::Task<QList<SqlComboBoxModel>> reading = getSqlList();
    const QList<SqlComboBoxModel> items = co_await reading;
    if (!self) {
        co_return;
    }
    // With no connections there is nothing to choose, so an error toast is shown instead of an
    // empty dialog.
    if (items.isEmpty()) {
        ToastHolder::error(S::current().connect_database_hint(), this);
        co_return;
    }
    const auto entry = current();
    // The row whose address equals the current entry's address is marked. With no entry the
    // address is empty and matches no row.
    const QString address = entry ? sql::DatabaseUtil::getSqlConnectAddress(*entry) : QString();
    int marked = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).name == address) {
            marked = i;
            break;
        }
    }
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         marked,
                         EditorComboBoxDialog::rowsOf(items),
                         [self, items](int position) -> void {
                             if (!self || position < 0 || position >= items.size()) {
                                 return;
                             }
                             const DataSource connection = items.at(position).connection;
                             // The link reads the server at once: a server only the label names is
                             // asked about first.
                             [](QPointer<EditorDataSourceElementWidget> block,
                                DataSource chosen) -> QCoro::Task<> {
                                 auto asking = mayContactServer(block, chosen);
                                 const bool agreed = co_await asking;
                                 if (block && agreed) {
                                     block->m_bloc.add(SqlConnectChangeEvent{chosen});
                                 }
                             }(self, connection);
                         })
        .show(m_fields.connection);
}

void EditorDataSourceElementWidget::openCellPicker()
{
    const auto entry = current();
    // A cell cannot be picked without a connection string, so the toast prompts the user to choose
    // a database first.
    if (!entry || entry->connectionStr.isEmpty()) {
        ToastHolder::error(S::current().sql_select_database(), this);
        return;
    }
    // The entry is copied, so a later change to the list does not affect the coroutine.
    const DataSource source = *entry;
    [](QPointer<EditorDataSourceElementWidget> block, DataSource chosen) -> QCoro::Task<> {
        auto asking = mayContactServer(block, chosen);
        const bool agreed = co_await asking;
        if (!block || !agreed) {
            co_return;
        }
        // The bloc pointer and a separate guard are captured for the dialog callback. The guard is
        // checked before the bloc is used.
        EditorBloc *editor = &block->m_bloc;
        QPointer<EditorDataSourceElementWidget> guard = block;
        EditorSqlSelectDataDialog(
            chosen,
            [guard, editor](const QString &table, const QString &column) {
                if (guard) {
                    // The chosen table and column go to the bloc as one event, and the bloc state
                    // then drives the redraw.
                    editor->add(DatabaseFirstValueEvent{table, column});
                }
            },
            OverlayDialog::newTag())
            .show(block->m_fields.cell);
    }(QPointer(this), source);
}

} // namespace tessivane::editor
