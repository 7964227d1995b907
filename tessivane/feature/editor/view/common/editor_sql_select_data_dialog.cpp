/*
 * Implements the sheet-and-column picker for a database data source. EditorSqlSelectDataDialog
 * only holds the source, the answer callback and a tag; each show builds a fresh
 * SqlSelectDataView, hands it to the overlay under that tag and starts its reading. The view reads
 * sheet or table names through listSheets, then column names through listColumns, and shows them
 * in two SqlNameList columns inside scroll areas. A count of running readings drives the progress
 * indicator, and a read number lets only the latest sheet tap's columns land. Tapping a column
 * calls the answer once and dismisses the overlay by tag.
 */
#include "feature/editor/view/common/editor_sql_select_data_dialog.h"

#include "feature/editor/view/common/editor_popup_card.h"
#include "model/sql/database_excel_utils.h"
#include "model/sql/database_util.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <log_util/log_util.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane {

using zuno::editor::DataSource;

EditorSqlSelectDataDialog::EditorSqlSelectDataDialog(DataSource source, Answer onAnswer, QString tag)
    : m_source(std::move(source))
    , m_onAnswer(std::move(onAnswer))
    , m_tag(std::move(tag))
{}

// Each call builds a new view, so names are read again and no earlier selection or answered flag
// carries over.
void EditorSqlSelectDataDialog::show(QWidget *field) const
{
    auto *view = new editor::SqlSelectDataView(m_source, m_onAnswer, m_tag);
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.backDismiss = true;
    // The mask is transparent, so the editor is not dimmed, while clicking it or going back still
    // closes the picker.
    options.maskColor = Qt::transparent;
    // Centred on the field's left edge, below it.
    const QPoint left = field->mapToGlobal(QPoint(0, 0));
    // A 2-px-wide target straddling the field's left edge over its full height; with AlignHCenter
    // the card's centre lines up on that edge. For a field whose left edge is at global x 400, the
    // target covers x 399 to 400.
    options.attachTarget = QRect(left.x() - 1, left.y(), 2, field->height());
    options.attachAlignment = Qt::AlignHCenter;
    OverlayDialog::show(m_tag, view, options, field);
    // The view is in the overlay before reading starts; the returned task is not kept, and the
    // coroutine guards itself against the view going away while it waits.
    view->loadSheetData();
}

namespace editor {

namespace {

// Same shadow width as the popup card, whose content lies inside that margin so the overlay's
// drop-down placement puts the card itself under the field.
constexpr int kShadow = EditorPopupCard::kShadow;
// Side of the sheet list's arrow icon, in pixels.
constexpr int kArrow = 12;
// Gap between a row's edges and its text or arrow, also used as the no-data line's side margins.
constexpr int kPadding = 12;

// A workbook's sheets and header are read so that a failure reaches the picker, which says it;
// a database's readers say their own failures.
QCoro::Task<QStringList> listSheets(DataSource source)
{
    // The source is taken by value, so the coroutine frame holds its own copy across the
    // suspension; a workbook is read only from its local file path.
    if (sql::DatabaseUtil::getSqlType(source) == sql::SQLType::Excel) {
        auto reading = sql::DatabaseExcelUtils::readExcelSheetNames(source.excelLocalPath);
        co_return co_await reading;
    }
    auto reading = sql::DatabaseUtil::getSheetList(std::move(source));
    co_return co_await reading;
}

// Same split as listSheets; the sheet argument names the sheet or table whose column names come
// back.
QCoro::Task<QStringList> listColumns(DataSource source, QString sheet)
{
    if (sql::DatabaseUtil::getSqlType(source) == sql::SQLType::Excel) {
        auto reading = sql::DatabaseExcelUtils::readExcelColumnNames(source.excelLocalPath, std::move(sheet));
        co_return co_await reading;
    }
    auto reading = sql::DatabaseUtil::getColumnList(std::move(source), std::move(sheet));
    co_return co_await reading;
}

} // namespace

SqlNameList::SqlNameList(bool arrows, std::function<void(int)> onPress, QWidget *parent)
    : QWidget(parent)
    , m_arrows(arrows)
    , m_onPress(std::move(onPress))
{
    // Mouse tracking delivers move events with no button held, which the hover shading needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void SqlNameList::setNames(const QStringList &names, int selected)
{
    // Hover is cleared because the row under the pointer may now hold another name; a selected
    // index of -1 marks no row.
    m_names = names;
    m_selected = selected;
    m_hovered = -1;
    // Height grows with the names, e.g. 7 names give 245 px, so the surrounding scroll area
    // scrolls once the rows pass its viewport.
    setFixedHeight(static_cast<int>(names.size()) * SqlSelectDataView::kRowHeight);
    update();
}

QRect SqlNameList::rowRect(int index) const
{
    return QRect(0, index * SqlSelectDataView::kRowHeight, width(), SqlSelectDataView::kRowHeight);
}

int SqlNameList::rowAt(QPoint point) const
{
    // Returns -1 outside the widget and below the last row: at y 80 the row is 80 / 35 = 2, valid
    // only when there are at least 3 names.
    if (!rect().contains(point)) {
        return -1;
    }
    const int row = point.y() / SqlSelectDataView::kRowHeight;
    return row < m_names.size() ? row : -1;
}

void SqlNameList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(13);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int i = 0; i < m_names.size(); ++i) {
        const QRect row = rowRect(i);
        // Hover shading wins over the selection fill; the selected row keeps its primary text
        // colour either way.
        if (i == m_hovered) {
            painter.fillRect(row, WidgetColors::hover());
        } else if (i == m_selected) {
            painter.fillRect(row, WidgetColors::selected());
        }
        int textRight = row.right() - kPadding;
        if (m_arrows) {
            const QSize arrow(kArrow, kArrow);
            // The arrow is vertically centred, nudged 1 px down, and ends kPadding from the right;
            // text stops 6 px before it. In a row 170 wide the arrow starts at x 145 and the text
            // gets 127 px, against 145 px without an arrow.
            const QRect place(row.right() - kPadding - kArrow,
                              row.center().y() - kArrow / 2 + 1,
                              kArrow,
                              kArrow);
            painter.drawPixmap(place,
                               SvgIcon::pixmap(QStringLiteral("arrow_single_right.svg"),
                                               arrow,
                                               devicePixelRatioF()));
            textRight = place.left() - 6;
        }
        const QRect text(row.left() + kPadding,
                         row.top(),
                         textRight - row.left() - kPadding,
                         row.height());
        painter.setPen(i == m_selected ? WidgetColors::primary() : WidgetColors::text());
        // Names wider than the text area are cut with an ellipsis, so every row stays one line.
        painter.drawText(text,
                         Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(m_names.at(i), Qt::ElideRight, text.width()));
    }
}

void SqlNameList::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // Repaints only when the pointer moves into another row or off the rows.
    if (row != m_hovered) {
        m_hovered = row;
        update();
    }
}

void SqlNameList::leaveEvent(QEvent *)
{
    // Leaving clears hover so no row stays shaded after the pointer exits.
    if (m_hovered != -1) {
        m_hovered = -1;
        update();
    }
}

void SqlNameList::mouseReleaseEvent(QMouseEvent *event)
{
    // The row is taken at the release point, and only a left-button release over a real row with a
    // callback set counts.
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0 && m_onPress) {
        m_onPress(row);
    }
}

namespace {

QScrollArea *listArea(SqlNameList *list, QWidget *parent)
{
    // Rows scroll vertically only; horizontal scrolling is off because names are elided to the
    // width.
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // A resizable holder takes the viewport's width, while the list's fixed height still decides
    // when the vertical bar appears.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(
        QStringLiteral("QScrollArea { background: white; }"
                       "QScrollBar:vertical { width: 4px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: #DCDFE6; border-radius: 2px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto *holder = new QWidget(area);
    holder->setObjectName(QStringLiteral("nameHolder"));
    holder->setStyleSheet(QStringLiteral("#nameHolder { background: white; }"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list);
    // The trailing stretch keeps a short list at the top, with white space below it.
    column->addStretch(1);
    area->setWidget(holder);
    // The viewport is painted white too, so no default background shows around or under the
    // holder.
    area->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    return area;
}

} // namespace

SqlSelectDataView::SqlSelectDataView(DataSource source,
                                     EditorSqlSelectDataDialog::Answer onAnswer,
                                     QString tag,
                                     QWidget *parent)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_onAnswer(std::move(onAnswer))
    , m_tag(std::move(tag))
    , m_progress(std::make_unique<ProgressDialog>(this))
{
    setObjectName(QStringLiteral("sqlSelectData"));
    // The translucent background lets the shadow margins show the editor behind; the card itself
    // is painted in paintEvent.
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget is the card plus kShadow on each side; the layout keeps the lists inside the
    // card, 4 px from its top and bottom.
    setFixedSize(kWidth + 2 * kShadow, kHeight + 2 * kShadow);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kShadow, kShadow + 4, kShadow, kShadow + 4);
    row->setSpacing(0);

    // The list has no parent here; adding it to listArea's layout reparents it into the scroll
    // area's holder.
    m_sheetList = new SqlNameList(true, [this](int index) { pressSheet(index); });
    m_sheetList->setObjectName(QStringLiteral("sheetList"));
    row->addWidget(listArea(m_sheetList, this), 1);
    auto *rule = new QWidget(this);
    rule->setFixedWidth(1);
    rule->setStyleSheet(QStringLiteral("background: #DCDFE6;"));
    // A 1-px rule separates the halves; WA_StyledBackground makes a plain QWidget paint its style
    // sheet background.
    rule->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(rule);

    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("columnHalf"));
    right->setStyleSheet(QStringLiteral("#columnHalf { background: white; }"));
    right->setAttribute(Qt::WA_StyledBackground);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    // The no-data line sits above the column list and is shown by redraw only while there are no
    // columns.
    auto *empty = new QLabel(S::current().no_data(), right);
    empty->setObjectName(QStringLiteral("noData"));
    empty->setFixedHeight(kRowHeight);
    empty->setContentsMargins(kPadding, 0, kPadding, 0);
    empty->setStyleSheet(QStringLiteral("color: #A8ABB2; font-size: 13px;"));
    m_empty = empty;
    rightColumn->addWidget(empty);
    m_columnList = new SqlNameList(false, [this](int index) { pressColumn(index); });
    m_columnList->setObjectName(QStringLiteral("columnList"));
    rightColumn->addWidget(listArea(m_columnList, right), 1);
    row->addWidget(right, 1);
    // The first redraw shows both lists empty and the no-data line before any reading ends.
    redraw();
}

SqlSelectDataView::~SqlSelectDataView()
{
    // The progress indicator is dismissed here so it does not stay up when the card closes
    // mid-reading.
    m_progress->dismiss();
}

void SqlSelectDataView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Same stepped shadow as EditorPopupCard: ring i, from kShadow down to 1, grows the card by i
    // and sits 1 px lower, with alpha 4 + (kShadow - i), so the outermost ring is faintest and the
    // overlaps darken towards the card. The white card then has radius 4 and no border.
    const QRectF card = QRectF(rect().adjusted(kShadow, kShadow, -kShadow, -kShadow));
    for (int i = kShadow; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 4 + (kShadow - i)));
        painter.drawRoundedRect(card.adjusted(-i, -i + 1, i, i + 1), 3 + i, 3 + i);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 4, 4);
}

void SqlSelectDataView::busy(bool on)
{
    // Counts overlapping readings: a sheet load and a column read running together hold 2, and the
    // indicator stays until both end. Going below zero is clamped back to 0.
    m_loading += on ? 1 : -1;
    if (m_loading > 0) {
        m_progress->setText(S::current().processing());
        m_progress->show();
    } else {
        m_loading = 0;
        m_progress->dismiss();
    }
}

void SqlSelectDataView::redraw()
{
    // With no sheets nothing is marked, even though m_selectedSheet keeps its value.
    m_sheetList->setNames(m_sheets, m_sheets.isEmpty() ? -1 : m_selectedSheet);
    m_columnList->setNames(m_columns, m_selectedColumn);
    m_empty->setVisible(m_columns.isEmpty());
    update();
}

QCoro::Task<> SqlSelectDataView::loadSheetData()
{
    // The QPointer notices if the view is destroyed during an await; every resumption checks it
    // before touching members.
    const QPointer<SqlSelectDataView> self(this);
    busy(true);
    try {
        QCoro::Task<QStringList> reading = listSheets(m_source);
        const QStringList sheets = co_await reading;
        if (!self) {
            co_return;
        }
        m_sheets = sheets;
        const int sheet = static_cast<int>(sheets.indexOf(m_source.tableName));
        // An unknown sheet marks nothing and reads no columns.
        m_selectedSheet = sheet >= 0 ? sheet : 0;
        redraw();
        if (sheet >= 0) {
            // Takes a read number as readColumns does, so a sheet tapped while these columns load
            // wins and this result is dropped.
            const int read = ++m_columnRead;
            QCoro::Task<QStringList> columnReading
                = listColumns(m_source, sheets.at(sheet));
            const QStringList columns = co_await columnReading;
            if (!self) {
                co_return;
            }
            if (read == m_columnRead) {
                m_columns = columns;
                // The source's column is marked if it is listed, else -1 marks none.
                m_selectedColumn = static_cast<int>(columns.indexOf(m_source.columnName));
                redraw();
            }
        }
    } catch (const std::exception &e) {
        if (self) {
            sayUnreadable(e);
        }
    }
    // busy(false) pairs with the busy(true) above on every path the view survives, success or
    // failure.
    if (self) {
        busy(false);
    }
}

void SqlSelectDataView::sayUnreadable(const std::exception &e) const
{
    LogUtil::d(lcApp(), QStringLiteral("Error loading data: ") + QString::fromUtf8(e.what()));
    if (dynamic_cast<const sql::ExcelDataException *>(&e)) {
        ToastHolder::error(S::current().excel_error(), window());
    }
}

// Out-of-range taps are ignored. The column mark is preset to 0 and readColumns replaces it once
// the columns arrive; the sheet's mark moves on screen only at that later redraw.
void SqlSelectDataView::pressSheet(int index)
{
    if (index < 0 || index >= m_sheets.size()) {
        return;
    }
    m_selectedSheet = index;
    m_selectedColumn = 0;
    readColumns(index);
}

QCoro::Task<> SqlSelectDataView::readColumns(int sheet)
{
    const QPointer<SqlSelectDataView> self(this);
    // The read number is taken before waiting; a later tap raises it, so this reading's columns
    // and errors are discarded once superseded.
    const int read = ++m_columnRead;
    busy(true);
    QStringList columns;
    try {
        QCoro::Task<QStringList> reading = listColumns(m_source, m_sheets.at(sheet));
        columns = co_await reading;
    } catch (const std::exception &e) {
        // On failure the columns stay empty, so the right side shows the no-data line.
        if (self && read == m_columnRead) {
            sayUnreadable(e);
        }
    }
    if (!self) {
        co_return;
    }
    // Superseded reads still call busy(false), keeping the counter balanced with their busy(true).
    busy(false);
    if (read != m_columnRead) {
        co_return;
    }
    m_columns = columns;
    m_selectedColumn = columns.isEmpty() ? -1 : 0;
    redraw();
}

// Refuses taps while any reading runs, since the listed columns may belong to a sheet about to be
// replaced; the answer is the sheet name and column name at the chosen rows.
void SqlSelectDataView::pressColumn(int index)
{
    // Only a pair the reader listed, and only once.
    if (m_answered || m_loading > 0 || index < 0 || index >= m_columns.size() || m_selectedSheet < 0
        || m_selectedSheet >= m_sheets.size()) {
        return;
    }
    // Set before the callback runs, so any later tap answers nothing.
    m_answered = true;
    m_selectedColumn = index;
    const QString table = m_sheets.at(m_selectedSheet);
    const QString column = m_columns.at(index);
    // Callback and tag are copied out first, so the call and the dismissal read nothing from the
    // view afterwards.
    const EditorSqlSelectDataDialog::Answer answer = m_onAnswer;
    const QString tag = m_tag;
    if (answer) {
        answer(table, column);
    }
    // The overlay is closed by tag whether or not a callback was given.
    OverlayDialog::dismiss(tag);
}

} // namespace editor

} // namespace tessivane
