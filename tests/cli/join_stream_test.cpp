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
            } else if (line.ends_with(".par2")) {
                recovery.push_back(line);
            } else {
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
    std::vector<std::string> recovery;  // the index first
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
        {"the recovery data the contract, pieces damaged beyond what it rebuilds",
         {"--no-manifest", "--recovery", "1"},
         [](Split& s) {
             for (const std::size_t k : {1, 2}) {
                 WriteFile(s.pieces[k], PatternBytes(ReadFile(s.pieces[k]).size(), 77));
             }
             return "tavrin join -o - '" + s.recovery.front() + "' > out";
         },
         1,
         "\" is damaged: its checksum differs from ",
         false},
        {"the same, the pieces named",
         {"--no-manifest", "--recovery", "1"},
         [](Split& s) {
             for (const std::size_t k : {1, 2}) {
                 WriteFile(s.pieces[k], PatternBytes(ReadFile(s.pieces[k]).size(), 77));
             }
             return std::string("tavrin join -o - [0-9]-data.bin-* > out");
         },
         1,
         "\" is damaged: its checksum differs from ",
         false},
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

// Another tool's numbered pieces (data.bin.001...) with a checksum list
// beside them: the stream is checked against the list as a join into a
// file is, one byte changed in a piece ending it with the damaged piece
// named, or with the whole's mismatch when the list gives the whole only.
TEST(JoinStreamTest, AnotherToolsChecksumListVouchesForTheStream) {
    const std::string splitPieces =
        "split -b 100000 -d -a 3 --numeric-suffixes=1 data.bin data.bin. && rm data.bin";
    const std::string kPiece2 = "/data.bin.002\" is damaged: its checksum differs from ";
    const struct {
        const char* label;
        std::string make;  // the pieces and the list, from data.bin
        std::string err;   // a part of standard error, data.bin.002 damaged
    } lists[] = {
        {"data.bin.md5 of each piece",
         splitPieces + " && md5sum data.bin.0* > data.bin.md5", kPiece2},
        {"SHA256SUMS of each piece and the whole",
         "sha256sum data.bin > whole && " + splitPieces +
             " && { sha256sum data.bin.0*; cat whole; } > SHA256SUMS && rm whole",
         kPiece2},
        {"data.bin.md5 of the whole only",
         "md5sum data.bin > data.bin.md5 && " + splitPieces,
         "tavrin: The joined file is not \"data.bin\": its checksum differs from "},
        {"our own list, of a numbered split",
         "tavrin split -b 100000 --numbered data.bin && rm data.bin", kPiece2},
    };
    for (const auto& list : lists) {
        for (const std::string named : {"data.bin.001", "data.bin.*"}) {
            for (const bool damaged : {false, true}) {
                SCOPED_TRACE(std::string(list.label) + ", " + named +
                             (damaged ? ", damaged" : ", intact"));
                TempDir dir, logs;
                const std::string original = PatternBytes(350000, 12);
                WriteFile(dir / "data.bin", original);
                ProgramRun make(ProgramRun::ShellLine{list.make}, dir.Path(), logs.Path());
                ASSERT_EQ(make.Wait().status, 0);
                if (damaged) {
                    std::string bytes = ReadFile(dir / "data.bin.002");
                    bytes[5] = static_cast<char>(bytes[5] ^ 0x20);
                    WriteFile(dir / "data.bin.002", bytes);
                }
                ProgramRun join(ProgramRun::ShellLine{"tavrin join -o - " + named + " > out"},
                                dir.Path(), logs.Path());
                const ProgramResult joined = join.Wait();
                const bool whole = ReadFile(dir / "out") == original;
                if (!damaged) {
                    EXPECT_EQ(joined.status, 0) << joined.err;
                    EXPECT_TRUE(whole);
                    continue;
                }
                EXPECT_EQ(joined.status, 1) << joined.err;
                EXPECT_FALSE(whole);
                EXPECT_TRUE(joined.err.starts_with("tavrin: ")) << joined.err;
                EXPECT_NE(joined.err.find(list.err), std::string::npos) << joined.err;
            }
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
