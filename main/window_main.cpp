// The window program: the application object, its title, the main window
// and the event loop until that window closes. Nothing is read at start or
// written at exit. `tavrin` starts it when given no command.
#include <QApplication>

#include "application_title.h"
#include "desktop_modal_ui.h"
#include "main_window.h"
#include "write_signals.h"

int main(int argc, char* argv[]) {
    tavrin::IgnoreSignalsThatEndWrites();

    QApplication application(argc, argv);
    QApplication::setApplicationName(tavrin::kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrin"));

    tavrin::DesktopModalUi modalUi;
    tavrin::MainWindow window(modalUi);
    window.show();
    return QApplication::exec();
}
