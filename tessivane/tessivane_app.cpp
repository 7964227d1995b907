#include "tessivane_app.h"

#include <QLabel>
#include <QMainWindow>

namespace tessivane {

QWidget *createMainWindow()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Tessivane"));
    auto *label = new QLabel(QStringLiteral("Tessivane label designer"), window);
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(1100, 720);
    return window;
}

} // namespace tessivane
