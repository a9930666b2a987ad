// The console on Windows.
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "cli/terminal.h"

namespace tavrin {

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

int TerminalColumns(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info;
    // A handle that is not a console fails GetConsoleScreenBufferInfo and gives 0, the width for
    // unknown.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace tavrin
