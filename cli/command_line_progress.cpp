/*
 * Reports an operation's progress to a shell. Each finished file is counted first and its path is
 * then written and flushed to the paths stream at once. Byte counts and stage names reach the
 * progress line only when one exists. When a progress line exists and the paths stream is a
 * terminal, the line is cleared before each path so that the two do not mix.
 */
#include "cli/command_line_progress.h"

#include <cerrno>

#include "cli/terminal.h"
#include "ops/files/file_errors.h"

namespace tavrin {

CommandLineProgress::CommandLineProgress(std::FILE* paths, ProgressLine* line,
                                         const InterruptRequests& interrupts)
    : paths_(paths),
      line_(line),
      interrupts_(interrupts),
      pathsOnTerminal_(line != nullptr && IsTerminal(paths)) {}

void CommandLineProgress::BytesDone(std::int64_t done, std::int64_t total) {
    if (line_ != nullptr) line_->Update(done, total);
}

void CommandLineProgress::StageBegun(const std::string& name) {
    if (line_ != nullptr) line_->BeginStage(name);
}

void CommandLineProgress::FileWritten(const std::string& path) {
    ++filesWritten_;  // complete, whether or not its path gets printed
    PrintLine(path);
}

void CommandLineProgress::PrintLine(const std::string& line) {
    if (pathsOnTerminal_) ClearLine();
    errno = 0;
    std::fputs(line.c_str(), paths_);
    std::fputc('\n', paths_);
    // errno is reset before writing, so a failure that sets no errno is reported as EIO.
    if (std::fflush(paths_) != 0 || std::ferror(paths_)) {
        throw OperationError("Cannot write to standard output. " + ReasonText(errno ? errno : EIO));
    }
}

void CommandLineProgress::ClearLine() {
    if (line_ != nullptr) line_->Clear();
}

void CommandLineProgress::KeepLine() {
    if (line_ != nullptr) line_->Keep();
}

}  // namespace tavrin
