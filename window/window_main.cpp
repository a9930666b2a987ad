// The window program: the application object, its title, the main window
// and the event loop until that window closes. Nothing is read at start or
// written at exit. `tavrin` starts it when given no command, or files to
// open (a file manager's "Open with"), which it passes on.
#include <QApplication>

#include "ops/files/write_signals.h"
#include "window/application_title.h"
#include "window/desktop_modal_ui.h"
#include "window/main_window.h"
#include "window/platform_start_guard.h"

int main(int argc, char* argv[]) {
    tavrin::IgnoreSignalsThatEndWrites();

    // A display that is set but cannot be reached fails here, inside Qt:
    // said in one line, as when there is none, instead of an abort.
    tavrin::PlatformStartGuard platformStart;
    QApplication application(argc, argv);
    platformStart.release();
    QApplication::setApplicationName(tavrin::kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVRIN_DESKTOP_ID));

    // What is left once Qt has taken its own options: the files to open (as
    // the system holds them, UTF-16 on Windows, whatever the code page).
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();

    tavrin::DesktopModalUi modalUi;
    tavrin::MainWindow window(modalUi);
    window.openFiles(files);
    window.show();
    return QApplication::exec();
}
