/*
 * Builds the table property panel and routes its edits to the table controller of the element
 * currently selected in the editor bloc, which is looked up afresh on every read rather than held.
 * Six numeric fields, five style switches, a font picker and the data source rows are created
 * once. refresh reloads them from the table config and its selected cell, and hides the cell rows
 * when no cell is selected. Every change goes through edit, which runs it on the controller and
 * adds an undo record only when the value changed. followSelection calls refresh when the
 * selection or the document changes.
 */
#include "feature/editor/view/element/editor_table_element_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_data_source_table_widget.h"
#include "feature/editor/view/common/editor_element_align_text_widget.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "feature/editor/view/common/editor_element_rotate_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/common/editor_font_dialog.h"
#include "feature/editor/view/common/editor_table_operate_widget.h"
#include "generated/l10n.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/table/table_element_controller.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tessivane::editor {

namespace {

// The number of decimals shown and compared for every numeric field, whether in millimetres or in
// the cell's own units.
constexpr int kTableFieldDecimals = 1;
constexpr int kTableSwitchIcon = 16;
// The width of a switch that has a caption; a switch without one is a square of the field height.
constexpr int kTableSwitchWidth = 118;

// The font size, line width, cell size and spacing fields all share this half-width size.
const QSize kTableNumberField{ElementPanelKit::kHalfWidth, ElementPanelKit::kFieldHeight};

/// Two values are the same whole number (12 and 12.5 are).
bool tableSameWholeNumber(double a, double b)
{
    // std::trunc drops the fraction toward zero, so 9.8 and 10 differ and a change from 9.8 to 10
    // goes through, while 10 and 10.9 compare equal.
    return std::trunc(a) == std::trunc(b);
}

} // namespace

/// An on/off switch of the cell style: its picture ("_sel" while on), with an optional caption,
/// in a box whose border and caption take the accent colour while on.
class TableSwitch final : public QWidget
{
public:
    TableSwitch(QString icon, const QString &caption, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(7, 0, 7, 0);
        row->setSpacing(6);
        // Each picture name is the icon prefix plus "_nor.svg" or "_sel.svg"; the switch starts
        // off, and setActive swaps the picture.
        m_picture = new SvgIcon(m_icon + QStringLiteral("_nor.svg"), QSize(kTableSwitchIcon, kTableSwitchIcon), this);
        // The picture and caption let mouse events through, so a release anywhere in the box
        // reaches mouseReleaseEvent.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_picture, 0, Qt::AlignCenter);
        if (!caption.isEmpty()) {
            m_caption = new QLabel(caption, this);
            m_caption->setTextFormat(Qt::PlainText);
            m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(m_caption, 1);
            setFixedSize(kTableSwitchWidth, ElementPanelKit::kFieldHeight);
        } else {
            setFixedSize(ElementPanelKit::kFieldHeight, ElementPanelKit::kFieldHeight);
        }
        setActive(false);
    }

    void setActive(bool active)
    {
        m_active = active;
        m_picture->setName(m_icon + (active ? QStringLiteral("_sel.svg") : QStringLiteral("_nor.svg")));
        if (m_caption != nullptr) {
            // The caption colour follows the state, taking the accent while on and grey while off,
            // in size 10 text.
            TextStyleBuilder::instance()
                .build(10, {.color = active ? WidgetColors::primary() : WidgetColors::grey()})
                .applyTo(m_caption);
        }
        // The border is drawn in paintEvent, so a state change has to schedule a repaint.
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_active ? WidgetColors::primary() : WidgetColors::border(), 1));
        painter.setBrush(Qt::white);
        // The rectangle is inset by half a pixel so the one-pixel border lands on whole pixels
        // instead of being split over two.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left-button release inside the box counts, so pressing and then dragging out
        // cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    QString m_icon;
    std::function<void()> m_onTap;
    SvgIcon *m_picture = nullptr;
    QLabel *m_caption = nullptr;
    bool m_active = false;
};

EditorTableElementWidget::EditorTableElementWidget(LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_canvasRatio(controller.getCanvasRatio())
{
    setObjectName(QStringLiteral("tablePanel"));
    const S &s = S::current();
    EditorBloc &bloc = read<EditorBloc>(this);
    // The element selected at construction is used only for the rotate, align and position rows;
    // every edit and refresh looks the table up again through table().
    const ElementWidgetPtr shown = bloc.state().selectElement();

    QVBoxLayout *column = ElementPanelKit::scrollColumn(this);
    m_content = column->parentWidget();
    const auto add = ElementPanelKit::rowAdder(column);
    // Rows added through holdsCells belong to the selected cell, and refresh hides them when no
    // cell is selected.
    const auto holdsCells = [this](QWidget *widget) {
        m_cellRows.append(widget);
        return widget;
    };
    add(new EditorElementTypeWidget(QStringLiteral("edit_table_nor.svg"), s.editor_table(), m_content));
    add(ElementPanelKit::divider(m_content));
    m_toolbar = new EditorTableOperateWidget(m_content);
    add(m_toolbar);
    // The data sources of the selected cells go here.
    auto *sources = new QWidget(m_content);
    sources->setObjectName(QStringLiteral("dataSourceSlot"));
    auto *sourcesLayout = new QVBoxLayout(sources);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->addWidget(new EditorDataSourceTableWidget(controller, bloc, sources));
    add(holdsCells(sources));

    // field(), value() and refresh index the holder, field and sync lists by a Field's integer
    // value, so kinds must list the fields in the order of the Field enumerators.
    const QList<std::pair<Field, InputType>> kinds{
        {Field::FontSize, InputType::FontSize},       {Field::LineWidth, InputType::TableLineWidth},
        {Field::RowHeight, InputType::CellSize},      {Field::ColumnWidth, InputType::CellSize},
        {Field::WordSpace, InputType::WordSpacing},   {Field::LineSpace, InputType::LineSpacing},
    };
    for (const auto &[which, type] : kinds) {
        auto *holder = new InputValueNotifier(QString(), this);
        m_values.append(holder);
        auto *input = new InputCountWidget(kTableNumberField, QString(), false, type, holder, QString(), true, m_content);
        m_fields.append(input);
        // Each sync ties a field to its holder; refresh loads through it, and onValue reports the
        // stored value back through it.
        m_syncs.append(countFieldSync(input, holder));
    }
    field(Field::FontSize)->setObjectName(QStringLiteral("cellFontSize"));
    field(Field::LineWidth)->setObjectName(QStringLiteral("lineWidth"));
    field(Field::RowHeight)->setObjectName(QStringLiteral("rowHeight"));
    field(Field::ColumnWidth)->setObjectName(QStringLiteral("columnWidth"));
    field(Field::WordSpace)->setObjectName(QStringLiteral("wordSpace"));
    field(Field::LineSpace)->setObjectName(QStringLiteral("lineSpace"));

    // Line width belongs to the whole table, so its row is not a cell row and stays visible
    // without a selected cell.
    add(ElementPanelKit::titled(s.table_line_width(), field(Field::LineWidth), m_content));

    // The row height and column width grid, which refresh hides without a selected cell and also
    // when the config is marked multiple.
    m_sizeRows = new QWidget(m_content);
    m_sizeRows->setObjectName(QStringLiteral("cellSizes"));
    auto *sizes = new QGridLayout(m_sizeRows);
    sizes->setContentsMargins(0, 0, 0, 0);
    sizes->setHorizontalSpacing(10);
    sizes->setVerticalSpacing(ElementPanelKit::kTitleGap);
    sizes->addWidget(ElementPanelKit::fieldTitle(s.table_row_height(), m_sizeRows), 0, 0);
    sizes->addWidget(field(Field::RowHeight), 1, 0, Qt::AlignLeft);
    sizes->addWidget(ElementPanelKit::fieldTitle(s.table_column_width(), m_sizeRows), 0, 1);
    sizes->addWidget(field(Field::ColumnWidth), 1, 1, Qt::AlignLeft);
    sizes->setColumnStretch(2, 1);
    add(m_sizeRows);

    m_font = new EditorElementComboBoxWidget(EditorElementComboBoxWidget::kPanelSize, QString(), [this](QMouseEvent *) {
        // The dialog starts on the font of the selected cell, or on none without one; a chosen
        // font goes to the bloc as an event rather than through edit.
        const auto cell = firstCell();
        EditorFontDialog(OverlayDialog::newTag(), cell ? cell->fontFamily : QString(),
                         read<EditorBloc>(this).state().fontList,
                         [this](int position) { read<EditorBloc>(this).add(EditorFontDataChangeEvent{position}); })
            .show(m_font);
    });
    m_font->setObjectName(QStringLiteral("fontFamily"));
    add(holdsCells(ElementPanelKit::titled(s.font_family(), m_font, m_content)));

    // flagSwitch indexes the switches by a Flag's integer value, so this list follows the order of
    // the Flag enumerators; the icon prefix also names each switch object.
    const QList<std::tuple<Flag, QString, QString>> flags{
        {Flag::Bold, QStringLiteral("bold"), QString()},
        {Flag::Italic, QStringLiteral("italic"), QString()},
        {Flag::Underline, QStringLiteral("underline"), QString()},
        {Flag::Mirror, QStringLiteral("mirror"), s.mirror()},
        {Flag::AntiMirror, QStringLiteral("black_reverse"), s.black_reverse()},
    };
    for (const auto &[which, icon, caption] : flags) {
        auto *toggleSwitch = new TableSwitch(icon, caption, [this, which] { toggle(which); }, m_content);
        toggleSwitch->setObjectName(icon);
        m_switches.append(toggleSwitch);
    }

    auto *sizeAndStyle = new QWidget(m_content);
    auto *sizeStyleRow = new QHBoxLayout(sizeAndStyle);
    sizeStyleRow->setContentsMargins(0, 0, 0, 0);
    sizeStyleRow->setSpacing(10);
    sizeStyleRow->addWidget(ElementPanelKit::titled(s.font_size(), field(Field::FontSize), sizeAndStyle));
    auto *styles = new QWidget(sizeAndStyle);
    auto *stylesRow = new QHBoxLayout(styles);
    stylesRow->setContentsMargins(0, 0, 0, 0);
    stylesRow->setSpacing(6);
    // Bold, italic and underline sit beside the font size, while the two mirror switches get their
    // own row further down.
    for (const Flag flag : {Flag::Bold, Flag::Italic, Flag::Underline}) {
        stylesRow->addWidget(flagSwitch(flag));
    }
    sizeStyleRow->addWidget(ElementPanelKit::titled(s.font_style(), styles, sizeAndStyle));
    sizeStyleRow->addStretch(1);
    add(holdsCells(sizeAndStyle));

    // The rotate and align rows need an element, so they are added only when one was selected at
    // construction.
    if (shown) {
        add(new EditorElementRotateWidget(shown, m_content));
        add(holdsCells(new EditorElementAlignTextWidget(shown, m_controller, m_content)));
    }

    auto *spacing = new QWidget(m_content);
    auto *spacingRow = new QHBoxLayout(spacing);
    spacingRow->setContentsMargins(0, 0, 0, 0);
    spacingRow->setSpacing(10);
    spacingRow->addWidget(ElementPanelKit::titled(s.letter_spacing(), field(Field::WordSpace), spacing));
    spacingRow->addWidget(ElementPanelKit::titled(s.line_spacing(), field(Field::LineSpace), spacing));
    spacingRow->addStretch(1);
    add(holdsCells(spacing));

    auto *mirrors = new QWidget(m_content);
    auto *mirrorsRow = new QHBoxLayout(mirrors);
    mirrorsRow->setContentsMargins(0, 0, 0, 0);
    mirrorsRow->setSpacing(10);
    mirrorsRow->addWidget(flagSwitch(Flag::Mirror));
    mirrorsRow->addWidget(flagSwitch(Flag::AntiMirror));
    mirrorsRow->addStretch(1);
    add(holdsCells(mirrors));

    ElementPanelKit::addPositionRows(add, shown, m_content);

    // The first fill happens before the listeners below are connected.
    refresh();
    for (int i = 0; i < m_values.size(); ++i) {
        const Field which = kinds.at(i).first;
        // Each holder's listener takes its Field from kinds, in the same order the holders were
        // created.
        ElementPanelKit::listen(m_values.at(i), m_guard, this, [this, which](const QString &text) {
            onValue(which, text);
        });
    }
    // Cells are selected on the canvas and undo restores older tables: both change the document.
    ElementPanelKit::followSelection(bloc, m_controller, this, [this] { refresh(); });
}

EditorTableElementWidget::~EditorTableElementWidget() = default;

QSize EditorTableElementWidget::sizeHint() const
{
    // The width is the fixed panel column, and the height follows the content.
    return QSize(ElementPanelKit::kColumnWidth, m_content->sizeHint().height());
}

InputValueNotifier *EditorTableElementWidget::value(Field which) const
{
    return m_values.at(int(which));
}

InputCountWidget *EditorTableElementWidget::field(Field which) const
{
    return m_fields.at(int(which));
}

TableSwitch *EditorTableElementWidget::flagSwitch(Flag flag) const
{
    return m_switches.at(int(flag));
}

zuno::editor::TableElementController *EditorTableElementWidget::table() const
{
    const ElementWidgetPtr element = read<EditorBloc>(this).state().selectElement();
    // Null when nothing is selected or when the selected element's controller is not a table
    // controller.
    return element ? dynamic_cast<zuno::editor::TableElementController *>(&element->controller())
                   : nullptr;
}

std::shared_ptr<const zuno::editor::TextElementConfig> EditorTableElementWidget::firstCell() const
{
    const zuno::editor::TableElementController *controller = table();
    const auto config = controller ? controller->config() : nullptr;
    // Null without a table, a table config or a selected cell.
    return config ? config->selectTextElementConfig() : nullptr;
}

QString EditorTableElementWidget::shown(Field which) const
{
    const zuno::editor::TableElementController *controller = table();
    const auto config = controller ? controller->config() : nullptr;
    if (!config) {
        return {};
    }
    const auto cell = config->selectTextElementConfig();
    const auto text = [](double number) { return ElementPanelKit::fieldText(number, kTableFieldDecimals); };
    // Lengths are stored in canvas pixels and shown in millimetres, while font size and spacings
    // are shown as stored.
    const auto mm = [this, &text](double pixels) {
        return text(ElementPanelKit::pixelsToMillimetres(pixels, m_canvasRatio));
    };
    switch (which) {
    case Field::LineWidth:
        return mm(config->lineWidth);
    case Field::RowHeight:
        // Cell fields read as empty without a selected cell.
        return cell ? mm(cell->height) : QString();
    case Field::ColumnWidth:
        return cell ? mm(cell->width) : QString();
    case Field::FontSize:
        return cell ? text(cell->fontSize) : QString();
    case Field::WordSpace:
        return cell ? text(cell->wordSpace) : QString();
    case Field::LineSpace:
        return cell ? text(cell->lineSpace) : QString();
    }
    return {};
}

void EditorTableElementWidget::refresh()
{
    const zuno::editor::TableElementController *controller = table();
    const auto config = controller ? controller->config() : nullptr;
    if (!config) {
        return;
    }
    // Held to the end of refresh, so the loads below happen under the guard the listeners were
    // given.
    const auto guard = m_guard.load();
    const auto cell = config->selectTextElementConfig();
    const QString tableKey = config->key.toString();
    // Another table: every field takes its values. Within one table a field being typed in
    // keeps the typed text unless the table changed by other means (an undo, another cell).
    const bool all = tableKey != m_loadedKey;
    m_loadedKey = tableKey;
    for (int i = 0; i < m_syncs.size(); ++i) {
        const Field which = Field(i);
        // Without a selected cell the cell fields keep their values.
        if (which == Field::LineWidth || cell) {
            m_syncs[i].load(shown(which), all);
        }
    }
    if (cell) {
        m_font->setText(cell->fontFamily);
        flagSwitch(Flag::Bold)->setActive(cell->isBold);
        flagSwitch(Flag::Italic)->setActive(cell->isItalic);
        flagSwitch(Flag::Underline)->setActive(cell->isUnderline);
        flagSwitch(Flag::Mirror)->setActive(cell->isMirror);
        flagSwitch(Flag::AntiMirror)->setActive(cell->isAntiMirror);
    }
    for (InputCountWidget *input : std::as_const(m_fields)) {
        // All six fields take the table's key as their refresh key, including cell fields that
        // were left unloaded because no cell is selected.
        input->setRefreshKey(tableKey);
    }
    for (QWidget *cellRow : std::as_const(m_cellRows)) {
        cellRow->setVisible(cell != nullptr);
    }
    m_sizeRows->setVisible(cell != nullptr && !config->isMultiple);
}

void EditorTableElementWidget::edit(
    const std::function<void(zuno::editor::TableElementController &)> &change)
{
    zuno::editor::TableElementController *controller = table();
    if (!controller) {
        return;
    }
    // The value before the change is kept and compared with the value after it, so an edit that
    // changes nothing adds no record.
    const zuno::editor::ElementConfigPtr before = controller->value();
    change(*controller);
    // Undo restores whole documents: without a record of its own the edit would be lost by the
    // next undo.
    if (controller->value() != before) {
        m_controller.addRecords();
    }
}

void EditorTableElementWidget::onValue(Field which, const QString &text)
{
    const zuno::editor::TableElementController *controller = table();
    const auto config = controller ? controller->config() : nullptr;
    if (!config) {
        return;
    }
    const auto cell = config->selectTextElementConfig();
    const double ratio = m_canvasRatio;
    if (which == Field::LineWidth) {
        const double millimetres = ElementPanelKit::pixelsToMillimetres(config->lineWidth, ratio);
        if (const auto mm = ElementPanelKit::changedValue(text, millimetres, kTableFieldDecimals)) {
            // updateLineWidth takes a difference in pixels, not a width: e.g. a stored width of 2
            // px whose typed millimetres convert to 3 px passes 1.
            const double change = ElementPanelKit::millimetresToPixels(*mm, ratio) - config->lineWidth;
            edit([change](zuno::editor::TableElementController &c) { c.updateLineWidth(change); });
            // The field shows the width read back from the table after the edit.
            m_syncs[int(which)].applied(shown(which));
        }
        return;
    }
    // Every field other than line width acts on the selected cell, so without one the edit is
    // dropped.
    if (!cell) {
        return;
    }
    switch (which) {
    case Field::RowHeight:
    case Field::ColumnWidth: {
        const bool rows = which == Field::RowHeight;
        const double current = rows ? cell->height : cell->width;
        const auto mm = ElementPanelKit::changedValue(text, ElementPanelKit::pixelsToMillimetres(current, ratio),
                                                      kTableFieldDecimals);
        if (!mm) {
            return;
        }
        // Row height and column width are likewise passed as differences in pixels from the
        // selected cell's size.
        const double change = ElementPanelKit::millimetresToPixels(*mm, ratio) - current;
        edit([rows, change](zuno::editor::TableElementController &c) {
            if (rows) {
                c.updateRowHeight(change);
            } else {
                c.updateColumnWidth(change);
            }
        });
        m_syncs[int(which)].applied(shown(which));
        return;
    }
    case Field::FontSize:
    case Field::WordSpace:
    case Field::LineSpace: {
        // Font size and spacings are passed as the typed number itself, neither converted nor
        // taken as a difference.
        const auto number = ElementPanelKit::parseNumber(text);
        const double current = which == Field::FontSize  ? cell->fontSize
                               : which == Field::WordSpace ? cell->wordSpace
                                                           : cell->lineSpace;
        // A change within the same whole number is not applied.
        if (!number || tableSameWholeNumber(*number, current)) {
            return;
        }
        const double v = *number;
        edit([which, v](zuno::editor::TableElementController &c) {
            if (which == Field::FontSize) {
                c.updateFontSize(v);
            } else if (which == Field::WordSpace) {
                c.updateWordSpace(v);
            } else {
                c.updateLineSpace(v);
            }
        });
        m_syncs[int(which)].applied(shown(which));
        return;
    }
    // Line width already returned above; this case keeps the switch covering every Field.
    case Field::LineWidth:
        return;
    }
}

void EditorTableElementWidget::toggle(Flag flag)
{
    // Each switch flips the selected cell's current state, and with no selected cell a tap does
    // nothing.
    const auto cell = firstCell();
    if (!cell) {
        return;
    }
    switch (flag) {
    case Flag::Bold:
        edit([on = !cell->isBold](zuno::editor::TableElementController &c) { c.updateBold(on); });
        break;
    case Flag::Italic:
        edit([on = !cell->isItalic](zuno::editor::TableElementController &c) {
            c.updateItalic(on);
        });
        break;
    case Flag::Underline:
        edit([on = !cell->isUnderline](zuno::editor::TableElementController &c) {
            c.updateUnderline(on);
        });
        break;
    case Flag::Mirror:
        edit([on = !cell->isMirror](zuno::editor::TableElementController &c) {
            c.updateMirror(on);
        });
        break;
    case Flag::AntiMirror:
        edit([on = !cell->isAntiMirror](zuno::editor::TableElementController &c) {
            c.updateAntiMirror(on);
        });
        break;
    }
    // Redraws the switches at once from the table as it now is.
    refresh();
}

} // namespace tessivane::editor
