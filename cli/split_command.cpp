/*
 * Runs "tavrin split" from a shell. Standard input, the name and the size or piece count are
 * checked before any request is made. A by-lines or by-size request is then built and handed to
 * Run. Run draws the progress line when it may, records a refusal through the handler, and turns
 * the outcome into lines on standard error and an exit status. A refusal's kind picks its wording
 * from the Subject, which carries the command, the pieces' folder and the size in bytes.
 */
#include "cli/split_command.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_arguments.h"
#include "cli/command_line.h"
#include "cli/command_line_progress.h"
#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "cli/say.h"
#include "cli/standard_input.h"
#include "cli/terminal.h"
#include "ops/base/notice.h"
#include "ops/base/operation_error.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/split/split_by_size.h"

namespace tavrin {
namespace {

// What a split is about, for its messages.
struct Subject {
    // Held by reference, so a Subject must not outlive the command it was made from.
    const SplitCommand& command;
    std::string dir;  // where the pieces go
    // Stays 0 except in a by-size split, where it is set from the parsed -b argument for
    // SizeAsGiven to show.
    std::int64_t pieceSize = 0;

    bool FromStandardInput() const { return command.input == "-"; }
    std::string Input() const {
        return FromStandardInput() ? "standard input" : QuotedName(command.input);
    }
};

// "the size 1K (1024 bytes)", "the size 1001".
std::string SizeAsGiven(const Subject& subject) {
    const std::string bytes = std::to_string(subject.pieceSize);
    std::string text = "the size " + subject.command.size;
    // Compared as text, so "1001" matches its own byte count and gets no brackets, while "1K" or
    // "0001" get them.
    if (subject.command.size != bytes) text += " (" + bytes + " bytes)";
    return text;
}

// The refusal in the command line's words: what is wrong, and what to do.
std::string RefusalText(const SplitRefused& refused, const Subject& subject) {
    const std::string& input = subject.command.input;
    switch (refused.kind) {
        case SplitRefusal::InputMissing:
            return QuotedName(input) +
                   " does not exist; name the file to split, or - for standard input";
        case SplitRefusal::InputIsAFolder:
            return QuotedName(input) +
                   " is a folder; name a file, or split the folder as one archive: tar c " + input +
                   " | tavrin split -b SIZE -";
        case SplitRefusal::InputNotAFile:
            return QuotedName(input) +
                   " is not a regular file; to split what it gives, send it to standard "
                   "input: tavrin split ... - < " +
                   input;
        case SplitRefusal::OutputFolderMissing:
            // An empty DIR is named as such instead of being quoted as an empty folder name.
            if (subject.dir.empty()) return "DIR is empty; name a folder, or leave DIR out";
            return "the folder " + QuotedName(subject.dir) +
                   " does not exist; create it first, or name another";
        case SplitRefusal::OutputNotAFolder:
            return QuotedName(subject.dir) + " is not a folder; name a folder for the pieces";
        case SplitRefusal::SizeZero:
            // SizeZero serves both -b and -n, so the command's kind picks which option the message
            // names.
            if (subject.command.kind == SplitCommand::Kind::IntoPieces) {
                return "-n: the number of pieces must be at least 1";
            }
            return "-b: " + SizeAsGiven(subject) + " is less than a byte; give at least 1";
        case SplitRefusal::InputEmpty:
            return subject.Input() + " is empty; there is nothing to split";
        case SplitRefusal::SizeAboveInput: {
            // The input's size is looked up when the message is made and given in bytes, as is the
            // largest size allowed.
            const std::string fileSize = std::to_string(FileSizeOf(input));
            return QuotedName(input) + " holds only " + fileSize + " bytes, less than " +
                   SizeAsGiven(subject) + "; give a size of at most " + fileSize + " bytes";
        }
        case SplitRefusal::PiecesAboveInput: {
            const std::string fileSize = std::to_string(FileSizeOf(input));
            return QuotedName(input) + " holds only " + fileSize + " bytes, too few for " +
                   subject.command.pieces + " pieces; give at most " + fileSize + " pieces";
        }
        case SplitRefusal::NameTaken:
            return QuotedName(refused.path) +
                   " is already there and a split never replaces a file; move it away, or "
                   "name another folder for the pieces";
        case SplitRefusal::RecoveryAbovePieces: {
            const std::string asked = std::to_string(subject.command.recovery->value);
            // With one piece there is no other piece to rebuild from, so no count fits; only a
            // percentage or more pieces is offered.
            if (refused.pieces == 1) {
                return "--recovery " + asked +
                       ": the split gives 1 piece, and no lost piece can be rebuilt from the "
                       "others; give a percentage, as --recovery 10%, or split into more pieces";
            }
            // The most lost pieces is one less than the pieces: for 5 pieces the text reads "1 to
            // 4 lost pieces; give at most 4".
            const std::string most = std::to_string(refused.pieces - 1);
            return "--recovery " + asked + ": the split gives " + std::to_string(refused.pieces) +
                   " pieces, so the recovery data can rebuild " +
                   (refused.pieces == 2 ? "1 lost piece; give 1"
                                        : "1 to " + most + " lost pieces; give at most " + most) +
                   ", or a percentage, as 10%";
        }
        // These kinds get no command-line wording here; the engine's own notice text is said for
        // them.
        case SplitRefusal::SizeMissing:
        case SplitRefusal::SizeNotDigits:
        case SplitRefusal::RecoveryDoesNotFit:
            break;
    }
    return refused.notice;  // no other words for it
}

// The notices of a request: after success its "Done", with its remarks.
class KeptNotices : public Notifier {
  public:
    // Only the last notice is kept, because its remarks are the ones said after success.
    void ShowMessage(const std::string& text) override { last = text; }
    std::string last;
};

using Request = std::function<bool(ProgressSink&, Notifier&, const RefusalHandler&)>;

// What a split that began says last when it ends before its last piece.
void SayIfIncomplete(const CommandLineProgress& progress) {
    // Nothing is said when the split never began, so a stop or an error before it began adds no
    // count.
    if (!progress.Started()) return;
    const int pieces = progress.FilesWritten();
    Say("the split is incomplete: " + std::to_string(pieces) + " whole " +
        (pieces == 1 ? "piece was" : "pieces were") + " written.");
}

// Runs the request: a refusal in the command line's words and exit 2; a
// file error as the error box shows it and exit 1; 128 + the signal after
// a stop. Every file is closed by then, the one not finished removed.
int Run(const Request& request, const Subject& subject) {
    InterruptRequests interrupts;
    std::optional<ProgressLine> line;
    // Drawn only when not quiet and standard error is a terminal; otherwise the progress gets a
    // null line.
    if (!subject.command.quiet && IsTerminal(stderr)) line.emplace(stderr);
    CommandLineProgress progress(stdout, line ? &*line : nullptr, interrupts);
    KeptNotices notices;
    std::optional<SplitRefused> refusal;
    try {
        const bool done =
            request(progress, notices, [&](const SplitRefused& refused) { refusal = refused; });
        progress.ClearLine();
        if (!done) {
            // A false result with no refusal recorded says nothing and still exits with 2.
            if (refusal) Say(RefusalText(*refusal, subject));
            return kExitWrongInput;
        }
        // A text with no line: done, as in the window, and said.
        if (progress.FilesWritten() == 0) {
            Say(subject.Input() + " is empty: no piece was written.");
        }
        Say(RemarksOf(notices.last));
        return kExitDone;
    } catch (const OperationStopped&) {
        // The line stays on screen to show how far the split came, and the count of whole pieces
        // follows it.
        progress.KeepLine();
        SayIfIncomplete(progress);
        return interrupts.ExitStatus();
    } catch (const std::exception& error) {
        progress.ClearLine();
        Say(WithFullStop(error.what()));
        // After the error's own text, so the count of whole pieces comes last.
        SayIfIncomplete(progress);
        return kExitFileError;
    }
}

}  // namespace

int RunSplitCommand(const SplitCommand& command) {
    const bool fromStandardInput = command.input == "-";
    // Refused at once, before any request is made.
    if (fromStandardInput && IsTerminal(stdin)) {
        Say("standard input is a terminal; send the data to split to it, as in: tar c DIR | "
            "tavrin split -b SIZE -");
        return kExitWrongInput;
    }
    // The name is what the pieces are named after, so a name with a folder part is refused before
    // anything is written.
    if (fromStandardInput && !IsBareFileName(command.name)) {
        Say("--name: " + QuotedName(command.name) +
            " is not a file name; give the name, without a folder, that the pieces are named "
            "after");
        return kExitWrongInput;
    }
    // Without DIR, the folder comes from DefaultOutputDir of the input as given, "-" included.
    Subject subject{command, command.dirGiven ? command.dir : DefaultOutputDir(command.input)};
    StandardInput standardInput;
    // Null unless the input is "-". The same stream goes to whichever request is built.
    InputStream* stream = fromStandardInput ? &standardInput : nullptr;
    // A stream's name is the only path the request is given.
    const std::string input = fromStandardInput ? command.name : command.input;

    // A by-lines split needs no size parsing, so it goes to Run at once.
    if (command.kind == SplitCommand::Kind::ByLines) {
        SplitByLinesRequest request{input,          subject.dir,           command.lines,
                                    command.header, command.writeManifest, command.lineEndings};
        request.stream = stream;
        // The lambda captures the request by reference. Run calls it before this function returns,
        // so the reference is still valid.
        return Run(
            [&](ProgressSink& progress, Notifier& notifier, const RefusalHandler& refused) {
                return RequestSplitByLines(request, progress, notifier, refused);
            },
            subject);
    }

    // The size text and unit are filled in below. The Subject's pieceSize stays 0 for -n.
    SplitBySizeRequest request{input, subject.dir, {}, SizeUnit::Bytes, command.writeManifest};
    if (command.kind == SplitCommand::Kind::BySize) {
        // A parse problem comes back as ready text and ends the command with exit 2, before any
        // request is made.
        const SizeArgument size = ReadSizeArgument(command.size);
        if (!size.problem.empty()) {
            Say(size.problem);
            return kExitWrongInput;
        }
        subject.pieceSize = size.bytes;
        // The request gets a decimal count of bytes, whatever unit -b was given in.
        request.sizeText = std::to_string(size.bytes);
    } else {
        // A number of pieces is the size field's text with the "pieces" unit.
        const std::optional<std::int64_t> pieces = ReadPiecesArgument(command.pieces);
        if (!pieces) {
            Say("-n: " + QuotedName(command.pieces) +
                " is not a number of pieces; give a whole number, as 4");
            return kExitWrongInput;
        }
        request.sizeText = std::to_string(*pieces);
        request.unit = SizeUnit::Pieces;
    }
    // These options go to the request as the command line gave them.
    request.recovery = command.recovery;
    request.numbered = command.numbered;
    request.writeCrc = command.writeCrc;
    request.stream = stream;
    return Run(
        [&](ProgressSink& progress, Notifier& notifier, const RefusalHandler& refused) {
            return RequestSplitBySize(request, progress, notifier, refused);
        },
        subject);
}

}  // namespace tavrin
