#pragma once

#include "tessivane_export.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace tessivane {

/// The white panel of the application's dialogs: rounded corners and a soft shadow around a
/// content area of the given width. Dialogs put their title row, body and button row into
/// `body()`.
class TESSIVANE_EXPORT DialogPanel : public QWidget
{
    Q_OBJECT

public:
    /// `width` is the panel's own width; the shadow lies outside it.
    DialogPanel(int width, QWidget *parent = nullptr, int padding = 20);

    QVBoxLayout *body() const { return m_body; }

    /// A bold title, optionally with the close mark at the right that calls `onClose`.
    QHBoxLayout *addTitleRow(const QString &title, std::function<void()> onClose = {});
    /// A row aligned to the right for the dialog's buttons.
    QHBoxLayout *addButtonRow();
    /// The usual closing row: an outlined cancel button (named "cancel") and a filled action
    /// button (named `actionName`), each wide enough for its caption.
    void addCancelAndAction(const QString &cancelText,
                            std::function<void()> onCancel,
                            const QString &actionText,
                            std::function<void()> onAction,
                            const QString &actionName,
                            QColor actionColor = QColor(0xFF003591u));

    /// Widens a dialog button so its caption shows whole; never narrower than `minimum`.
    static void fitButton(QAbstractButton *button, int minimum = 64);
    /// A slim scroll bar for the lists and messages inside dialogs.
    static QString thinScrollBarStyle();

    static constexpr int kShadow = 14;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};

} // namespace tessivane
