/*
 * Builds the texts of the file exceptions. Each text is a fixed lead, then the path made absolute
 * and normalized in quotes, then a reason. The reason comes from the system's error text, trimmed
 * of trailing blanks and full stops.
 */
#include "file_errors.h"

#include <cstring>
#include <filesystem>

namespace tavrin {
namespace {

// For example, with current folder /w, the inputs ("Cannot open file ", "a/../b", "No such file or
// directory") give: Cannot open file "/w/b". No such file or directory
std::string FileErrorText(std::string_view what, std::string_view path, std::string_view reason) {
    std::string text(what);
    text += '"';
    text += FullPathOf(path);
    text += "\". ";
    text += reason;
    return text;
}

}  // namespace

FileOpenError::FileOpenError(std::string_view path, int errorNumber)
    : FileOpenError(path, ReasonText(errorNumber)) {}

FileOpenError::FileOpenError(std::string_view path, std::string_view reason)
    : OperationError(FileErrorText("Cannot open file ", path, reason)) {}

FileCreateError::FileCreateError(std::string_view path, int errorNumber)
    : FileCreateError(path, ReasonText(errorNumber)) {}

FileCreateError::FileCreateError(std::string_view path, std::string_view reason)
    : OperationError(FileErrorText("Cannot create file ", path, reason)) {}

StreamReadError::StreamReadError() : OperationError("Stream read error") {}

StreamWriteError::StreamWriteError() : OperationError("Stream write error") {}

ConversionError::ConversionError(std::string_view text)
    : OperationError("'" + std::string(text) + "' is not a valid integer value") {}

std::string ReasonText(int errorNumber) {
    std::string reason = std::strerror(errorNumber);
    // Trailing bytes up to space (newlines, control characters) and full stops are dropped, so
    // "Permission denied." with a trailing newline becomes "Permission denied".
    while (!reason.empty() &&
           (static_cast<unsigned char>(reason.back()) <= 32 || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

std::string FullPathOf(std::string_view path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path full = fs::absolute(fs::path(std::string(path)), ignored);
    // On error, absolute yields an empty path, and the text is then shown just as it was given.
    if (full.empty()) return std::string(path);
    return full.lexically_normal().string();
}

std::string WithFullStop(std::string_view text) {
    std::string result(text);
    // Bytes above '.' get the stop, UTF-8 bytes included, while ')' and '"' sort below it. For
    // example, "denied" gets one but "(x)" does not.
    if (!result.empty() && static_cast<unsigned char>(result.back()) > '.') result += '.';
    return result;
}

}  // namespace tavrin
