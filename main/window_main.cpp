// The window program: the application object, its title, the main window
// and the event loop until that window closes. Nothing is read at start or
// written at exit. `tavrin` starts it when given no command, or files to
// open (a file manager's "Open with"), which it passes on.
#include <QApplication>
#include <csignal>

#include "application_title.h"
#include "desktop_modal_ui.h"
#include "file_system_names.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
    // A file-size limit or a closed pipe makes a write fail with an error the
    // user sees, instead of ending the program in the middle of an operation.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    QApplication application(argc, argv);
    QApplication::setApplicationName(tavrin::kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVRIN_DESKTOP_ID));

    // What is left once Qt has taken its own options: the files to open.
    QStringList files;
    for (int i = 1; i < argc; ++i) files << tavrin::fromFileSystemBytes(argv[i]);

    tavrin::DesktopModalUi modalUi;
    tavrin::MainWindow window(modalUi);
    window.openFiles(files);
    window.show();
    return QApplication::exec();
}
