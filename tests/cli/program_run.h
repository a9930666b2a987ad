// Runs the built program as a process, the way a shell would, with no
// display: DISPLAY and WAYLAND_DISPLAY unset and no Qt platform plugin that
// could load, so that anything needing a window fails (unless a run sets
// variables of its own).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrin::testing {

struct ProgramResult {
    int status = -1;  // the exit status; 128 + the signal when a signal ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

// Variables set for the program over the ones above; an empty value unsets one.
using Environment = std::vector<std::pair<std::string, std::string>>;

class ProgramRun {
  public:
    // Starts the program with the arguments in the folder workDir. Standard
    // output and error go to files in logDir, so that nothing can block.
    // stdoutFd, when not -1, is given to the program as its standard output.
    ProgramRun(const std::vector<std::string>& arguments, const std::string& workDir,
               const std::string& logDir, int stdoutFd = -1, const Environment& environment = {});
    // Runs a command line through /bin/sh instead, with the program's
    // folder first on PATH, so that "tavrin" names the program.
    struct ShellLine {
        std::string text;
    };
    ProgramRun(const ShellLine& line, const std::string& workDir, const std::string& logDir);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits for the end.
    ProgramResult Wait();

  private:
    void Start(std::vector<std::string> argv, const std::string& workDir, const std::string& logDir,
               int stdoutFd, const char* pathFirst, const Environment& environment = {});

    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

// Starts, waits, returns.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                         const std::string& logDir);

// The lines of a text, without their line breaks.
std::vector<std::string> LinesOf(const std::string& text);

}  // namespace tavrin::testing
