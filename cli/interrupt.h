// Ctrl+C as a request to stop the running operation at its next chunk, so
// that it closes its files and removes the one it could not finish, as after
// an error. Each system's way is in interrupt_<system>.cpp.
#pragma once

namespace tavrin {

// While one exists, Ctrl+C (SIGINT; on Windows also Ctrl+Break) is recorded
// instead of ending the program, and so are SIGTERM and SIGHUP (a shutdown,
// a closed terminal). A second one ends the program at once, for an
// operation that hangs in the file system. Only one at a time.
class InterruptRequests {
  public:
    InterruptRequests();
    ~InterruptRequests();
    InterruptRequests(const InterruptRequests&) = delete;
    InterruptRequests& operator=(const InterruptRequests&) = delete;

    // True once a stop was asked for.
    bool Requested() const;
    // The exit status a shell shows for the signal that asked: 128 + its
    // number (130 for Ctrl+C, also on Windows).
    int ExitStatus() const;
};

}  // namespace tavrin
