// The system's part of the error texts on POSIX systems.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"

namespace tavrin {

std::string SystemErrorText(int errorCode) {
    return std::strerror(errorCode);
}

std::string FileInUseReason() {
    return ReasonText(EBUSY);
}

std::string FileExistsReason() {
    return ReasonText(EEXIST);
}

std::string FullPathOf(std::string_view path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path full = fs::absolute(fs::path(std::string(path)), ignored);
    // A name's control bytes would break the text's line or act on a terminal.
    if (full.empty()) return PrintableName(path);
    return PrintableName(full.lexically_normal().string());
}

}  // namespace tavrin
