/*
 * Mirrors the bloc's background list, index and open flag, fetches each picture once, and draws
 * either the background in use or the whole list. follow copies the state and resizes the widget:
 * when open, one 90-pixel item per background below the 20-pixel arrow; when closed, the arrow,
 * one thumbnail and its place text. fetch keeps an address in m_pending while its future runs and
 * in m_pictures afterwards, so no address is asked for twice. Presses only send
 * ChangeCanvasImageEvent and ChangeCanvasImageIndexEvent; the drawing changes when the bloc's new
 * state comes back.
 */
#include "feature/editor/view/editor_canvas_image_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <zuno_editor/public/image_utils.h>

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace tessivane::editor {

namespace {

// Heights in pixels of the arrow strip, of one item in the open list, and of the text under a
// thumbnail.
constexpr int kArrowHeight = 20;
constexpr int kItemHeight = 90;
constexpr int kTextHeight = 18;

// The frame and fill of the item in use, and the fill for a picture that is not there.
const QColor kFrame(0xFF003591u);
const QColor kFrameFill(0xFFF1F2F7u);
const QColor kMissing(0xFFD5D9E0u);

} // namespace

EditorCanvasImageWidget::EditorCanvasImageWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editorCanvasImages"));
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyleBuilder::instance().build(12).font(font()));
    EditorBloc &bloc = read<EditorBloc>(this);
    follow(bloc.state());
    // Only changes to the three fields the switcher draws call follow.
    bloc.listen(this, [this](const EditorState &previous, const EditorState &current) {
        if (previous.isOpenCanvasImage != current.isOpenCanvasImage || previous.canvasImageList != current.canvasImageList
            || previous.canvasImageIndex != current.canvasImageIndex) {
            follow(current);
        }
    });
}

void EditorCanvasImageWidget::follow(const EditorState &state)
{
    m_list = state.canvasImageList;
    // The index is clamped into the list; an empty list keeps 0, which painting never uses because
    // it draws no picture then.
    m_index = std::clamp(state.canvasImageIndex, 0, std::max<int>(0, int(m_list.size()) - 1));
    m_open = state.isOpenCanvasImage;
    for (const QString &address : std::as_const(m_list)) {
        fetch(address);
    }
    // For example, 3 backgrounds open give 90 * 3 + 20 = 290 pixels; closed is always 20 + 60 + 18
    // + 10 = 108.
    const int height = m_open ? kItemHeight * int(m_list.size()) + kArrowHeight
                              : kArrowHeight + kThumb + kTextHeight + 10;
    setFixedSize(kWidth, height);
    update();
}

void EditorCanvasImageWidget::fetch(const QString &address)
{
    // An address that is already fetched or on its way is not requested again, so follow can call
    // this for every address on each change.
    if (m_pictures.contains(address) || m_pending.contains(address)) {
        return;
    }
    m_pending.append(address);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, address] {
        QImage image;
        try {
            // result may throw; the exception is caught and leaves a null image.
            image = watcher->result();
        } catch (const std::exception &) {
            // Drawn as a grey box: a background that cannot be fetched must not stop the editor.
        }
        watcher->deleteLater();
        m_pending.removeAll(address);
        // The picture is scaled once, to 60 pixels times the screen's pixel ratio, keeping its
        // shape; a null image is stored as it is and marks the failure.
        m_pictures.insert(address,
                          image.isNull() ? QImage()
                                         : image.scaled(QSize(kThumb, kThumb) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
        update();
    });
    watcher->setFuture(zuno::editor::ImageUtils::loader().networkImageToUIImage(QUrl(address)));
}

QString EditorCanvasImageWidget::placeText() const
{
    // For example, index 1 of 3 gives "2/3".
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_list.size());
}

QRect EditorCanvasImageWidget::arrowRect() const
{
    return QRect(0, 0, kWidth, kArrowHeight);
}

QRect EditorCanvasImageWidget::closedRect() const
{
    return QRect(0, kArrowHeight, kWidth, kThumb + kTextHeight + 4);
}

QRect EditorCanvasImageWidget::itemRect(int index) const
{
    // Items are inset 6 pixels on each side and are 4 pixels shorter than their 90-pixel pitch, so
    // item 2 spans y 200..285.
    return QRect(6, kArrowHeight + kItemHeight * index, kWidth - 12, kItemHeight - 4);
}

void EditorCanvasImageWidget::drawPicture(QPainter &painter, const QRect &box, const QString &address) const
{
    const QImage image = m_pictures.value(address);
    if (image.isNull()) {
        painter.fillRect(box, kMissing);
        return;
    }
    // The stored image is in device pixels; dividing by the ratio gives its size in widget pixels,
    // which is then centred in the box.
    const QSizeF size = QSizeF(image.size()) / devicePixelRatioF();
    const QRectF target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                        size.width(), size.height());
    painter.drawImage(target, image);
}

void EditorCanvasImageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(WidgetColors::border(), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QString arrow = m_open ? QStringLiteral("arrow_down.svg") : QStringLiteral("arrow_up.svg");
    const QRect arrowBox = arrowRect();
    painter.drawPixmap(arrowBox.center().x() - 7, arrowBox.center().y() - 6,
                       SvgIcon::pixmap(arrow, QSize(15, 15), devicePixelRatioF()));
    painter.setPen(WidgetColors::grey());
    if (!m_open) {
        // When closed with no backgrounds, only the frame and the arrow are drawn.
        if (m_list.isEmpty()) {
            return;
        }
        drawPicture(painter, QRect((kWidth - kThumb) / 2, kArrowHeight, kThumb, kThumb), m_list.at(m_index));
        painter.drawText(QRect(0, kArrowHeight + kThumb + 2, kWidth, kTextHeight), Qt::AlignCenter, placeText());
        return;
    }
    for (int i = 0; i < m_list.size(); ++i) {
        const QRect item = itemRect(i);
        if (i == m_index) {
            painter.setPen(QPen(kFrame, 1));
            painter.setBrush(kFrameFill);
            painter.drawRoundedRect(QRectF(item).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        drawPicture(painter, QRect((kWidth - kThumb) / 2, item.y() + 4, kThumb, kThumb), m_list.at(i));
        painter.setPen(i == m_index ? kFrame : WidgetColors::grey());
        painter.drawText(QRect(item.x(), item.y() + kThumb + 5, item.width(), kTextHeight), Qt::AlignCenter,
                         QString::number(i + 1));
    }
}

void EditorCanvasImageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    EditorBloc &bloc = read<EditorBloc>(this);
    const QPoint at = event->position().toPoint();
    // The arrow toggles the list whether it is open or closed.
    if (arrowRect().contains(at)) {
        bloc.add(ChangeCanvasImageEvent{!m_open});
        return;
    }
    if (!m_open) {
        // While closed, a press on the picture or its text opens the list.
        if (closedRect().contains(at)) {
            bloc.add(ChangeCanvasImageEvent{true});
        }
        return;
    }
    for (int i = 0; i < m_list.size(); ++i) {
        if (itemRect(i).contains(at)) {
            // The index is sent before the close; presses in the gaps between items hit nothing.
            bloc.add(ChangeCanvasImageIndexEvent{i});
            bloc.add(ChangeCanvasImageEvent{false});
            return;
        }
    }
}

} // namespace tessivane::editor
