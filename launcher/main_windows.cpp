// tavrin.exe: a command, when there is one, runs in the console and ends the
// program; with none, or with files to open, it starts the window program
// tavrin-window.exe from its own folder. This program links no window
// toolkit, so that a command starts fast.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "launcher/files_to_open.h"
#include "launcher/window_launcher.h"
#include "ops/files/wide_text_windows.h"

// Windows shells hand "*" and "?" over as they are, and so does the C
// runtime here: only the command line knows where a list of files is meant
// (join's FILEs) and expands them there, never in an output's name or a
// split's input.
int _dowildcard = 0;

// The arguments in UTF-16, as the system holds them, so that any file name
// arrives whole whatever the code page; the rest of the program takes UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i) texts.push_back(tavrin::Utf8FromWide(argv[i]));
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);

    // The paths printed are UTF-8; a console shows them right only when told
    // so, and gets its own code page back afterwards.
    const UINT consoleCodePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);

    std::optional<int> status;
    if (!tavrin::AreFilesToOpen(argc, arguments.data())) {
        status = tavrin::RunCommandLine(argc, arguments.data());
    }
    if (!status) status = tavrin::RunWindowProgram(arguments.data());

    if (consoleCodePage != 0) ::SetConsoleOutputCP(consoleCodePage);
    return *status;
}
