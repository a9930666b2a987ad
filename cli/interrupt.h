// Ctrl+C as a request to stop the running operation at its next chunk, so
// that it closes its files and leaves what it wrote, as after an error. One
// of the two places in cli/ that differ between POSIX and Windows (the
// other is terminal.h).
#pragma once

namespace tavrin {

// While one exists, Ctrl+C (SIGINT; on Windows also Ctrl+Break) is recorded
// instead of ending the program. A second Ctrl+C ends the program at once,
// for an operation that hangs in the file system. Only one at a time.
class InterruptRequests {
  public:
    InterruptRequests();
    ~InterruptRequests();
    InterruptRequests(const InterruptRequests&) = delete;
    InterruptRequests& operator=(const InterruptRequests&) = delete;

    // True once Ctrl+C was pressed.
    bool Requested() const;
};

}  // namespace tavrin
