#include "cli/join_command.h"

#include <exception>
#include <optional>

#include "cli/command_line.h"
#include "cli/file_patterns.h"
#include "cli/request_run.h"
#include "cli/say.h"
#include "cli/standard_output.h"
#include "ops/base/operation_error.h"
#include "ops/files/absolute_path.h"
#include "ops/files/file_errors.h"
#include "ops/join/join_files.h"
#include "ops/join/join_plan.h"

namespace tavrin {
namespace {

// What a join is about, for its messages.
struct Subject {
    const JoinCommand& command;
    std::string output;  // the output's full path; empty for standard output
};

// The refusal in the command line's words: what is wrong, and what to do.
std::string RefusalText(const JoinRefused& refused, const Subject& subject) {
    const std::string output = QuotedName(subject.output);
    switch (refused.kind) {
        case JoinRefusal::OutputEmpty:
            return "-o: OUTPUT is empty; name the file to join into, or - for standard output";
        case JoinRefusal::OutputFolderMissing:
            return "cannot make " + output + ": the folder " + QuotedName(refused.path) +
                   " does not exist; create it first, or name an output in another";
        case JoinRefusal::OutputFolderNotAFolder:
            return "cannot make " + output + ": " + QuotedName(refused.path) +
                   " is not a folder; name an output in a folder";
        case JoinRefusal::OutputIsAnInput: {
            // The same file under another name (a link) is named as well.
            const std::string input = FullPathOf(refused.path);
            const std::string what =
                subject.output.empty() ? "standard output" : "the output " + output;
            const std::string is =
                input == subject.output ? " is" : " is " + QuotedName(input) + ",";
            return what + is + " one of the files the join reads; " +
                   (subject.output.empty() ? "send it to another file"
                                           : "name another output with -o");
        }
        case JoinRefusal::OutputIsAFolder:
            return output + " is a folder; name a file to join into, as " +
                   QuotedName(subject.output + "/NAME");
        case JoinRefusal::OutputExists:
            // A name that came from a manifest is never replaced: -f is for -o only.
            return output + " already exists; " +
                   (subject.command.outputGiven ? "use -f to replace it"
                                                : "name the output with -o");
    }
    return refused.notice;
}

// The plan made, or why not, with the exit status that says so.
struct Planned {
    std::optional<JoinPlan> plan;
    int status = kExitDone;
};

Planned Plan(const JoinCommand& command) {
    const std::vector<std::string> files = ExpandFilePatterns(command.files);
    const JoinOrder order = command.asGiven ? JoinOrder::AsGiven : JoinOrder::Numbers;
    Planned planned;
    struct Notices : Notifier {
        void ShowMessage(const std::string& text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    } notices;
    try {
        planned.plan = PlanJoin(files, order, notices);
    } catch (const std::exception& error) {
        Say(WithFullStop(error.what()));
        planned.status = kExitFileError;
        return planned;
    }
    if (!planned.plan) {
        Say(notices.texts);
        planned.status = kExitWrongInput;
    }
    return planned;
}

}  // namespace

int RunJoinCommand(const JoinCommand& command, const UsageErrorHandler& usageError) {
    // The plan first: what the files are decides the output's name.
    Planned planned = Plan(command);
    if (!planned.plan) return planned.status;
    const JoinPlan& plan = *planned.plan;

    Subject subject{command, {}};
    std::optional<JoinRefused> refusal;
    const auto hear = [&refusal](const JoinRefused& refused) { refusal = refused; };
    if (command.outputGiven && command.output == "-") {
        // Standard output: checked as it streams; the exit status tells.
        StandardOutput output;
        const int status = RunRequest(
            [&](ProgressSink& progress, Notifier& notifier) {
                return RequestJoinIntoStream(plan, output, progress, notifier, hear);
            },
            command.quiet, "the join was stopped; what went out before is not the whole file");
        if (refusal) Say(RefusalText(*refusal, subject));
        return status;
    }
    ExistingFile existing = ExistingFile::Keep;
    if (command.outputGiven) {
        // Like the save dialog, a relative name means one in the current folder.
        subject.output = AbsolutePath(command.output);
        // As gzip and zstd do: a file is replaced only when asked for.
        if (command.force) existing = ExistingFile::Replace;
    } else if (!plan.set || (plan.set->contractPath.empty() && !plan.set->numbered)) {
        return usageError(
            "join needs -o OUTPUT, unless FILE is a manifest, a recovery file or a checksum "
            "list, a piece with one beside it, or a numbered piece (NAME.001)");
    } else if (plan.originalName) {
        // The original's name, in the current folder; never replacing anything.
        subject.output = AbsolutePath(*plan.originalName);
    } else {
        const std::string& named =
            plan.set->contractPath.empty() ? plan.files.front() : plan.set->contractPath;
        return usageError("join needs -o OUTPUT: " + FullPathOf(named) +
                          " names no file that may be made here");
    }
    const int status = RunRequest(
        [&](ProgressSink& progress, Notifier& notifier) {
            try {
                return RequestJoin(plan, subject.output, existing, progress, notifier, hear);
            } catch (const OutputExistsError& error) {
                // Its name was taken while the join ran: kept, as any is.
                refusal = JoinRefused{JoinRefusal::OutputExists, error.what(), error.Path()};
                return false;
            }
        },
        command.quiet, "the join was stopped; " + QuotedName(subject.output) + " was not written");
    if (refusal) Say(RefusalText(*refusal, subject));
    return status;
}

}  // namespace tavrin
