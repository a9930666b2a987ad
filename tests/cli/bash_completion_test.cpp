// The bash completion the package installs, sourced into a bash of its own
// as bash-completion sources it, and asked as bash asks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ops/text/named_sizes.h"
#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::LinesOf;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::TempDir;
using testing::WriteFile;

// The fixture writes a small script into work_ that sets up the completion as bash would. It runs
// the script under bash and returns COMPREPLY, sorted, one entry per offer.
class BashCompletionTest : public ::testing::Test {
  protected:
    // What bash offers for the words typed, the last one being completed.
    std::vector<std::string> Complete(const std::vector<std::string>& words) {
        // Each word is single-quoted, so an empty last word such as "" in {"tavrin", ""} is still
        // an element of COMP_WORDS.
        std::string array;
        for (const std::string& word : words) array += " '" + word + "'";
        const std::string script = TAVRIN_SOURCE_DIR "/packaging/tavrin.bash-completion";
        // The script sources the completion file and exits 3 if that registered no completion for
        // the command. It then sets COMP_CWORD to the last index, so the last word is the one
        // being completed, calls _tavrin directly and prints one offer per line.
        WriteFile(work_ / "complete.bash",
                  "source '" + script + "'\n" + "complete -p tavrin >/dev/null || exit 3\n" +
                      "COMP_WORDS=(" + array + ")\n" + "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n" +
                      "_tavrin\n" + "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
        // --norc and --noprofile keep the user's startup files from adding completions or changing
        // shell options.
        ProgramRun run(ProgramRun::ShellLine{"bash --norc --noprofile complete.bash"}, work_.Path(),
                       logs_.Path());
        const ProgramResult result = run.Wait();
        EXPECT_EQ(result.status, 0) << result.err;
        // Standard error must be empty, so a warning from the script fails the case even when the
        // offers are right.
        EXPECT_EQ(result.err, "");
        std::vector<std::string> offered = LinesOf(result.out);
        // When COMPREPLY is empty, printf still prints one newline, which LinesOf reads as a
        // single empty line; that line is turned into no offers.
        if (offered == std::vector<std::string>{""}) offered.clear();
        // Sorted, so the expected lists do not depend on the order in which bash is given the
        // offers.
        std::sort(offered.begin(), offered.end());
        return offered;
    }

    TempDir work_;
    TempDir logs_;
};

// Empty files movie.avi and spring.txt give file completion something to offer. Each case lists
// the whole sorted reply for the words typed.
TEST_F(BashCompletionTest, CompletesCommandsOptionsNamedSizesAndFiles) {
    WriteFile(work_ / "movie.avi", "");
    WriteFile(work_ / "spring.txt", "");
    std::vector<std::string> namedSizes;
    // The offers expected after "-b" come from the NamedSizes table, sorted as Complete sorts its
    // result.
    for (const NamedSize& size : NamedSizes()) namedSizes.emplace_back(size.name);
    std::sort(namedSizes.begin(), namedSizes.end());
    using Words = std::vector<std::string>;
    const struct {
        Words typed;
        Words offered;
    } cases[] = {
        {{"tavrin", "sp"}, {"split"}},  // a command before a file of that start
        {{"tavrin", "j"}, {"join"}},
        {{"tavrin", ""}, {"check", "join", "repair", "split"}},
        {{"tavrin", "mo"}, {"movie.avi"}},  // files open in the window
        {{"tavrin", "--v"}, {"--version"}},
        {{"tavrin", "split", "-b", ""}, namedSizes},
        {{"tavrin", "split", "-b", "dvd"}, {"dvd", "dvd-dl"}},
        {{"tavrin", "split", "--li"}, {"--line-endings"}},
        {{"tavrin", "split", "-l", "5", "--line-endings", ""}, {"crlf", "keep"}},
        {{"tavrin", "split", "--n"}, {"--name", "--no-manifest", "--numbered"}},
        {{"tavrin", "split", "-b", "1M", "--numbered", "--c"}, {"--crc"}},
        {{"tavrin", "split", "-b", "1M", "mo"}, {"movie.avi"}},
        {{"tavrin", "split", "-n", ""}, {}},
        {{"tavrin", "join", "-o", "mo"}, {"movie.avi"}},
        {{"tavrin", "join", "--a"}, {"--as-given"}},
        {{"tavrin", "repair", "-"}, {}},  // a lone "-" is no option's start
        {{"tavrin", "repair", "-q", "sp"}, {"spring.txt"}},
    };
    // All cases run in one test, so SCOPED_TRACE names the typed line in any failure.
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.typed) line += word + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(Complete(c.typed), c.offered);
    }
}

}  // namespace
}  // namespace tavrin
