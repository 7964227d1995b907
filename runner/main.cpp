#include "register_generated_plugins.h"
#include "runner_window.h"

#include <main.h>
#include <zuno_editor/public/picture_reader.h>

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivane"));
    QApplication::setOrganizationName(QStringLiteral("Tessivane"));
    QApplication::setApplicationVersion(QStringLiteral(TESSIVANE_VERSION));
    // The program ends when its window closes.
    QApplication::setQuitOnLastWindowClosed(true);
    // The image reader's allocation limit is one for the whole process: set here, once.
    zuno::editor::PictureReader::setUpDecoding();

    RunnerWindow window; // hidden until the application shows it
    registerGeneratedPlugins(window);
    // The application library starts once the event loop runs.
    QTimer::singleShot(0, &app, [] { tessivane::startApplication(); });
    return QApplication::exec();
}
