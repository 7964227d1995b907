/*
 * Supplies the widgets shared by the Bluetooth dialogs. BleDevicePicture loads a model image from
 * the network and falls back to a generic icon. BleDialogFrame is a panel with a title row, a
 * scrolling list of fixed-height rows, an optional notice and an optional footer; makeBleDeviceRow
 * builds one row. The frame watches its host window's resize events. Whenever the rows, the footer
 * or the window size change, fitToWindow recomputes its width and list height. It then asks its
 * parent to lay out again, so the dialog grows with the frame.
 */
#include "printing/ble_scan/ble_dialog_frame.h"

#include "common/text_style_builder.h"
#include "widget/busy_arc.h"
#include "widget/elided_text.h"
#include "widget/network_image_loader.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

// Handed to DialogPanel as its padding and counted again in fitToWindow's chrome.
constexpr int kPadding = 20;
/// The list is never lower than this, so an empty list still reads as a list.
constexpr int kMinListHeight = 128;

} // namespace

BleDevicePicture::BleDevicePicture(const QString &url, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picture"));
    setFixedSize(kSize, kSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_default = new SvgIcon(QStringLiteral("device_default.svg"), QSize(32, 32), this);
    layout->addWidget(m_default, 0, Qt::AlignCenter);
    // No address: the generic icon stays, no load starts and isLoading() stays false.
    if (url.isEmpty()) {
        return;
    }
    // The icon is hidden while the image loads; it comes back only if the load gives a null image.
    m_default->hide();
    m_loading = new BusyArc(18, WidgetColors::primary(), WidgetColors::border(), 2, this);
    layout->addWidget(m_loading, 0, Qt::AlignCenter);
    // Decoded for the box it is drawn in, at this screen's pixels.
    const QSize drawn = (QSizeF(kSize - 6, kSize - 6) * devicePixelRatioF()).toSize();
    NetworkImageLoader::instance().load(QUrl(url), drawn, this, [this](const QImage &image) {
        m_loading->hide();
        // A null image means the load failed, so the generic icon replaces the loading mark.
        if (image.isNull()) {
            showDefault();
            return;
        }
        m_picture = image;
        update();
    });
}

bool BleDevicePicture::isLoading() const
{
    // This is false both when no load was started (m_loading was never made) and after the
    // callback has hidden the mark.
    return m_loading != nullptr && !m_loading->isHidden();
}

void BleDevicePicture::showDefault()
{
    m_picture = QImage();
    m_default->show();
    update();
}

void BleDevicePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    // The half-pixel inset places the antialiased rounded edge inside the widget so it is not cut
    // at the border.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(box, WidgetColors::hover());
    // With no picture only the background is painted, and the icon child shows on top of it.
    if (m_picture.isNull()) {
        return;
    }
    painter.setClipPath(box);
    // The image is fitted into a box 6 px smaller than the widget, keeping its aspect ratio, and
    // centred. Example: a 100×50 image in the 44 px widget becomes 38×19, placed at (3, 12).
    const QSize fitted = m_picture.size().scaled(size() - QSize(6, 6), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.drawImage(target, m_picture);
}

BleDialogFrame::BleDialogFrame(QWidget *window, const QString &title, std::function<void()> onClose)
    : DialogPanel(kMinWidth, nullptr, kPadding)
    , m_window(window)
{
    m_titleRow = addTitleRow(title, std::move(onClose));
    // The title keeps its own width; what is added beside it follows it.
    if (QLayoutItem *item = m_titleRow->itemAt(0)) {
        m_titleRow->setStretch(0, 0);
        if (QWidget *label = item->widget()) {
            label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }
    }
    m_titleRow->insertStretch(1, 1);

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QScrollArea#list { background: white; }")
                          + DialogPanel::thinScrollBarStyle());
    // The rows host starts as stretch, notice, stretch. setRows inserts rows from index 0, so the
    // rows come first and the notice sits centred in the space below them.
    m_rowsHost = new QWidget;
    m_rowsHost->setObjectName(QStringLiteral("rows"));
    m_rowsHost->setStyleSheet(QStringLiteral("QWidget#rows { background: white; }"));
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch();
    m_notice = new QLabel(m_rowsHost);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setContentsMargins(12, 0, 12, 0);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::hint()}).applyTo(m_notice);
    m_notice->hide();
    m_rowsLayout->addWidget(m_notice);
    m_rowsLayout->addStretch();
    m_list->setWidget(m_rowsHost);
    body()->addWidget(m_list);

    // m_window is a QPointer, so once the window is destroyed fitToWindow falls back to its
    // default size.
    if (m_window) {
        m_window->installEventFilter(this);
    }
    fitToWindow();
}

void BleDialogFrame::setRows(const QList<QWidget *> &rows)
{
    // Old rows are hidden at once and deleted later, so a row whose button click led to this
    // rebuild is not deleted while that click is still being handled.
    for (QWidget *old : std::as_const(m_rows)) {
        old->hide();
        old->deleteLater();
    }
    m_rows = rows;
    for (int i = 0; i < rows.size(); ++i) {
        rows.at(i)->setParent(m_rowsHost);
        // Every row has the same fixed height, which fitToWindow relies on to compute the list
        // height.
        rows.at(i)->setFixedHeight(kRowHeight);
        m_rowsLayout->insertWidget(i, rows.at(i));
    }
    fitToWindow();
}

void BleDialogFrame::setNotice(const QString &text)
{
    m_notice->setText(text);
    // An empty text hides the notice instead of leaving an empty label taking up space.
    m_notice->setVisible(!text.isEmpty());
}

void BleDialogFrame::setFooter(QWidget *footer)
{
    m_footer = footer;
    // These 4 px are the extra 4 counted for the footer in fitToWindow.
    body()->addSpacing(4);
    body()->addWidget(footer, 0, Qt::AlignHCenter);
    fitToWindow();
}

bool BleDialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        fitToWindow();
    }
    return DialogPanel::eventFilter(watched, event);
}

void BleDialogFrame::fitToWindow()
{
    // Without a window, a 1200×675 window is assumed.
    const QSize window = m_window ? m_window->size() : QSize(1200, 675);
    // Two fifths of the window width, but at least kMinWidth. Example: a 1600 px window gives 640;
    // a 900 px window gives 360, so 420 is used.
    const int width = std::max(kMinWidth, window.width() * 2 / 5);
    setFixedWidth(width + 2 * kShadow);
    // Everything but the list: title, paddings and footer.
    int chrome = 16 + kPadding + 2 * kShadow + 28 + body()->spacing();
    if (m_footer != nullptr) {
        chrome += m_footer->sizeHint().height() + body()->spacing() + 4;
    }
    // The list may use four fifths of the window height minus the chrome. Example: 5 rows want
    // 320; if highest is 250, the list is 250 tall and scrolls.
    const int highest = window.height() * 4 / 5 - chrome;
    const int wanted = std::max(kMinListHeight, int(m_rows.size()) * kRowHeight);
    // An empty list still gets kMinListHeight, and however small the window, the list never gets
    // lower than one row.
    m_list->setFixedHeight(std::max(kRowHeight, std::min(wanted, highest)));
    adjustSize();
    // Rows arrive while the dialog shows: the dialog holding this frame grows with it, else the
    // new rows hang below its edge.
    if (QWidget *holder = parentWidget(); holder != nullptr && holder->layout() != nullptr) {
        holder->adjustSize();
    }
}

QWidget *makeBleDeviceRow(const QString &pictureUrl,
                          const QString &name,
                          const QList<QWidget *> &buttons,
                          QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    // The 4 px right margin keeps the last button off the list's edge.
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(12);
    layout->addWidget(new BleDevicePicture(pictureUrl, row));
    auto *label = new ElidedText(name, TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}), row);
    label->setObjectName(QStringLiteral("name"));
    layout->addWidget(label, 1);
    layout->setSpacing(12);
    for (QWidget *button : buttons) {
        // Buttons are reparented into the row, so they are deleted with it.
        button->setParent(row);
        layout->addWidget(button);
    }
    return row;
}

} // namespace tessivane
