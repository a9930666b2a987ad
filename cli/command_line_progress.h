// What an operation run from the command line reports as it goes: every
// file it completes as a line on standard output, how far it has come on
// the progress line (when there is one), and whether Ctrl+C asks it to stop.
#pragma once

#include <cstdio>
#include <string>

#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "ops/base/progress.h"

namespace tavrin {

class CommandLineProgress : public ProgressSink {
  public:
    // line may be null: no progress line (not a terminal, or -q).
    CommandLineProgress(std::FILE* paths, ProgressLine* line, const InterruptRequests& interrupts);

    void Show() override { started_ = true; }
    void SetPosition(int) override {}
    void ResetAndHide() override { ClearLine(); }
    void BytesDone(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override { return interrupts_.Requested(); }
    // Prints the path at once, so that after an error or a stop the paths
    // printed are those of the files that stay complete. A failure to print
    // (a closed pipe, a full disk) throws OperationError.
    void FileWritten(const std::string& path) override;
    void StageBegun(const std::string& name) override;
    // A line of the operation's own on standard output (a check's verdict),
    // printed at once, as a path is.
    void PrintLine(const std::string& line);
    // Whether the work began (the checks passed), and how many files it
    // wrote completely.
    bool Started() const { return started_; }
    int FilesWritten() const { return filesWritten_; }

    void ClearLine();
    void KeepLine();

  private:
    std::FILE* paths_;
    ProgressLine* line_;
    const InterruptRequests& interrupts_;
    bool pathsOnTerminal_;  // then a path must not land in the middle of the line
    bool started_ = false;
    int filesWritten_ = 0;
};

}  // namespace tavrin
