/*
 * A picker for a picture from the user's cloud, which shows either the cloud folders or the
 * pictures of one folder. ImageCloudView keeps the list mode, the folders and the files as they
 * stand in the editor state, and redraws when any of the three changes. ImageCloudList paints
 * those rows and reports hover and release back to the view. Tapping a folder asks the bloc for
 * its images and switches the mode. Tapping a picture closes the overlay and hands the file to the
 * editor. Each picture is fetched once per address and kept in a cache keyed by it.
 */
#include "feature/editor/view/common/editor_element_image_cloud_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "generated/l10n.h"
#include "widget/network_image_loader.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>

namespace tessivane {

namespace editor {

/// The rows of the picker, drawn in one piece: a folder's name or a picture per row, the row
/// under the pointer on a light ground.
class ImageCloudList final : public QWidget
{
public:
    // Made without a parent; the scroll area takes it as its widget in the view's constructor.
    explicit ImageCloudList(ImageCloudView &view)
        : QWidget(nullptr)
        , m_view(view)
    {
        setMouseTracking(true);
        setFont(TextStyleBuilder::instance().build(10).font(font()));
        refresh();
    }

    void refresh()
    {
        // Never shorter than the viewport, 198, so the empty-list text is centred in the whole
        // area; 7 rows need 280 pixels and scroll.
        setFixedSize(ImageCloudView::kWidth - 2,
                     std::max(ImageCloudView::kHeight - 2, m_view.rowCount() * ImageCloudView::kRowHeight));
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int rows = m_view.rowCount();
        if (rows == 0) {
            // A folder without pictures, or nothing loaded (no one signed in).
            painter.setPen(WidgetColors::hint());
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, S::current().empty_no_content());
            return;
        }
        for (int row = 0; row < rows; ++row) {
            const QRect box(0, row * ImageCloudView::kRowHeight, width(), ImageCloudView::kRowHeight);
            // Rows outside the repainted area are skipped.
            if (!box.intersects(event->rect())) {
                continue;
            }
            painter.fillRect(box, row == m_view.m_hovered ? WidgetColors::hover() : QColor(Qt::white));
            if (m_view.showsFolders()) {
                const QRect text = box.adjusted(10, 0, -10, 0);
                painter.setPen(WidgetColors::grey());
                painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                                 painter.fontMetrics().elidedText(m_view.m_folders.at(row).name,
                                                                  Qt::ElideRight, text.width()));
                continue;
            }
            const QImage picture = m_view.picture(row);
            if (!picture.isNull()) {
                // The logical size comes from the device pixel ratio set when the image arrived;
                // it is fitted into a 30-pixel square and centred in the row.
                QSizeF size = picture.deviceIndependentSize();
                size.scale(ImageCloudView::kPicture, ImageCloudView::kPicture, Qt::KeepAspectRatio);
                QRectF target(QPointF(), size);
                target.moveCenter(QRectF(box).center());
                painter.drawImage(target, picture);
            }
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override { m_view.setHovered(rowAt(event->position().toPoint())); }
    void leaveEvent(QEvent *) override { m_view.setHovered(-1); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int row = rowAt(event->position().toPoint());
        // A row is chosen on release of the left button over it, not on press.
        if (event->button() == Qt::LeftButton && row >= 0) {
            m_view.pressRow(row);
        }
    }

private:
    // For a point y = 95 this gives row 2 when there are at least 3 rows, and −1 otherwise.
    int rowAt(const QPoint &point) const
    {
        const int row = point.y() / ImageCloudView::kRowHeight;
        // The bounds check is needed because y from −39 to −1 divides to row 0.
        return rect().contains(point) && row < m_view.rowCount() ? row : -1;
    }

    ImageCloudView &m_view;
};

ImageCloudView::ImageCloudView(QString tag, std::shared_ptr<EditorBloc> bloc, QWidget *parent)
    : QWidget(parent)
    , m_tag(std::move(tag))
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("imageCloudDialog"));
    setFixedSize(kWidth, kHeight);
    auto *list = new ImageCloudList(*this);
    m_list = list;
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(list);
    m_scroll->setGeometry(1, 1, kWidth - 2, kHeight - 2);
    WidgetColors::fillBackground(*m_scroll->viewport(), Qt::white);
    m_back = new SvgIcon(QStringLiteral("back.svg"), QSize(kBack, kBack), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->move(6, 6);
    onTap(m_back, [this] { pressBack(); });

    m_type = m_bloc->state().dataListType.value_or(DataListType::FolderList);
    render(nullptr, m_bloc->state());
    // A listener earlier in the same state change may have closed this view already.
    m_bloc->listen(this, [this, alive = QPointer<QObject>(this)](const EditorState &previous, const EditorState &current) {
        if (!alive) {
            return;
        }
        render(&previous, current);
    });
    // Every opening starts on the folders: the mode is set back to folders first, then the folder
    // list is requested.
    m_bloc->add(DataListTypeChangeEvent{DataListType::FolderList});
    m_bloc->add(EditorGetCloudFolderListEvent{});
}

ImageCloudView::~ImageCloudView() = default;

void ImageCloudView::render(const EditorState *previous, const EditorState &current)
{
    // Nothing is redrawn unless the folders, the file data or the list mode changed.
    if (previous && previous->folderList == current.folderList && previous->fileData == current.fileData
        && previous->dataListType == current.dataListType) {
        return;
    }
    m_type = current.dataListType.value_or(DataListType::FolderList);
    m_folders = current.folderList;
    // No file data means an empty picture list.
    m_files = current.fileData ? current.fileData->list : QList<CloudFileData>{};
    if (!showsFolders()) {
        for (const CloudFileData &file : std::as_const(m_files)) {
            if (m_pictures.contains(file.url)) {
                continue;
            }
            // The null placeholder keeps a later render from fetching the same address again.
            m_pictures.insert(file.url, QImage());
            const QString url = file.url;
            const int side = qCeil(kPicture * devicePixelRatioF());
            NetworkImageLoader::instance().load(QUrl(url), QSize(side, side), this, [this, url](QImage image) {
                // Setting the ratio here lets paint ask for the logical size, whatever the screen.
                image.setDevicePixelRatio(devicePixelRatioF());
                m_pictures.insert(url, image);
                m_list->update();
            });
        }
    }
    m_back->setVisible(!showsFolders());
    // Keeps the back arrow above the scroll area, in which the list is shown.
    m_back->raise();
    // Any old hover index may point at a row that no longer exists, so it is cleared.
    m_hovered = -1;
    static_cast<ImageCloudList *>(m_list)->refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

int ImageCloudView::rowCount() const
{
    return int(showsFolders() ? m_folders.size() : m_files.size());
}

QRect ImageCloudView::rowRect(int index) const
{
    return QRect(m_list->mapTo(this, QPoint(0, index * kRowHeight)), QSize(m_list->width(), kRowHeight));
}

QImage ImageCloudView::picture(int index) const
{
    return showsFolders() ? QImage() : m_pictures.value(m_files.value(index).url);
}

void ImageCloudView::pressRow(int index)
{
    // Out-of-range rows are ignored, so callers may pass −1 from rowAt.
    if (index < 0 || index >= rowCount()) {
        return;
    }
    if (showsFolders()) {
        // The images are requested before the mode switches to the file list; both then return as
        // state changes to render.
        m_bloc->add(EditorGetCloudFileListEvent{m_folders.at(index), CloudDataType::Image});
        m_bloc->add(DataListTypeChangeEvent{DataListType::DataList});
        return;
    }
    const CloudFileData file = m_files.at(index);
    // The bloc is held in a local shared pointer because dismissing deletes this view and its
    // member.
    const std::shared_ptr<EditorBloc> bloc = m_bloc;
    // Closing deletes this view: nothing of it is touched afterwards.
    OverlayDialog::dismiss(m_tag);
    bloc->add(EditorAddNetImageEvent{file});
}

void ImageCloudView::pressBack()
{
    // The folders are still in the editor state: show them without asking again.
    m_bloc->add(DataListTypeChangeEvent{DataListType::FolderList});
}

void ImageCloudView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(WidgetColors::border());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ImageCloudView::setHovered(int row)
{
    if (row != m_hovered) {
        m_hovered = row;
        m_list->update();
    }
}

} // namespace editor

EditorElementImageCloudDialog::EditorElementImageCloudDialog()
    : m_tag(OverlayDialog::newTag())
{}

void EditorElementImageCloudDialog::show(QWidget *button) const
{
    auto *view = new editor::ImageCloudView(m_tag, readShared<EditorBloc>(button));
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.backDismiss = true;
    options.maskColor = Qt::transparent;
    options.attachAlignment = Qt::AlignHCenter;
    // The target is the button's global rectangle moved 2 down, and the card is centred
    // horizontally on it.
    options.attachTarget = QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).translated(0, 2);
    OverlayDialog::show(m_tag, view, options, button);
}

} // namespace tessivane
