// Standard input on Windows: read from its handle, so that no text mode
// turns CR LF into LF or stops at Ctrl+Z.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "cli/standard_input.h"
#include "ops/base/operation_error.h"
#include "ops/files/file_errors.h"

namespace tavrin {

std::size_t StandardInput::ReadSome(char* buffer, std::size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (ReadFile(input, buffer, wanted, &got, nullptr)) return got;
    const DWORD error = GetLastError();
    // A pipe whose writer has closed it: the end, as on POSIX.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    throw OperationError("Cannot read from standard input. " + ReasonText(static_cast<int>(error)));
}

}  // namespace tavrin
