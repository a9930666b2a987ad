// Start-up: a command, when there is one, runs headless and ends the
// program; with none, or with files to open, the window program takes over.
// This program links no window toolkit, so that a command starts fast and
// needs no display.
#include <csignal>
#include <optional>

#include "command_line.h"
#include "files_to_open.h"
#include "window_launcher.h"

int main(int argc, char* argv[]) {
    // A file-size limit or a closed pipe makes a write fail with an error the
    // user sees, instead of ending the program in the middle of an operation.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    if (!tavrin::AreFilesToOpen(argc, argv)) {
        if (const std::optional<int> status = tavrin::RunCommandLine(argc, argv)) return *status;
    }
    return tavrin::RunWindowProgram(argv);
}
