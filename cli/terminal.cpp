/*
 * Tells whether a C stream is a terminal and how many columns wide it is. The Windows console way
 * or the POSIX way is chosen at compile time.
 */
#include "terminal.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tavrin {

#if defined(_WIN32)

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

int TerminalColumns(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
    // The visible window's width with both edges counted: Left 0 and Right 79 give 80 columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

#else

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

int TerminalColumns(std::FILE* stream) {
    struct winsize size {};
    // A failed ioctl gives 0, the width for unknown.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

#endif

}  // namespace tavrin
