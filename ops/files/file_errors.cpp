/*
 * Builds the messages of the file errors: each constructor taking an error code turns it into a
 * reason with ReasonText and hands over to the one taking a reason, which joins a fixed start, the
 * quoted full path and the reason.
 */
#include "ops/files/file_errors.h"

namespace tavrin {
namespace {

// The start already ends in a space; the path comes between quotes and is followed by a full stop
// and a space.
std::string FileErrorText(std::string_view what, std::string_view path, std::string_view reason) {
    std::string text(what);
    text += '"';
    text += FullPathOf(path);
    text += "\". ";
    text += reason;
    return text;
}

}  // namespace

FileOpenError::FileOpenError(std::string_view path, int errorCode)
    : FileOpenError(path, ReasonText(errorCode)) {}

FileOpenError::FileOpenError(std::string_view path, std::string_view reason)
    : OperationError(FileErrorText("Cannot open file ", path, reason)) {}

FileCreateError::FileCreateError(std::string_view path, int errorCode)
    : FileCreateError(path, ReasonText(errorCode)) {}

FileCreateError::FileCreateError(std::string_view path, std::string_view reason)
    : OperationError(FileErrorText("Cannot create file ", path, reason)) {}

// Besides the text, keeps the path as given, not the full one, for Path().
OutputExistsError::OutputExistsError(std::string_view path)
    : FileCreateError(path, FileExistsReason()), path_(path) {}

StreamReadError::StreamReadError(std::string_view path, int errorCode)
    : StreamReadError(path, ReasonText(errorCode)) {}

// The start is the one every read failure has always had; the file and the
// reason say which file and why.
StreamReadError::StreamReadError(std::string_view path, std::string_view reason)
    : OperationError(FileErrorText("Stream read error. Cannot read from file ", path, reason)) {}

StreamWriteError::StreamWriteError(std::string_view path, int errorCode)
    : StreamWriteError(path, ReasonText(errorCode)) {}

StreamWriteError::StreamWriteError(std::string_view path, std::string_view reason)
    : OperationError(FileErrorText("Stream write error. Cannot write to file ", path, reason)) {}

std::string ReasonText(int errorCode) {
    std::string reason = SystemErrorText(errorCode);
    // Strips trailing bytes of 32 or less (blanks, line ends, control characters) and full stops,
    // in any mix, from the end only.
    while (!reason.empty() &&
           (static_cast<unsigned char>(reason.back()) <= 32 || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

}  // namespace tavrin
