/*
 * Builds the cloud data page: a tool row (search, upload, new folder), a horizontally scrolling
 * strip of folder chips, a header row with the sort control, and a stack that shows either the
 * file list or one of two empty views. User actions become `CloudDataEvent` values sent to the
 * shared `CloudDataBloc` through a weak pointer, so a callback that outlives the bloc sends
 * nothing. State changes come back through `listen` into `render`, which rebuilds only the parts
 * whose fields differ between the previous and current state. The folder and file menus first send
 * a selection event, so that the later rename, delete or move events, some of which carry no
 * folder or file, act on the item whose menu was opened. `QPointer` guards let callbacks that run
 * after the page is gone return without touching it.
 */
#include "feature/cloud/data/cloud_data_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/app/app_bloc.h"
#include "feature/cloud/data/cloud_data_bloc.h"
#include "feature/cloud/data/cloud_file_list_model.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/action_dialog.h"
#include "widget/button_base.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/button_icon_text_widget.h"
#include "widget/input_text_dialog.h"
#include "widget/label_delete_dialog.h"
#include "widget/list_view_empty_widget.h"
#include "widget/no_service_notice.h"
#include "widget/move_file_dialog.h"
#include "widget/network_image_loader.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/search_input_widget.h"
#include "widget/sort_dialog.h"
#include "widget/svg_icon.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QUuid>
#include <QVBoxLayout>

namespace tessivane {

using cloud_data::CloudDataState;

namespace {

// Gives a new random UUID as text without braces on each call; each menu and dialog below is given
// its own.
QString newTag()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Left and right inset shared by the tool row, folder strip, header row and each file row, so
// their contents line up.
constexpr int kMargin = 20;
// Width of the date column; the header caption and every row's date use it, so dates sit under
// their caption.
constexpr int kDateColumn = 220;
// Side of the more icon in both folder chips and file rows.
constexpr int kMoreSize = 16;
/// Room at the right of the header row for the sort control, and of a row for its more icon.
constexpr int kTrailing = kMoreSize + 20 + 80;

/// A folder chip: the folder icon, the name and a more icon; drawn selected when it is the
/// chosen folder.
class FolderChip final : public ButtonBase
{
public:
    // The tap callback goes to `ButtonBase`; `onMore` is kept for presses that land on the more
    // icon. The width is fitted at once and again when the font changes.
    FolderChip(const QString &name, bool selected, std::function<void()> onTap,
               std::function<void(QPoint)> onMore, QWidget *parent)
        : ButtonBase(std::move(onTap), parent)
        , m_name(name)
        , m_selected(selected)
        , m_onMore(std::move(onMore))
    {
        setObjectName(QStringLiteral("folder_chip"));
        setProperty("selected", selected);
        setFixedHeight(32);
        fitWidth();
    }

    // The more icon sits 10 px from the right edge and is centred vertically: at the chip's fixed
    // 32 px height its top is (32 - 16) / 2 = 8.
    QRect moreRect() const { return QRect(width() - 10 - kMoreSize, (height() - kMoreSize) / 2, kMoreSize, kMoreSize); }

protected:
    void changeEvent(QEvent *event) override
    {
        // The interface font may arrive after the chip is made: the width follows it.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PolishRequest) {
            fitWidth();
        }
        ButtonBase::changeEvent(event);
    }

    // A left press within the more icon grown by 4 px sideways and 6 px up and down (a 24 by 28
    // area) opens the folder menu at the pointer's screen position; the press is accepted and kept
    // from `ButtonBase`, so the chip's own press handling does not run as well.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && moreRect().adjusted(-4, -6, 4, 6).contains(event->position().toPoint())) {
            if (m_onMore) {
                m_onMore(event->globalPosition().toPoint());
            }
            event->accept();
            return;
        }
        ButtonBase::mousePressEvent(event);
    }

    // Selected chips use the primary border and selected fill whatever the hover state; only
    // unselected chips show the hover fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1 px pen falls on pixel centres and is drawn whole inside
        // the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(m_selected ? WidgetColors::primary() : WidgetColors::border(), 1));
        painter.setBrush(m_selected ? WidgetColors::selected() : (isHovered() ? WidgetColors::hover() : QColor(Qt::white)));
        painter.drawRoundedRect(box, 4, 4);
        const qreal dpr = devicePixelRatioF();
        painter.drawPixmap(QRect(12, (height() - 18) / 2, 18, 18), SvgIcon::pixmap(QStringLiteral("folder.svg"), QSize(18, 18), dpr));
        painter.setPen(m_selected ? WidgetColors::primary() : WidgetColors::text());
        // Text starts at 38 px (12 px inset, 18 px icon, 8 px gap) and ends 8 px before the more
        // icon; the name is cut with an ellipsis to that width.
        const QRect textRect(12 + 18 + 8, 0, moreRect().left() - 8 - (12 + 18 + 8), height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font()).elidedText(m_name, Qt::ElideRight, textRect.width()));
        painter.drawPixmap(moreRect(), SvgIcon::pixmap(QStringLiteral("icon_more_nor.svg"), QSize(kMoreSize, kMoreSize), dpr));
    }

private:
    // Forces a 13 px font and sizes the chip to 72 px plus the text width, with the text part
    // capped at 160: a 60 px name gives 72 + 62 = 134, and any long name stops at 232.
    void fitWidth()
    {
        QFont f = font();
        // setFont raises a FontChange that comes back through changeEvent into this method;
        // checking the size first keeps that second call from setting the font again.
        if (f.pixelSize() != 13) {
            f.setPixelSize(13);
            setFont(f);
        }
        const int textWidth = std::min(QFontMetrics(f).horizontalAdvance(m_name) + 2, 160);
        setFixedWidth(12 + 18 + 8 + textWidth + 8 + kMoreSize + 10);
    }

    QString m_name;
    bool m_selected;
    std::function<void(QPoint)> m_onMore;
};

/// The sort control of the header row: the order's name and a down arrow.
class SortControl final : public ButtonBase
{
public:
    // A fixed 24 px high button with a 12 px font; its width is set by setText.
    SortControl(std::function<void()> onTap, QWidget *parent)
        : ButtonBase(std::move(onTap), parent)
    {
        setObjectName(QStringLiteral("sort_control"));
        setFixedHeight(24);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
    }

    // Width is the text advance plus 35 px (6 px left inset, the text, 6 px gap, 15 px arrow, 8 px
    // right): a 40 px label makes a 75 px control.
    void setText(const QString &text)
    {
        m_text = text;
        setFixedWidth(QFontMetrics(font()).horizontalAdvance(text) + 8 + 15 + 12);
        update();
    }
    const QString &text() const { return m_text; }

protected:
    // The rounded hover fill is drawn only while hovered; text and the down arrow are always
    // drawn, the arrow 6 px from the right edge.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(WidgetColors::iconButtonHover());
            painter.drawRoundedRect(rect(), 4, 4);
        }
        painter.setPen(WidgetColors::grey());
        painter.drawText(QRect(6, 0, width() - 6 - 15 - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
        painter.drawPixmap(QRect(width() - 6 - 15, (height() - 15) / 2, 15, 15),
                           SvgIcon::pixmap(QStringLiteral("arrow_down.svg"), QSize(15, 15), devicePixelRatioF()));
    }

private:
    QString m_text;
};

} // namespace

namespace {

/// Draws a file row: icon or picture, name (one line, cut with an ellipsis), date, more icon;
/// the row under the pointer is highlighted.
class FileRowDelegate final : public QStyledItemDelegate
{
public:
    // Reads each row's file and picture straight from `model` by row number rather than through
    // item data roles; the model must outlive the delegate.
    FileRowDelegate(CloudFileListModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {}

    // Static so the list's press handling hit-tests the same rectangle this delegate draws the
    // icon in; both follow the row's right edge minus the margin.
    static QRect moreRect(const QRect &row)
    {
        return QRect(row.right() - kMargin - kMoreSize, row.top() + (row.height() - kMoreSize) / 2, kMoreSize, kMoreSize);
    }

    // Every row has the same fixed height; the 200 px width is nominal, as the list view gives
    // rows its own width.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, CloudDataPage::kRowHeight);
    }

    // The painter state is saved and restored around the row so the clip and font set here do not
    // leak into other rows.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect row = option.rect;
        const CloudFileData &file = m_model->file(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // State_MouseOver reaches the delegate because the list turns on mouse tracking and hover
        // on its viewport.
        painter->fillRect(row, (option.state & QStyle::State_MouseOver) ? WidgetColors::hover() : QColor(Qt::white));
        painter->setPen(WidgetColors::border());
        // The row divider is inset by the margin on both ends, on the row's bottom pixel.
        painter->drawLine(row.left() + kMargin, row.bottom(), row.right() - kMargin, row.bottom());

        const int size = CloudDataPage::kIconSize;
        const QRect icon(row.left() + kMargin, row.top() + (row.height() - size) / 2, size, size);
        // Falls back to a ratio of 1 when the painter has no device.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // An empty asset means the row shows a picture asked from the model; otherwise the asset
        // is drawn as an icon.
        const QString asset = file.getAsset();
        if (asset.isEmpty()) {
            // The picture is requested at device pixels, so at ratio 2 an icon side of s asks for
            // 2s by 2s.
            const QImage picture = m_model->picture(index.row(), QSize(size, size) * dpr);
            if (!picture.isNull()) {
                QPainterPath clip;
                clip.addRoundedRect(icon, 3, 3);
                painter->setClipPath(clip);
                // Scaling by expanding fills the whole square and the rounded clip cuts the
                // overflow: a 400 by 200 picture into a 40 px square becomes 80 by 40, centred,
                // with 20 px cut from each side.
                const QSize drawn = picture.size().scaled(icon.size(), Qt::KeepAspectRatioByExpanding);
                QRect target(QPoint(), drawn);
                target.moveCenter(icon.center());
                painter->drawImage(target, picture);
                // Clipping is turned off again so the name, date and more icon drawn next are not
                // cut to the icon square.
                painter->setClipping(false);
            } else {
                // Until the picture comes, and when it cannot be had, the general icon stands in.
                painter->drawPixmap(icon, SvgIcon::pixmap(QStringLiteral("data_image.svg"), icon.size(), dpr));
            }
        } else {
            painter->drawPixmap(icon, SvgIcon::pixmap(asset, icon.size(), dpr));
        }

        QFont f = option.font;
        f.setPixelSize(13);
        painter->setFont(f);
        const QFontMetrics metrics(f);
        const int nameLeft = icon.right() + 12;
        // The date column starts margin + trailing + date column from the right, 20 + 116 + 220 =
        // 356 px, matching the header's fixed widgets; the name ends 20 px before it.
        const int dateLeft = row.right() - kMargin - kTrailing - kDateColumn;
        const QRect nameRect(nameLeft, row.top(), dateLeft - 20 - nameLeft, row.height());
        painter->setPen(WidgetColors::text());
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(file.name, Qt::ElideRight, nameRect.width()));
        painter->setPen(WidgetColors::grey());
        painter->drawText(QRect(dateLeft, row.top(), kDateColumn, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(file.addTime, Qt::ElideRight, kDateColumn));
        painter->drawPixmap(moreRect(row), SvgIcon::pixmap(QStringLiteral("icon_more_nor.svg"), QSize(kMoreSize, kMoreSize), dpr));
        painter->restore();
    }

private:
    CloudFileListModel *m_model;
};

/// The file list: a press on a row's more icon opens its menu.
class FileListView final : public QListView
{
public:
    // Rows are never selected, only highlighted on hover; scrolling moves by pixels, a third of a
    // row per step. Hover on the viewport is what lets the delegate see State_MouseOver.
    FileListView(std::function<void(int, QPoint)> onMore, QWidget *parent)
        : QListView(parent)
        , m_onMore(std::move(onMore))
    {
        setObjectName(QStringLiteral("cloud_file_list"));
        setMouseTracking(true);
        setFrameShape(QFrame::NoFrame);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        verticalScrollBar()->setSingleStep(CloudDataPage::kRowHeight / 3);
        viewport()->setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // A left press on a valid row within the more icon grown by 8 px sideways and 10 px up and
    // down calls `onMore` with the row and screen position; it is accepted and not passed to
    // QListView.
    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && event->button() == Qt::LeftButton
            && FileRowDelegate::moreRect(visualRect(index)).adjusted(-8, -10, 8, 10).contains(event->position().toPoint())) {
            if (m_onMore) {
                m_onMore(index.row(), event->globalPosition().toPoint());
            }
            event->accept();
            return;
        }
        QListView::mousePressEvent(event);
    }

private:
    std::function<void(int, QPoint)> m_onMore;
};

// Applies the text style of the given size and colour; the object name is set only when one is
// given.
QLabel *caption(const QString &text, double size, QColor colour, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    TextStyleBuilder::instance().build(size, {.color = colour}).applyTo(label);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

/// A name dialog: typing sends `Change{text}`; Save sends it once more and then `Save{}`.
template<typename Change, typename Save, typename Send>
void askName(QWidget *parent,
             const QString &text,
             const QString &hint,
             const QString &title,
             const QString &action,
             Send send)
{
    // The controller starts with `text` (empty for new folders and files, the folder's name for a
    // folder rename).
    auto *controller = new TextEditingController(text, parent);
    InputTextDialog(
        controller,
        hint,
        [send](const QString &value) {
            send(Change{value});
            send(Save{});
        },
        title,
        action,
        [send](const QString &value) { send(Change{value}); })
        .show(parent);
}

} // namespace

// The progress and tip dialogs are owned by the page; the bloc is shared, and every callback below
// reaches it only through a weak pointer.
CloudDataPage::CloudDataPage(QWidget *parent)
    : QWidget(parent)
    , m_bloc(readShared<CloudDataBloc>(this))
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("cloud_data_page"));
    WidgetColors::fillBackground(*this, Qt::white);
    const S &s = S::current();
    QPointer<CloudDataPage> self(this);
    // Widgets and dialogs keep copies of this lambda; the weak pointer keeps them from holding the
    // bloc alive, and events after the bloc is gone are dropped.
    const auto send = [weak = std::weak_ptr<CloudDataBloc>(m_bloc)](CloudDataEvent event) {
        if (auto bloc = weak.lock()) {
            bloc->add(std::move(event));
        }
    };

    auto *column = new QVBoxLayout(this);
    // Top margin only; the list runs to the bottom edge.
    column->setContentsMargins(0, kMargin, 0, 0);
    column->setSpacing(0);

    // Tool row.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(kMargin, 0, kMargin, 0);
    tools->setSpacing(12);
    auto *search = new SearchInputWidget(
        QSize(480, 25), s.template_search_label_size_hint(),
        [send](const QString &text) { send(cloud_data::events::SearchKeywordChangeEvent{text}); },
        [send] { send(cloud_data::events::SearchClickEvent{}); }, this);
    search->setObjectName(QStringLiteral("cloud_data_search"));
    tools->addWidget(search);
    tools->addStretch(1);
    auto *upload = new ButtonIconTextWidget(
        QStringLiteral("upload.svg"),
        s.upload(),
        Qt::white,
        [send] { send(cloud_data::events::CloudUploadFileEvent{}); },
        this);
    upload->setObjectName(QStringLiteral("cloud_data_upload"));
    upload->setFont(TextStyleBuilder::instance().build(12).font(upload->font()));
    upload->setFixedWidth(upload->sizeHint().width() + 8);
    tools->addWidget(upload);
    auto *create = new ButtonIconTextPrimaryWidget(
        QStringLiteral("folder_white.svg"), s.folder_create(), QSize(16, 16), 12,
        [self, send] {
            if (!self) {
                return;
            }
            const S &t = S::current();
            askName<cloud_data::events::CreateFolderChangeEvent,
                    cloud_data::events::CreateFolderSaveEvent>(
                self, QString(), t.folder_input_hint(), t.folder_name(), t.folder_create(), send);
        },
        this);
    create->setObjectName(QStringLiteral("cloud_data_create_folder"));
    // The upload button takes the create button's height so both tool buttons stand the same
    // height.
    upload->setFixedHeight(create->sizeHint().height());
    tools->addWidget(create);
    column->addLayout(tools);
    NoServiceNotice::addIfNeeded(column, this, QMargins(kMargin, 12, kMargin, 0));

    // Folder caption and strip.
    column->addSpacing(18);
    auto *folderCaption = caption(s.folder(), 14, WidgetColors::text(), this);
    folderCaption->setContentsMargins(kMargin, 0, kMargin, 0);
    column->addWidget(folderCaption);
    column->addSpacing(10);
    // The strip has a fixed 44 px height and scrolls only sideways; it resizes its inner widget to
    // the viewport, and chips keep their fixed widths.
    auto *strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("cloud_folder_strip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setFixedHeight(44);
    m_folderStrip = new QWidget(strip);
    WidgetColors::fillBackground(*m_folderStrip, Qt::white);
    m_folderRow = new QHBoxLayout(m_folderStrip);
    m_folderRow->setContentsMargins(kMargin, 0, kMargin, 0);
    m_folderRow->setSpacing(10);
    // Chips are packed at the left and top; rebuildFolders adds a trailing stretch that takes the
    // rest.
    m_folderRow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    strip->setWidget(m_folderStrip);
    WidgetColors::fillBackground(*strip->viewport(), Qt::white);
    column->addWidget(strip);

    // Header row.
    column->addSpacing(8);
    auto *header = new QWidget(this);
    header->setFixedHeight(36);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kMargin, 0, kMargin, 0);
    headerRow->setSpacing(0);
    // This gap equals the row's icon size plus 12 px, so the name caption sits over the names
    // drawn by the delegate.
    headerRow->addSpacing(kIconSize + 12);
    headerRow->addWidget(caption(s.data_name(), 12, WidgetColors::grey(), header), 1);
    auto *date = caption(s.date_add(), 12, WidgetColors::grey(), header);
    date->setFixedWidth(kDateColumn);
    headerRow->addWidget(date);
    // Fixed at the same trailing width the delegate reserves, with the sort control pushed to its
    // right edge by the stretch.
    auto *sortHolder = new QWidget(header);
    sortHolder->setFixedWidth(kTrailing);
    auto *sortRow = new QHBoxLayout(sortHolder);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->addStretch(1);
    auto *sort = new SortControl([self] {
        if (self) {
            self->openSort();
        }
    }, sortHolder);
    sortRow->addWidget(sort);
    m_sort = sort;
    headerRow->addWidget(sortHolder);
    column->addWidget(header);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    WidgetColors::fillBackground(*divider, WidgetColors::border());
    column->addWidget(divider);

    // File list, or the empty views.
    m_stack = new QStackedWidget(this);
    m_model = new CloudFileListModel(this);
    auto *list = new FileListView([self](int row, QPoint at) {
        if (self) {
            self->openFileMenu(row, at);
        }
    }, m_stack);
    list->setModel(m_model);
    list->setItemDelegate(new FileRowDelegate(m_model, list));
    m_list = list;
    m_stack->addWidget(m_list);
    auto *noContent = new ListViewEmptyWidget(QStringLiteral("no_data.svg"), s.empty_no_content(), m_stack);
    noContent->setObjectName(QStringLiteral("cloud_data_empty"));
    m_stack->addWidget(noContent);
    auto *noResult = new ListViewEmptyWidget(QStringLiteral("search_no_data.svg"), s.empty_search_template(), m_stack);
    noResult->setObjectName(QStringLiteral("cloud_data_no_result"));
    m_stack->addWidget(noResult);
    column->addWidget(m_stack, 1);

    // The current state is drawn once here because the listener is called only on later changes.
    const CloudDataState start = m_bloc->state();
    m_bloc->listen(this, [self](const CloudDataState &previous, const CloudDataState &current) {
        if (self) {
            self->render(previous, current);
        }
    });
    rebuildFolders(start);
    rebuildFiles(start);
    // The cast holds because `m_sort` is the SortControl made above.
    static_cast<SortControl *>(m_sort)->setText(start.sortModel ? start.sortModel->name : s.sort_default());
    m_sort->setVisible(!start.searching());

    // Sent after listening starts, so the state changes the current user brings reach render.
    m_bloc->add(
        cloud_data::events::ClientEntityChangeEvent{read<AppBloc>(this).state().currentUser});
}

CloudDataPage::~CloudDataPage() = default;

// Files are also rebuilt when the selected folder changes; sort visibility is reset on every
// change, and the state messages only when the load or error message changes.
void CloudDataPage::render(const CloudDataState &previous, const CloudDataState &current)
{
    if (previous.folderList != current.folderList || previous.selectIndex != current.selectIndex) {
        rebuildFolders(current);
    }
    if (previous.cloudData != current.cloudData || previous.searchFileList != current.searchFileList
        || previous.selectIndex != current.selectIndex) {
        rebuildFiles(current);
    }
    if (previous.sortModel != current.sortModel) {
        static_cast<SortControl *>(m_sort)->setText(current.sortModel ? current.sortModel->name
                                                                       : S::current().sort_default());
    }
    m_sort->setVisible(!current.searching());
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, NoServiceNotice::unsaid(current.errorMsg));
    }
}

// Removes every layout item, chips and the old trailing stretch, until takeAt returns null.
// deleteLater defers the chips' deletion to the event loop, so a chip whose own callback led here
// is not destroyed while that callback runs.
void CloudDataPage::rebuildFolders(const CloudDataState &state)
{
    while (QLayoutItem *item = m_folderRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    QPointer<CloudDataPage> self(this);
    // Each chip keeps its index and a copy of its folder; only the chip whose index equals
    // selectIndex is drawn selected, so an index outside the list selects none.
    for (int i = 0; i < state.folderList.size(); ++i) {
        const FolderData folder = state.folderList.at(i);
        auto *chip = new FolderChip(
            folder.name, i == state.selectIndex,
            [self, i, folder] {
                if (self) {
                    self->m_bloc->add(cloud_data::events::SelectFolderChangeEvent{i, folder});
                }
            },
            [self, i](QPoint at) {
                if (self) {
                    self->openFolderMenu(i, at);
                }
            },
            m_folderStrip);
        m_folderRow->addWidget(chip);
    }
    m_folderRow->addStretch(1);
}

// Search results replace the folder's files while searching; the model is given a list only when
// it differs from what it holds.
void CloudDataPage::rebuildFiles(const CloudDataState &state)
{
    const QList<CloudFileData> &files = state.searching() ? state.searchFileList : state.cloudData.list;
    if (files != m_model->files()) {
        m_model->setFiles(files);
    }
    // An empty list shows the no-result view while searching and the no-content view otherwise.
    if (files.isEmpty()) {
        m_stack->setCurrentIndex(state.searching() ? 2 : 1);
    } else {
        m_stack->setCurrentIndex(0);
    }
}

// The index is checked against the bloc's current folder list, since the chip that called this was
// built from an older one. The folder is selected first because the delete event names no folder.
void CloudDataPage::openFolderMenu(int index, QPoint globalPosition)
{
    const QList<FolderData> folders = m_bloc->state().folderList;
    if (index < 0 || index >= folders.size()) {
        return;
    }
    const FolderData folder = folders.at(index);
    m_bloc->add(cloud_data::events::SelectFolderChangeEvent{index, folder});
    const auto weak = std::weak_ptr<CloudDataBloc>(m_bloc);
    const auto send = [weak](CloudDataEvent event) {
        if (auto bloc = weak.lock()) {
            bloc->add(std::move(event));
        }
    };
    QPointer<CloudDataPage> self(this);
    const S &s = S::current();
    ActionDialog menu(
        true,
        {ActionModel{s.item_action_rename(),
                     [self, send, folder] {
                         if (!self) {
                             return;
                         }
                         const S &t = S::current();
                         askName<cloud_data::events::RenameFolderChangeEvent,
                                 cloud_data::events::RenameFolderSaveEvent>(
                             self, folder.name, t.label_input_hint(), t.folder_rename_edit(),
                             t.item_action_rename(), send);
                     }},
         ActionModel{s.item_action_delete(),
                     [self, send] {
                         if (self) {
                             LabelDeleteDialog(newTag(), S::current().folder_delete_confirm(), [send] {
                                 send(cloud_data::events::DeleteFolderEvent{});
                             }).show(self);
                         }
                     }}},
        newTag());
    // The menu opens at the pointer's screen position of the press on the more icon.
    menu.show(globalPosition, this);
}

// The row is checked against the model's current files, then the file is selected first, because
// the rename and delete events name no file; the move event carries its file explicitly.
void CloudDataPage::openFileMenu(int row, QPoint globalPosition)
{
    if (row < 0 || row >= m_model->files().size()) {
        return;
    }
    const CloudFileData file = m_model->file(row);
    m_bloc->add(cloud_data::events::SelectCloudFileListEvent{row, file});
    const auto weak = std::weak_ptr<CloudDataBloc>(m_bloc);
    const auto send = [weak](CloudDataEvent event) {
        if (auto bloc = weak.lock()) {
            bloc->add(std::move(event));
        }
    };
    QPointer<CloudDataPage> self(this);
    const S &s = S::current();
    ActionDialog menu(
        true,
        {ActionModel{s.item_action_rename(),
                     [self, send] {
                         if (!self) {
                             return;
                         }
                         const S &t = S::current();
                         askName<cloud_data::events::RenameFileChangeEvent,
                                 cloud_data::events::RenameFileSaveEvent>(
                             self, QString(), t.file_input_hint(), t.file_rename_edit(),
                             t.item_action_rename(), send);
                     }},
         ActionModel{s.item_action_move(),
                     [self, send, file] {
                         if (!self) {
                             return;
                         }
                         // The folder list is read when Move is chosen, not when the menu opened.
                         MoveFileDialog<FolderData>(
                             self->m_bloc->state().folderList,
                             [send, file](const FolderData &folder) { send(cloud_data::events::MoveFileEvent{folder, file}); }, newTag())
                             .show(self);
                     }},
         ActionModel{s.item_action_delete(),
                     [self, send] {
                         if (self) {
                             LabelDeleteDialog(newTag(), S::current().file_delete_confirm(), [send] {
                                 send(cloud_data::events::DeleteFileEvent{});
                             }).show(self);
                         }
                     }}},
        newTag());
    menu.show(globalPosition, this);
}

// The dialog opens with the current order, or the default order when none is chosen, and is shown
// against the sort control; the chosen order reaches the bloc only if it still exists.
void CloudDataPage::openSort()
{
    const auto weak = std::weak_ptr<CloudDataBloc>(m_bloc);
    const std::optional<SortModel> current = m_bloc->state().sortModel;
    SortDialog(newTag(), SortDialogType::File, current ? current->sortType : SortType::DefaultOrder,
               [weak](const SortModel &model) {
                   if (auto bloc = weak.lock()) {
                       bloc->add(cloud_data::events::SelectSortEvent{model});
                   }
               })
        .show(m_sort);
}

} // namespace tessivane
