#include "tessivane_app.h"

#include <QApplication>
#include <QWidget>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivane"));
    QApplication::setOrganizationName(QStringLiteral("Tessivane"));
    // The program ends when its last window closes (Qt's default for QApplication).
    std::unique_ptr<QWidget> window(tessivane::createMainWindow());
    window->show();
    return QApplication::exec();
}
