#pragma once

#include "widget/dialog_panel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessivane {

class BusyArc;
class SvgIcon;

/// The picture of a printer in the Bluetooth dialogs: its model's picture from the network (a
/// turning mark while it loads), or the generic device drawing when there is no address or the
/// picture cannot be had.
class BleDevicePicture final : public QWidget
{
    Q_OBJECT

public:
    explicit BleDevicePicture(const QString &url, QWidget *parent = nullptr);

    /// Whether the model's picture shows (not the generic drawing nor the loading mark).
    bool showsPicture() const { return !m_picture.isNull(); }
    bool isLoading() const;

    static constexpr int kSize = 44;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showDefault();

    QImage m_picture;
    SvgIcon *m_default = nullptr;
    BusyArc *m_loading = nullptr;
};

/// The frame of the two Bluetooth dialogs: a white panel 40 % as wide as the window (never
/// narrower than its rows need) and at most 80 % as tall, a bold title with room beside it, the
/// close mark at the right, a list of rows that scrolls when they do not fit, and an optional
/// footer. It follows the window when the window is resized.
class BleDialogFrame final : public DialogPanel
{
    Q_OBJECT

public:
    BleDialogFrame(QWidget *window, const QString &title, std::function<void()> onClose);

    /// The title row, to put something right after the title.
    QHBoxLayout *titleRow() const { return m_titleRow; }
    /// Replaces the rows of the list.
    void setRows(const QList<QWidget *> &rows);
    QList<QWidget *> rows() const { return m_rows; }
    QScrollArea *list() const { return m_list; }
    /// Puts `footer` under the list, centred.
    void setFooter(QWidget *footer);
    /// Shows `text` in the list, under its rows, centred (why the list is empty); "" hides it.
    void setNotice(const QString &text);
    QLabel *notice() const { return m_notice; }

    static constexpr int kRowHeight = 64;
    static constexpr int kMinWidth = 420;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToWindow();

    QPointer<QWidget> m_window;
    QHBoxLayout *m_titleRow = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_notice = nullptr;
    QList<QWidget *> m_rows;
};

/// One row of the Bluetooth dialogs: the printer's picture, its name on one line (cut with an
/// ellipsis when long) and the buttons given, right-aligned.
QWidget *makeBleDeviceRow(const QString &pictureUrl,
                          const QString &name,
                          const QList<QWidget *> &buttons,
                          QWidget *parent);

} // namespace tessivane
