// The system's part of the error texts on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/absolute_path.h"
#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {

std::string SystemErrorText(int errorCode) {
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&message), 0,
        nullptr);
    if (length == 0 || message == nullptr) {
        // The system has no words for it; the code at least tells what happened.
        return "System error " + std::to_string(static_cast<DWORD>(errorCode));
    }
    std::string text = Utf8FromWide(std::wstring_view(message, length));
    ::LocalFree(message);
    return text;
}

std::string FileInUseReason() {
    return ReasonText(ERROR_SHARING_VIOLATION);
}

std::string FileExistsReason() {
    return ReasonText(ERROR_FILE_EXISTS);
}

std::string FullPathOf(std::string_view path) {
    // The system's own rules: drive-relative and UNC forms, "." and ".."
    // steps, "/" taken as "\"; a "\\?\" path as it is. A name's control
    // bytes would break the text's line or act on a terminal.
    return PrintableName(AbsolutePath(path));
}

}  // namespace tavrin
