/*
 * Parses tavrin's command line with CLI11 into one Arguments record, checks what CLI11 cannot, and
 * hands each command to its runner: split to RunSplitCommand and join to RunJoinCommand, while
 * check and repair are run here. Every usage error goes through UsageError, which prints the
 * reason, the synopsis lines of the command named by the first argument (kept in usageCommand, set
 * before parsing) and a pointer to --help, then returns kExitWrongInput. The help text is built
 * from fixed blocks and the named-size table. With no arguments at all, RunCommandLine returns
 * nothing and leaves the case to its caller.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "cli/command_arguments.h"
#include "cli/command_line_progress.h"
#include "cli/file_patterns.h"
#include "cli/interrupt.h"
#include "cli/join_command.h"
#include "cli/progress_line.h"
#include "cli/request_run.h"
#include "cli/say.h"
#include "cli/split_command.h"
#include "cli/terminal.h"
#include "ops/base/notice.h"
#include "ops/check/set_check.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/repair/repair_pieces.h"
#include "ops/split/split_by_lines.h"
#include "ops/split/split_by_size.h"
#include "ops/text/named_sizes.h"
#include "program_version.h"

namespace tavrin {
namespace {

constexpr const char* kVersionText = "Tavrin File Splitter & Joiner. v" TAVRIN_VERSION "\n";

// SynopsisOf and BeginsUsageOf depend on this layout: every line opens with seven characters
// ("Usage: " or seven spaces), a usage then starts with "tavrin", and a line that goes on a usage
// is indented further, so that its text from column 7 does not start with "tavrin".
constexpr const char* kSynopsis =
    "Usage: tavrin                                   open the window\n"
    "       tavrin FILE...                           open the window with the FILEs\n"
    "       tavrin split -b SIZE [--recovery N|P%] [--no-manifest] [-q]\n"
    "                    [--numbered [--crc]] [--name NAME] INPUT [DIR]\n"
    "       tavrin split -n PIECES [--recovery N|P%] [--no-manifest] [-q]\n"
    "                    [--numbered [--crc]] INPUT [DIR]\n"
    "       tavrin split -l LINES [--header] [--line-endings keep|crlf]\n"
    "                    [--no-manifest] [-q] [--name NAME] INPUT [DIR]\n"
    "       tavrin join -o OUTPUT [-f] [--as-given] [-q] FILE...\n"
    "       tavrin join [-o OUTPUT] [-f] [-q] MANIFEST\n"
    "       tavrin check [-q] MANIFEST\n"
    "       tavrin repair [-q] MANIFEST [FILE...]\n"
    "       tavrin --help | -h\n"
    "       tavrin --version\n";

// Comes right after the synopsis in --help, ahead of kDetails, the named sizes and kExamples.
constexpr const char* kSplitDetails =
    "\n"
    "  split -b SIZE   cut INPUT, byte for byte, into pieces of SIZE bytes named\n"
    "                  1-<stem>, 2-<stem>, ...; SIZE is bytes (4294967295), or\n"
    "                  digits with a unit, letter case ignored: K, M, G, T (or\n"
    "                  KiB, MiB, GiB, TiB) for powers of 1024, KB, MB, GB, TB for\n"
    "                  powers of 1000, a decimal part rounded down to whole bytes\n"
    "                  (1.5G is 1610612736); or one of the named sizes below\n"
    "  split -n PIECES cut INPUT, byte for byte, into PIECES pieces whose sizes\n"
    "                  differ by at most one byte, the first ones the longer\n"
    "  split -l LINES  cut the text file INPUT into pieces of LINES lines, each line\n"
    "                  ending in CR LF; 0 puts every line in a piece of its own, a\n"
    "                  negative number all lines in one piece\n"
    "  --header        with -l: INPUT's first line opens every piece, followed by\n"
    "                  LINES lines of the rest\n"
    "  --line-endings keep\n"
    "                  with -l: each line ends as it did in INPUT (CR LF, LF, CR,\n"
    "                  or nothing at the end), so that the pieces one after\n"
    "                  another are INPUT again; crlf, the default, ends every line\n"
    "                  in CR LF\n"
    "  INPUT           the file to split, or - for standard input (not with -n):\n"
    "                  tar c photos | tavrin split -b 4G - /media/stick\n"
    "  --name NAME     with INPUT -: the name the pieces and the manifest's last\n"
    "                  line are given (stdin when left out)\n";

// The other options and commands, after the split's own.
constexpr const char* kDetails =
    "  --recovery N    with -b or -n: also write recovery data that rebuilds any N\n"
    "                  lost pieces (1 to the pieces less one), the largest\n"
    "                  included, each whole: <stem>.par2 and\n"
    "                  <stem>.vol<first>+<count>.par2, none larger than a piece\n"
    "                  where the pieces allow, which any PAR2 program reads\n"
    "  --recovery P%   the same with recovery data of P % (1 to 100, the % sign\n"
    "                  needed) of INPUT's size; either way the split says last\n"
    "                  how many lost pieces the data can rebuild\n"
    "  --no-manifest   write no <stem>.sha256 beside the pieces: the split then\n"
    "                  runs at the speed of a copy (of a clone, where the file\n"
    "                  system clones), but its pieces cannot be verified\n"
    "  --numbered      with -b or -n: name the pieces after INPUT, as other tools\n"
    "                  do, NAME.001, NAME.002, ... (more digits past 999 pieces),\n"
    "                  with NAME.sha256 and NAME.par2 beside them, so that cat,\n"
    "                  7-Zip and file managers join them too; refused, with\n"
    "                  nothing written, when a file in DIR has such a name\n"
    "  --crc           with --numbered: also write NAME.crc, the CRC-32 of INPUT\n"
    "                  that file managers check the joined file against\n"
    "  DIR             the folder for the pieces; the input's folder (the current\n"
    "                  folder for standard input) when left out\n"
    "  join -o OUTPUT  write the FILEs one after another into OUTPUT, which takes\n"
    "                  that name only once complete; pieces of one split are joined\n"
    "                  in number order, and refused when one is missing\n"
    "  -f, --force     replace OUTPUT if it exists (else it is refused); only an\n"
    "                  OUTPUT named with -o\n"
    "  -o -            the join to standard output, checked as it streams: a damaged\n"
    "                  piece stops it with exit status 1 once it has passed\n"
    "  --as-given      join the FILEs in the order given, even when they are pieces,\n"
    "                  and even with one missing; not for a manifest's pieces\n"
    "  join MANIFEST   join all pieces the manifest lists (MANIFEST may also be any\n"
    "                  one piece with its manifest beside it), each verified, into\n"
    "                  the original's name in the current folder, never replacing a\n"
    "                  file there, or into OUTPUT; FILEs with their manifest must be\n"
    "                  exactly its pieces\n"
    "  check MANIFEST  verify every piece the manifest lists, writing nothing: one\n"
    "                  line a piece as it is checked, OK, damaged, missing or not\n"
    "                  a regular file, and one for each piece beside it that it\n"
    "                  does not list; then, for lost pieces, whether the recovery\n"
    "                  data can rebuild them\n"
    "  repair MANIFEST rebuild every missing or damaged piece in place from the\n"
    "                  recovery data beside it (a damaged one is kept as\n"
    "                  <name>.damaged), then verify all against the manifest;\n"
    "                  the FILEs after it (a piece renamed, a copy) are read for\n"
    "                  lost blocks too, and left as they are\n"
    "  MANIFEST        the split's <stem>.sha256, one of its pieces, or one of\n"
    "                  its recovery files (which, with no manifest, are the\n"
    "                  contract of the pieces); or another tool's numbered piece\n"
    "                  (NAME.001, NAME.part1, split's xaa or x00) or its checksum\n"
    "                  list (NAME.crc, NAME.sfv, NAME.md5, NAME.sha1, NAME.sha256,\n"
    "                  NAME.sha512, MD5SUMS, SHA1SUMS, SHA256SUMS, SHA512SUMS),\n"
    "                  which vouches for the pieces as a manifest does\n"
    "  -q              no progress line (there is none unless standard error is a\n"
    "                  terminal)\n"
    "\n"
    "A split never replaces a file: the stem is the input's name, a counter and\n"
    "three letters that no file in DIR carries yet. Beside the pieces it writes\n"
    "their SHA-256 manifest <stem>.sha256 (unless --no-manifest), which\n"
    "\"sha256sum -c\" reads too; a join of pieces with their manifest verifies\n"
    "every piece and the whole, and one with recovery data beside them rebuilds\n"
    "a missing or damaged piece. The path of every file written is printed on\n"
    "standard output, one per line. Ctrl+C stops at the next chunk; the file in\n"
    "progress is removed, so every file left is whole, and a joined OUTPUT that\n"
    "was there before stays as it was.\n"
    "\n"
    "Every line on standard error begins with \"tavrin: \".\n"
    "\n"
    "Exit status, the same for every command:\n"
    "  0    done (check: every piece OK)\n"
    "  1    a file error, a damaged piece or original, a manifest or recovery\n"
    "       file that cannot be read, too little recovery data (check: any\n"
    "       piece not OK)\n"
    "  2    wrong input or usage: refused before anything was written\n"
    "  130  stopped by Ctrl+C (129 by SIGHUP, 143 by SIGTERM)\n";

constexpr const char* kExamples =
    "\n"
    "Examples:\n"
    "  tavrin split -b 100M movie.avi          100 MB pieces beside movie.avi\n"
    "  tavrin split -b fat32 disk.img /media/stick\n"
    "                                          the largest pieces a FAT32 stick holds\n"
    "  tavrin split -n 4 movie.avi             four pieces of (nearly) one size\n"
    "  tavrin split -b 100M --recovery 1 movie.avi\n"
    "                                          and recovery data that rebuilds any\n"
    "                                          one lost piece\n"
    "  tavrin split -b 100M --recovery 10% movie.avi\n"
    "                                          and recovery data of 10 % of its\n"
    "                                          size\n"
    "  tavrin split -b 100M --numbered movie.avi\n"
    "                                          movie.avi.001, .002, ..., which\n"
    "                                          7-Zip and cat join too\n"
    "  tavrin split -l 10000 server.log parts/ 10,000 lines a piece, into parts/\n"
    "  tavrin split -l 500 --header table.csv  500 rows a piece, each under the\n"
    "                                          table's heading line\n"
    "  tavrin join -o movie.avi *-movie.avi-0-KDF\n"
    "                                          the pieces back, in number order\n"
    "  tavrin join movie.avi-0-KDF.sha256      the pieces back into ./movie.avi,\n"
    "                                          each verified\n"
    "  tavrin check movie.avi-0-KDF.sha256     which pieces are intact\n"
    "  tavrin join data.bin.001                another tool's data.bin.001, .002, ...\n"
    "                                          into ./data.bin, verified against\n"
    "                                          data.bin.md5 (or SHA256SUMS, ...)\n"
    "                                          beside them\n"
    "  tavrin repair movie.avi-0-KDF.sha256    rebuild the pieces that are not\n"
    "                                          intact\n"
    "  tavrin repair movie.avi-0-KDF.sha256 ~/Downloads/movie-part2.bin\n"
    "                                          and take what it can from a piece\n"
    "                                          saved under another name\n";

// The named sizes, each with its bytes and what it is for, from their table.
std::string NamedSizesHelp() {
    // Each line is "  " and the name, padded or cut to 10 columns, then the byte count, padded or
    // cut to column 23, then the description. A name giving "  cd" (4 characters) thus gets 6
    // spaces, so that every byte count starts at column 10 and every description at column 23.
    std::string text = "\nNamed sizes for -b:\n";
    for (const NamedSize& size : NamedSizes()) {
        std::string line = "  " + std::string(size.name);
        line.resize(10, ' ');
        line += std::to_string(size.bytes);
        line.resize(23, ' ');
        text += line + std::string(size.what) + "\n";
    }
    return text;
}

// The whole of --help.
std::string HelpText() {
    // The same text whatever command came with -h, since the help flag is handled once for the
    // whole app.
    return std::string(kSynopsis) + kSplitDetails + kDetails + NamedSizesHelp() + kExamples;
}

// The notices of a request: after a failed check the one to show; after
// success only its "Done", which the command line keeps to itself.
class KeptNotices : public Notifier {
  public:
    // Every notice is kept, "Done" included; RunCheck prints them only when the request refuses
    // the check.
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

bool IsCommand(std::string_view word) {
    // Used both to reject an unknown first word and to pick the synopsis that usage errors show.
    return word == "split" || word == "join" || word == "check" || word == "repair";
}

// Whether a line of the synopsis begins a usage of the command ("tavrin
// join ..." at column 8); lines that go on a usage are indented further.
bool BeginsUsageOf(std::string_view line, std::string_view command) {
    constexpr std::string_view kStart = "tavrin ";
    // The size test keeps substr(7) from throwing on a short line, since a string_view's substr
    // throws when its start lies past the end.
    if (line.size() < 7 || !line.substr(7).starts_with(kStart)) return false;
    const std::string_view words = line.substr(7 + kStart.size());
    // An empty command matches every usage line. The space after the command keeps "join" from
    // matching a longer word that begins with it. For "       tavrin join -o OUTPUT ...", words is
    // "join -o OUTPUT ...", which starts with "join" and then " ", so the line begins a usage of
    // join.
    return command.empty() ||
           (words.starts_with(command) && words.substr(command.size()).starts_with(" "));
}

// The lines of the synopsis that show the command (every one for none),
// under "usage: ".
std::string SynopsisOf(std::string_view command) {
    std::string lines;
    // Whether the usage last begun is the command's; lines that go on a usage inherit it, so a
    // usage's continuation lines are shown or hidden with its first line.
    bool shown = false;
    std::string_view text = kSynopsis;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // With no newline left, the rest of the text is the last line and is consumed whole, which
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Also keeps substr(7) below from throwing on a short line.
        if (line.size() < 7) continue;
        const bool begins = line.substr(7).starts_with("tavrin");
        if (begins) shown = BeginsUsageOf(line, command);
        if (!shown) continue;
        // Only the first line shown gets "usage: "; the others get seven spaces, so columns stay
        // as in the synopsis. For "split" these are its three usages, six lines in all.
        lines +=
            (begins && lines.empty() ? "usage: " : "       ") + std::string(line.substr(7)) + "\n";
    }
    return lines;
}

// The command the usage errors are about; none before one is known.
std::string_view usageCommand;

// The reason, how the command is used, and where to read more, every line
// after the program's name.
int UsageError(const std::string& reason) {
    Say(reason);
    Say(SynopsisOf(usageCommand));
    Say("see tavrin --help for more");
    return kExitWrongInput;
}

// Prints to standard output and says whether that worked (it may be a
// closed pipe or a full disk).
int PrintAndExit(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    // Both are checked, since a write that failed earlier leaves the error flag set even when the
    // final flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return kExitFileError;
    return kExitDone;
}

// One record that every command fills in. Option values are kept as text, so that the readers of
// command_arguments can give their own messages. The *Given flags are set after parsing from
// CLI11's option counts, because an empty string cannot tell an option left out from one given as
// "".
struct Arguments {
    std::string size;
    std::string pieces;
    std::string lines;
    std::string recovery;
    std::string lineEndings;
    std::string name;
    std::string input;
    std::string dir;
    std::string output;
    std::vector<std::string> files;
    // ByLines stays only when neither -b nor -n was counted; RunCommandLine sets the kind from the
    // counts after parsing.
    SplitCommand::Kind splitKind = SplitCommand::Kind::ByLines;
    bool header = false;
    bool nameGiven = false;
    bool recoveryGiven = false;  // "" too, which is refused
    bool noManifest = false;
    bool numbered = false;
    bool crc = false;
    bool dirGiven = false;
    bool asGiven = false;
    bool force = false;
    bool outputGiven = false;
    bool quiet = false;
    bool version = false;
};

// The usage of split checked, then the split run by itself.
int RunSplit(const Arguments& arguments) {
    SplitCommand command;
    command.kind = arguments.splitKind;
    command.size = arguments.size;
    command.pieces = arguments.pieces;
    command.header = arguments.header;
    command.writeManifest = !arguments.noManifest;
    command.numbered = arguments.numbered;
    command.writeCrc = arguments.crc;
    command.quiet = arguments.quiet;
    command.input = arguments.input;
    command.dir = arguments.dir;
    command.dirGiven = arguments.dirGiven;
    // Without --name, the pieces of standard input take kStandardInputName; with a file as INPUT,
    // the name given is refused just below.
    command.name = arguments.nameGiven ? arguments.name : kStandardInputName;
    const bool fromStandardInput = arguments.input == "-";
    // Every check here returns a usage error before RunSplitCommand runs, so a refused split has
    // written nothing, as exit status 2 promises.
    if (arguments.nameGiven && !fromStandardInput) {
        return UsageError("--name names the pieces of standard input: it needs - as INPUT");
    }
    if (fromStandardInput && command.kind == SplitCommand::Kind::IntoPieces) {
        return UsageError(
            "-n cannot split standard input, whose size is known only at its end; use -b SIZE");
    }
    // Read only when given, so that --recovery "" is read and refused rather than taken as left
    // out.
    if (arguments.recoveryGiven) {
        command.recovery = ReadRecoveryArgument(arguments.recovery);
        if (!command.recovery) {
            return UsageError("--recovery: \"" + arguments.recovery +
                              "\" is neither N, the lost pieces the recovery data rebuilds "
                              "(1 or more, as 2), nor P%, a percentage of INPUT from 1 to 100 "
                              "(as 10%)");
        }
    }
    // Only a split by lines reads LINES; CLI11 excludes -l from -b and -n, so for them the text
    // stays empty and unread.
    if (command.kind == SplitCommand::Kind::ByLines) {
        const std::optional<std::int32_t> lines = ReadLinesArgument(arguments.lines);
        if (!lines) {
            return UsageError("-l: LINES must be a whole number from -2147483648 to 2147483647");
        }
        command.lines = *lines;
    }
    // Empty leaves command.lineEndings as SplitCommand sets it; CLI11 has already made
    // --line-endings need -l.
    if (!arguments.lineEndings.empty()) {
        const std::optional<LineEndings> endings = ReadLineEndingsArgument(arguments.lineEndings);
        if (!endings) {
            return UsageError("--line-endings: keep or crlf, not \"" + arguments.lineEndings +
                              "\"");
        }
        command.lineEndings = *endings;
    }
    return RunSplitCommand(command);
}

// One line a piece on standard output as each is checked, "<path>: OK",
// "damaged" or "missing", then what the recovery data beside lost pieces
// can do; exit 0 only when every piece is OK.
int RunCheck(const Arguments& arguments) {
    InterruptRequests interrupts;
    std::optional<ProgressLine> line;
    // The progress line is drawn only when not quiet and standard error is a terminal; the piece
    // lines go to standard output either way.
    if (!arguments.quiet && IsTerminal(stderr)) line.emplace(stderr);
    CommandLineProgress progress(stdout, line ? &*line : nullptr, interrupts);
    try {
        KeptNotices notices;
        const std::optional<SetCheck> check =
            RequestCheck(arguments.input, progress, notices,
                         [&](const std::string& text) { progress.PrintLine(text); });
        progress.ClearLine();
        // No check means the request refused the MANIFEST before checking anything; its kept
        // notices say why, and it counts as wrong input.
        if (!check) {
            Say(notices.texts);
            return kExitWrongInput;
        }
        // Any piece not OK gives exit status 1, as the help's table says for check.
        return check->AllIntact() ? kExitDone : kExitFileError;
    } catch (const OperationStopped&) {
        // The progress line is kept on screen, and the exit status comes from the interrupt caught
        // (130 for Ctrl+C, 129 for SIGHUP and 143 for SIGTERM in the help's table).
        progress.KeepLine();
        Say("the check was stopped; the pieces not printed were not checked");
        return interrupts.ExitStatus();
    } catch (const std::exception& error) {
        progress.ClearLine();
        // Standard output is flushed before the message, so that the piece lines already printed
        // come before the error.
        std::fflush(stdout);
        Say(WithFullStop(error.what()));
        return kExitFileError;
    }
}

// The set's file first; the files after it, none of its own, are read for
// lost blocks, and must be there to be read.
int RunRepair(const Arguments& arguments) {
    // files[0] is the set's file and is left for RequestRepair to judge. Each file after it must
    // exist and be a regular file, or nothing is repaired: "repair m.sha256 gone.bin" with
    // gone.bin absent says that it does not exist and returns exit status 2.
    const std::vector<std::string> files = ExpandFilePatterns(arguments.files);
    for (std::size_t i = 1; i < files.size(); ++i) {
        const std::string file = QuotedName(FullPathOf(files[i]));
        if (!EntryExists(files[i])) {
            Say(file + " does not exist; after the set's file, name the files to read lost blocks "
                       "from");
            return kExitWrongInput;
        }
        if (!RegularFileSize(files[i])) {
            Say(file +
                " is not a regular file; after the set's file, name the files to read lost "
                "blocks from");
            return kExitWrongInput;
        }
    }
    // RunRequest handles quiet, the progress line and a stop, with the message given for a stopped
    // repair.
    return RunRequest(
        [&](ProgressSink& progress, Notifier& notifier) {
            return RequestRepair(files, progress, notifier);
        },
        arguments.quiet,
        "the repair was stopped; the pieces printed were rebuilt, the others are as they were");
}

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
    // No arguments gives no exit status, which leaves the case to the caller.
    if (argc <= 1) return std::nullopt;
    // A word that is no command, before its options are taken for its own.
    if (const std::string_view first = argv[1]; !first.starts_with('-') && !IsCommand(first)) {
        Say("unknown command " + QuotedName(first) +
            "; the commands are split, join, check and repair (see tavrin --help)");
        return kExitWrongInput;
    }
    // The command the usage is shown for, should it be wrong.
    if (IsCommand(argv[1])) usageCommand = argv[1];

    Arguments arguments;
    CLI::App app("Tavrin File Splitter & Joiner", "tavrin");
    app.set_help_flag("-h,--help");
    app.add_flag("--version", arguments.version);
    // At most one command, and none allowed, so that --version and --help work by themselves.
    app.require_subcommand(0, 1);

    CLI::App* split = app.add_subcommand("split");
    CLI::Option* bySize = split->add_option("-b", arguments.size)->type_name("SIZE");
    CLI::Option* intoPieces = split->add_option("-n", arguments.pieces)->type_name("PIECES");
    CLI::Option* byLines = split->add_option("-l", arguments.lines)->type_name("LINES");
    // CLI11 refuses any two of -b, -n and -l together, but none of them is required here; the
    // missing case is checked after parsing.
    bySize->excludes(intoPieces)->excludes(byLines);
    intoPieces->excludes(byLines);
    // --header and --line-endings are refused unless -l is given.
    split->add_flag("--header", arguments.header)->needs(byLines);
    split->add_option("--line-endings", arguments.lineEndings)
        ->type_name("keep|crlf")
        ->needs(byLines);
    CLI::Option* name = split->add_option("--name", arguments.name)->type_name("NAME");
    split->add_flag("--no-manifest", arguments.noManifest);
    CLI::Option* numbered = split->add_flag("--numbered", arguments.numbered);
    // --numbered and --recovery are for -b and -n only, and --crc needs --numbered.
    numbered->excludes(byLines);
    split->add_flag("--crc", arguments.crc)->needs(numbered);
    CLI::Option* recovery = split->add_option("--recovery", arguments.recovery)->type_name("N|P%");
    recovery->excludes(byLines);
    split->add_option("INPUT", arguments.input)->required();
    // DIR is optional; its count, not its text, later says whether it was given.
    CLI::Option* dir = split->add_option("DIR", arguments.dir);
    split->add_flag("-q", arguments.quiet);

    CLI::App* join = app.add_subcommand("join");
    CLI::Option* output = join->add_option("-o", arguments.output)->type_name("OUTPUT");
    join->add_option("FILE", arguments.files)->required();
    join->add_flag("-f,--force", arguments.force);
    join->add_flag("--as-given", arguments.asGiven);
    join->add_flag("-q", arguments.quiet);

    CLI::App* check = app.add_subcommand("check");
    // check reads into input, one file; repair reads into files, as it takes its MANIFEST and the
    // files after it as one list.
    check->add_option("MANIFEST", arguments.input)->required();
    check->add_flag("-q", arguments.quiet);

    CLI::App* repair = app.add_subcommand("repair");
    repair->add_option("MANIFEST", arguments.files)->required();
    repair->add_flag("-q", arguments.quiet);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The full help goes to standard output, and a write that fails gives exit status 1.
        return PrintAndExit(HelpText());
    } catch (const CLI::ParseError& error) {
        // CLI11's own message becomes the reason, under the synopsis of the command in
        // usageCommand.
        return UsageError(error.what());
    }

    // Tested before any command, so --version wins even when a command was parsed with it.
    if (arguments.version) return PrintAndExit(kVersionText);
    if (split->parsed()) {
        if (bySize->count() == 0 && intoPieces->count() == 0 && byLines->count() == 0) {
            return UsageError("split needs -b SIZE, -n PIECES or -l LINES");
        }
        // When both counts are zero, the kind stays ByLines, which the test above proves was
        // given.
        if (bySize->count() > 0) arguments.splitKind = SplitCommand::Kind::BySize;
        if (intoPieces->count() > 0) arguments.splitKind = SplitCommand::Kind::IntoPieces;
        arguments.dirGiven = dir->count() > 0;
        arguments.nameGiven = name->count() > 0;
        arguments.recoveryGiven = recovery->count() > 0;
        return RunSplit(arguments);
    }
    if (join->parsed()) {
        JoinCommand command;
        command.files = arguments.files;
        command.output = arguments.output;
        command.outputGiven = output->count() > 0;
        command.force = arguments.force;
        command.asGiven = arguments.asGiven;
        command.quiet = arguments.quiet;
        // The join runs its own checks; its usage errors come back through UsageError, so they
        // show join's synopsis.
        return RunJoinCommand(command,
                              [](const std::string& reason) { return UsageError(reason); });
    }
    if (check->parsed()) return RunCheck(arguments);
    if (repair->parsed()) return RunRepair(arguments);
    // Reached with options and no command, as "tavrin -q"; usageCommand is then empty, and the
    // whole synopsis is shown.
    return UsageError("a command is needed: split, join, check or repair");
}

}  // namespace tavrin
