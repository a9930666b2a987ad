// "tavrin join -o -": the join streamed to standard output, checked as it
// streams; how it ended is in its exit status, as with gpg and tar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::LinesOf;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// data.bin split into four pieces in dir, with its manifest, and recovery
// data where asked.
struct Split {
    explicit Split(const std::vector<std::string>& options) {
        WriteFile(dir / "data.bin", original);
        std::vector<std::string> arguments{"split", "-n", "4"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("data.bin");
        const ProgramResult split = RunProgram(arguments, dir.Path(), logs.Path());
        EXPECT_EQ(split.status, 0) << split.err;
        fs::remove(dir / "data.bin");
        for (const std::string& line : LinesOf(split.out)) {
            if (line.ends_with(".sha256")) {
                manifest = line;
            } else if (!line.ends_with(".par2")) {
                pieces.push_back(line);
            }
        }
    }
    // Runs a shell line in the folder.
    ProgramResult Shell(const std::string& line) const {
        ProgramRun run(ProgramRun::ShellLine{line}, dir.Path(), logs.Path());
        return run.Wait();
    }

    const std::string original = PatternBytes(400000, 9);
    TempDir dir, logs;
    std::vector<std::string> pieces;
    std::string manifest;
};

TEST(JoinStreamTest, StreamsTheOriginalAndSaysHowItEnded) {
    const struct {
        const char* label;
        std::vector<std::string> split;              // split's options
        std::function<std::string(Split&)> receive;  // the shell line, after changes
        int status;
        std::string err;  // a part of standard error
        bool whole;       // standard output is the original
    } cases[] = {
        {"with its manifest",
         {},
         [](Split& s) { return "tavrin join -o - '" + s.manifest + "' > out"; },
         0,
         "",
         true},
        {"through a pipe into another program",
         {},
         [](Split& s) { return "tavrin join -o - '" + s.manifest + "' | cat > out"; },
         0,
         "",
         true},
        {"a damaged piece: it stops and says so",
         {},
         [](Split& s) {
             std::string bytes = ReadFile(s.pieces[1]);
             bytes[10] = static_cast<char>(~bytes[10]);
             WriteFile(s.pieces[1], bytes);
             return "tavrin join -o - '" + s.manifest + "' > out";
         },
         1,
         "\" is damaged: its checksum differs from ",
         false},
        {"a missing piece rebuilt into the stream",
         {"--recovery", "50%"},
         [](Split& s) {
             fs::remove(s.pieces[2]);
             return "tavrin join -o - '" + s.manifest + "' > out";
         },
         0,
         "was rebuilt from the recovery data.",
         true},
        {"no manifest: said once",
         {"--no-manifest"},
         [](Split&) { return std::string("tavrin join -o - *-data.bin-* > out"); },
         0,
         "they were joined without being verified.",
         true},
        {"standard output one of the pieces",
         {},
         [](Split& s) { return "tavrin join -o - '" + s.manifest + "' >> '" + s.pieces[0] + "'"; },
         2,
         "tavrin: standard output is \"",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Split split(c.split);
        const ProgramResult join = split.Shell(c.receive(split));
        EXPECT_EQ(join.status, c.status) << join.err;
        EXPECT_NE(join.err.find(c.err), std::string::npos) << join.err;
        if (c.whole) {
            EXPECT_TRUE(ReadFile(split.dir / "out") == split.original);
        }
        if (!c.whole && fs::exists(split.dir / "out")) {
            EXPECT_FALSE(ReadFile(split.dir / "out") == split.original);
        }
    }
}

// A reader that goes away early: the join ends with a write error, never
// hangs, and says where it could not write.
TEST(JoinStreamTest, AReaderThatStopsEndsTheJoin) {
    Split split({});
    const ProgramResult run = split.Shell("( tavrin join -q -o - '" + split.manifest +
                                          "'; echo $? > status ) | head -c 10 > /dev/null");
    EXPECT_EQ(ReadFile(split.dir / "status"), "1\n");
    EXPECT_NE(run.err.find("Cannot write to standard output. Broken pipe"), std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace tavrin
