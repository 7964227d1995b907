#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

namespace tessivane::document {

/// The top bar of the document printing screens: "Exit editing" at the left, which goes back to
/// the main window; "open document" and "Print" at the right, which run the screen's actions.
class TESSIVANE_EXPORT DocumentPdfActionWidget final : public QWidget
{
    Q_OBJECT

public:
    DocumentPdfActionWidget(std::function<void()> onOpenDocument,
                            std::function<void()> onPrint,
                            QWidget *parent = nullptr);

    static constexpr int kHeight = 60;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tessivane::document
