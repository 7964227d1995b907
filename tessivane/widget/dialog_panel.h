#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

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

    static constexpr int kShadow = 14;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};

} // namespace tessivane
