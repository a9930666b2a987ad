// Failures of an operation. They travel as exceptions up to the window's
// one general handler, which shows their text in the error box, or to the
// command line, which prints it.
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

// The error box's rule: append "." when the last character sorts after "."
// (a letter or digit), not after "." itself, a quote or a closing parenthesis.
std::string WithFullStop(std::string_view text);

}  // namespace tavrin
