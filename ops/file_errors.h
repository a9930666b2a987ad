// Failures of the file operations. They travel as exceptions up to the
// window's one general handler, which shows their text in the error box.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin {

// Any failure an operation reports through the error box.
class OperationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The user asked the operation to stop (the window closed, Ctrl+C). Not an
// error to show: files are closed and what was written stays, as after one.
class OperationStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation stopped"; }
};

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

// "'<text>' is not a valid integer value"
class ConversionError : public OperationError {
  public:
    explicit ConversionError(std::string_view text);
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

// The path as the error texts show it: absolute and without "." or ".." steps.
std::string FullPathOf(std::string_view path);

// The error box's rule: append "." when the last character sorts after "."
// (a letter or digit), not after "." itself, a quote or a closing parenthesis.
std::string WithFullStop(std::string_view text);

}  // namespace tavrin
