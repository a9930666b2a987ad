// Start-up: a command, when there is one, runs headless and ends the
// program; otherwise the application object, its title, the main window and
// the event loop until that window closes. Nothing is read at start or
// written at exit.
#include <QApplication>
#include <csignal>
#include <optional>

#include "application_title.h"
#include "command_line.h"
#include "desktop_modal_ui.h"
#include "unit1.h"

int main(int argc, char* argv[]) {
    // A file-size limit or a closed pipe makes a write fail with an error the
    // user sees, instead of ending the program in the middle of an operation.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    // Before any Qt object exists, so that a command needs no display.
    if (const std::optional<int> status = tavrin::RunCommandLine(argc, argv)) return *status;

    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrin"));

    DesktopModalUi modalUi;
    TForm1 Form1(modalUi);
    Form1.show();
    return QApplication::exec();
}
