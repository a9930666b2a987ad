// Start-up: a command, when there is one, runs headless and ends the
// program; with none, or with files to open, the window program takes over.
// This program links no window toolkit, so that a command starts fast and
// needs no display.
#include <optional>

#include "cli/command_line.h"
#include "launcher/files_to_open.h"
#include "launcher/window_launcher.h"
#include "ops/files/write_signals.h"

int main(int argc, char* argv[]) {
    tavrin::IgnoreSignalsThatEndWrites();

    if (!tavrin::AreFilesToOpen(argc, argv)) {
        if (const std::optional<int> status = tavrin::RunCommandLine(argc, argv)) return *status;
    }
    return tavrin::RunWindowProgram(argv);
}
