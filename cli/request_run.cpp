/*
 * Runs one engine request and turns how it ends into lines on standard error and an exit status.
 * Notices are kept in a vector while the request runs. Success says the remarks of the last one, a
 * false result says them all, a stop keeps the progress line and says the stopped text, and any
 * other exception says its own text.
 */
#include "cli/request_run.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_line_progress.h"
#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "cli/say.h"
#include "cli/terminal.h"
#include "ops/base/operation_error.h"

namespace tavrin {
namespace {

// The notices of a request: after a failed check the one to show; after
// success only its "Done", which the command line keeps to itself.
class KeptNotices : public Notifier {
  public:
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

}  // namespace

int RunRequest(const Request& request, bool quiet, const std::string& stopped) {
    InterruptRequests interrupts;
    std::optional<ProgressLine> line;
    if (!quiet && IsTerminal(stderr)) line.emplace(stderr);
    CommandLineProgress progress(stdout, line ? &*line : nullptr, interrupts);
    KeptNotices notices;
    try {
        const bool done = request(progress, notices);
        // Cleared before any Say, so each message starts on a blank line and not after the
        // progress text.
        progress.ClearLine();
        if (done) {
            if (!notices.texts.empty()) Say(RemarksOf(notices.texts.back()));
            return kExitDone;
        }
        Say(notices.texts);
        return kExitWrongInput;
    } catch (const OperationStopped&) {
        progress.KeepLine();
        if (!stopped.empty()) Say(stopped);
        // The status comes from the interrupt handling, so it follows whichever signal stopped the
        // request.
        return interrupts.ExitStatus();
    } catch (const std::exception& error) {
        progress.ClearLine();
        std::fflush(stdout);
        Say(WithFullStop(error.what()));
        return kExitFileError;
    }
}

}  // namespace tavrin
