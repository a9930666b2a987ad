// Standard input on POSIX systems.
#include <unistd.h>

#include <cerrno>

#include "cli/standard_input.h"
#include "ops/base/operation_error.h"
#include "ops/files/file_errors.h"

namespace tavrin {

std::size_t StandardInput::ReadSome(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        // Zero means the end of the input. A read cut short by a signal (EINTR) is tried again
        // instead of being reported.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            throw OperationError("Cannot read from standard input. " + ReasonText(errno));
        }
    }
}

}  // namespace tavrin
