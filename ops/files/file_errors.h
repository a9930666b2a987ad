// Failures of file access: each names the file and the system's reason. They
// travel as operation errors up to the error box or the command line.
#pragma once

#include <string>
#include <string_view>

#include "ops/base/operation_error.h"

namespace tavrin {

// "Cannot open file "<full path>". <reason>": the system's reason for one
// of its error codes (see SystemErrorText), or one of our own where the
// system sees no error.
class FileOpenError : public OperationError {
  public:
    FileOpenError(std::string_view path, int errorCode);
    FileOpenError(std::string_view path, std::string_view reason);
};

// "Cannot create file "<full path>". <reason>", the reason as for FileOpenError.
class FileCreateError : public OperationError {
  public:
    FileCreateError(std::string_view path, int errorCode);
    FileCreateError(std::string_view path, std::string_view reason);
};

// "Cannot create file "<full path>". <the system's words for "exists">": the
// destination was there and was to be kept, at the start or at the end.
class OutputExistsError : public FileCreateError {
  public:
    explicit OutputExistsError(std::string_view path);
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The reason given for a FIFO, a device or a socket where a file's bytes
// are wanted.
inline constexpr std::string_view kNotRegularFileReason = "Not a regular file";

// The reason given for an input that ends before the size it had when it
// was opened: another program cut it short while it was read.
inline constexpr std::string_view kShrankReason = "The file got shorter while it was read";

// "Stream read error. Cannot read from file "<full path>". <reason>", the
// reason as for FileOpenError.
class StreamReadError : public OperationError {
  public:
    StreamReadError(std::string_view path, int errorCode);
    StreamReadError(std::string_view path, std::string_view reason);
};

// "Stream write error. Cannot write to file "<full path>". <reason>", the
// reason as for FileOpenError.
class StreamWriteError : public OperationError {
  public:
    StreamWriteError(std::string_view path, int errorCode);
    StreamWriteError(std::string_view path, std::string_view reason);
};

// The system's text for an error code, without trailing blanks, control
// characters and full stops, so that it reads well after "<path>. ".
std::string ReasonText(int errorCode);

// The system's own message for one of its error codes (an errno value on
// POSIX, a GetLastError() value on Windows), as the system words it.
std::string SystemErrorText(int errorCode);

// The reason for a file that is in use by this very operation (an entry
// that turns out to be the output): the system's own words for "busy".
std::string FileInUseReason();

// The reason for a new file whose name is taken: the system's own words.
std::string FileExistsReason();

// The path as the error texts show it: absolute and without "." or ".." steps,
// control characters as PrintableName shows them. For texts only.
std::string FullPathOf(std::string_view path);

}  // namespace tavrin
