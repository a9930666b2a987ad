/*
 * Forks a child process that runs either the built program with the given arguments or a /bin/sh
 * command line, with no display. Before it runs, the child gets stdin from /dev/null and stdout
 * and stderr in per-run numbered files in logDir, and it moves into workDir. Both constructors go
 * through Start, and Wait reaps the child, reads both files into a ProgramResult and deletes them.
 * A ProgramRun destroyed without Wait kills and reaps its child.
 */
#include "tests/cli/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/support/temp_dir.h"

namespace tavrin::testing {
namespace {

// Each Start takes the next number for its log file names.
int g_runs = 0;  // log files of one test never collide

}  // namespace

ProgramRun::ProgramRun(const std::vector<std::string>& arguments, const std::string& workDir,
                       const std::string& logDir, int stdoutFd, const Environment& environment) {
    // argv[0] is the program path, and execv also uses it as the file to run.
    std::vector<std::string> argv{TAVRIN_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Start(std::move(argv), workDir, logDir, stdoutFd, nullptr, environment);
}

ProgramRun::ProgramRun(const ShellLine& line, const std::string& workDir,
                       const std::string& logDir) {
    const std::string program = TAVRIN_PROGRAM;
    const std::string folder = program.substr(0, program.rfind('/'));
    // Passing -1 sends stdout to the log file. The default, empty environment changes nothing
    // further.
    Start({"/bin/sh", "-c", line.text}, workDir, logDir, -1, folder.c_str());
}

void ProgramRun::Start(std::vector<std::string> argv, const std::string& workDir,
                       const std::string& logDir, int stdoutFd, const char* pathFirst,
                       const Environment& environment) {
    // The paths are fixed before the fork, so the child writes the very files the parent's Wait
    // will read.
    const int run = ++g_runs;
    outPath_ = logDir + "/stdout-" + std::to_string(run);
    errPath_ = logDir + "/stderr-" + std::to_string(run);
    std::string path;
    // When PATH is unset, "/usr/bin:/bin" stands in for the rest after the prepended folder.
    if (pathFirst != nullptr) {
        const char* rest = std::getenv("PATH");
        path = std::string(pathFirst) + ":" + (rest != nullptr ? rest : "/usr/bin:/bin");
    }
    // These pointers point into argv's strings, which live until Start returns. The child sees its
    // own copy of them after the fork, up to execv.
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A window that tried to open would abort: no core file for that.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_QPA_PLATFORM_PLUGIN_PATH", "/nonexistent", 1);
        // PATH is set before the run's environment is applied, so an Environment entry can replace
        // PATH, or DISPLAY, again.
        if (!path.empty()) ::setenv("PATH", path.c_str(), 1);
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        // A caller-given stdoutFd is used as it is. In that case the stdout log file is never
        // created.
        const int out = stdoutFd != -1
                            ? stdoutFd
                            : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        // A failure to open a file or to change folder ends the child with status 127, the same
        // status a failed execv gives.
        if (out < 0 || err < 0 || in < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

ProgramResult ProgramRun::Wait() {
    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure throws.
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // A pid_ of -1 keeps the destructor from killing a process that has already been reaped.
    pid_ = -1;
    ProgramResult result;
    // For example, a child ended by SIGKILL (9) reports 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The stdout file is missing when a stdoutFd was given, so the output is then left empty.
    if (::access(outPath_.c_str(), F_OK) == 0) result.out = ReadFile(outPath_);
    result.err = ReadFile(errPath_);
    ::unlink(outPath_.c_str());
    ::unlink(errPath_.c_str());
    return result;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                         const std::string& logDir) {
    return ProgramRun(arguments, workDir, logDir).Wait();
}

// getline drops each '\n' but keeps any '\r'. A last line without a newline is still included, and
// a final newline adds no empty line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace tavrin::testing
