// "tavrin split --numbered": sets others join (cat, 7-Zip, file managers'
// .crc) that our join, check and repair read as our own; a damaged piece
// caught; a taken name refused with nothing written; more than 999 pieces
// in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/bitwise_crc32.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Crc32Hex;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// Asks the shell whether the program is on PATH via command -v. Any nonzero result, including a
// failure of the shell itself, counts as absent.
bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Sorted file names, so two listings of a folder compare equal whatever order the directory gives
// them in.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Overwrites the byte at offset 7 of the second piece with Z in place. conv=notrunc keeps the
// piece's length, so only its content shows the damage, not its size.
constexpr const char* kDamage = "printf Z | dd of=data.bin.002 bs=1 seek=7 conv=notrunc 2>/dev/null";

// One scenario: a split, an optional tamper, then a run whose status and output are checked. All
// three are shell lines run in the folder of data.bin.
struct Case {
    const char* label;
    const char* needs;   // a program beyond coreutils; "" for none
    const char* split;   // the tavrin split line, in the folder of data.bin
    const char* tamper;  // a shell line; "" for none
    const char* run;     // then this
    int status;
    const char* says;  // a part of what it says (either output); "" for anything
};

std::vector<Case> Cases() {
    // With the 100000-byte input from RunCases, pieces of 30000 give four: data.bin.001 to .003 of
    // 30000 bytes and .004 of 10000, beside data.bin.sha256 and data.bin.crc.
    const char* const bySize = "tavrin split -b 30000 --numbered --crc data.bin";
    // The run lines rely on the set's names: data.bin.0* takes only the numbered pieces, and the
    // .crc's value is read with its CR stripped because its lines end in CR LF.
    return {
        {"cat of the pieces gives the original", "", bySize, "", "cat data.bin.0* | cmp - data.bin",
         0, ""},
        {"into a number of pieces, for cat", "", "tavrin split -n 5 --numbered data.bin", "",
         "test -e data.bin.005 && ! test -e data.bin.006 && cat data.bin.0* | cmp - data.bin", 0,
         ""},
        {"7-Zip combines the pieces as its volumes", "7z", bySize, "",
         "mkdir x && 7z x -ox data.bin.001 >/dev/null && cmp x/data.bin data.bin", 0, ""},
        {"7-Zip's CRC-32 of the original is the .crc's", "7z", bySize, "",
         "7z h -scrcCRC32 data.bin | grep -i \"^CRC32 *for data: *$(sed -n 's/^crc32=//p' "
         "data.bin.crc | tr -d '\\r')$\"",
         0, ""},
        {"our join of the first piece, verified", "", bySize, "",
         "mkdir x && cd x && tavrin join ../data.bin.001 && cmp data.bin ../data.bin", 0, ""},
        {"our join of a glob of the whole set", "", bySize, "",
         "tavrin join -o out data.bin.* && cmp out data.bin", 0, ""},
        {"our check of the manifest", "", bySize, "", "tavrin check data.bin.sha256", 0,
         "data.bin.004: OK"},
        {"our check of the .crc", "", bySize, "", "tavrin check data.bin.crc", 0,
         "(the pieces joined): OK"},
        {"sha256sum checks the manifest too", "", bySize, "", "sha256sum -c data.bin.sha256", 0,
         "data.bin: OK"},
        {"a damaged piece: the check fails", "", bySize, kDamage, "tavrin check data.bin.sha256",
         1, "data.bin.002: damaged"},
        {"a damaged piece: the .crc's check fails", "", bySize, kDamage,
         "tavrin check data.bin.crc", 1, "damaged"},
        {"a damaged piece: the join fails, writing nothing", "", bySize, kDamage,
         "tavrin join -o out data.bin.001; s=$?; test ! -e out && exit $s", 1,
         "data.bin.002\" is damaged"},
        {"standard input under --name", "",
         "mkdir sub && tavrin split -b 30000 --numbered --crc --name data.bin - sub < data.bin", "",
         "cat sub/data.bin.0* | cmp - data.bin && tavrin check sub/data.bin.crc && "
         "tavrin check sub/data.bin.sha256",
         0, ""},
        {"recovery files named for the input, which par2 verifies", "par2",
         "tavrin split -b 30000 --numbered --recovery 40% data.bin", kDamage,
         "par2 r -q -t1 data.bin.par2 >/dev/null && sha256sum -c data.bin.sha256", 0, ""},
    };
}

void RunCases(const std::vector<Case>& cases) {
    // The same input for every case, so the byte counts assumed in the case lists hold throughout.
    const std::string original = PatternBytes(100000, 21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A case whose tool is not installed is reported on standard error in gtest's style and
        // skipped, not failed, so the other cases still run.
        if (*c.needs != '\0' && !HasProgram(c.needs)) {
            std::fprintf(stderr, "[  SKIPPED ] %s: %s is not installed\n", c.label, c.needs);
            continue;
        }
        // Each case gets its own folders, so nothing left by an earlier case can satisfy or break
        // a later one.
        TempDir here, logs;
        WriteFile(here / "data.bin", original);
        const auto shell = [&](const std::string& line) {
            ProgramRun run(ProgramRun::ShellLine{line}, here.Path(), logs.Path());
            return run.Wait();
        };
        const ProgramResult split = shell(c.split);
        // ASSERT inside this void helper returns from RunCases, so a split that fails also ends
        // all the remaining cases.
        ASSERT_EQ(split.status, 0) << split.err;
        // A case with no tamper counts as status 0. Otherwise the tamper must succeed before the
        // run's result means anything.
        ASSERT_EQ(*c.tamper == '\0' ? 0 : shell(c.tamper).status, 0);
        const ProgramResult result = shell(c.run);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        const std::string said = result.out + result.err;
        // says is searched for in standard output and standard error together, since the run lines
        // mix tavrin with cmp, par2, 7z and sha256sum.
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

TEST(NumberedSplitCommandTest, SetsOthersJoinAndOursVerify) {
    RunCases(Cases());
}

// A numbered set with recovery files beside it, ours or Debian's par2's
// over GNU split's pieces and a SHA256SUMS: a lost or damaged piece is
// rebuilt by the join, the repair, and said rebuildable by the check,
// whichever of the set's files is named. The original is "orig".
std::vector<Case> RecoveryCases() {
    // Renaming the input to orig lets a join write data.bin without a clash and be compared
    // against orig.
    const char* const ours =
        "tavrin split -b 30000 --numbered --recovery 1 data.bin >/dev/null && mv data.bin orig";
    // GNU split makes 9000-byte pieces from data.bin.001: 100000 bytes give eleven of 9000 and a
    // twelfth of 1000, so data.bin.012 is the last. par2 then covers them with 1000-byte blocks at
    // 10% redundancy, and SHA256SUMS lists them.
    const char* const par2s =
        "split -b 9000 -d -a3 --numeric-suffixes=1 data.bin data.bin. && mv data.bin orig && "
        "sha256sum data.bin.0* > SHA256SUMS && par2 create -q -s1000 -r10 data.bin.par2 "
        "data.bin.0* "
        ">/dev/null";
    // Removing the second piece leaves a gap that only the recovery files can fill.
    const char* const lose = "rm data.bin.002";
    // The repairs cat data.bin.0[0-9][0-9], which matches just the numbered pieces and leaves out
    // the manifest, the par2 files and a kept data.bin.002.damaged. At -b 25000 the input fills
    // four pieces exactly, and the set still has an empty fifth, data.bin.005, which repair must
    // recreate empty. GNU split's default names for twelve pieces run xaa to xal, all matched by
    // xa?.
    return {
        {"lost: the join of a piece", "", ours, lose,
         "tavrin join data.bin.001 && cmp data.bin orig", 0, "\"data.bin.002\" was rebuilt"},
        {"lost: the join of a glob, recovery files and all", "", ours, lose,
         "tavrin join -o x data.bin.* && cmp x orig", 0, "\"data.bin.002\" was rebuilt"},
        {"lost: the join of the index", "", ours, lose,
         "tavrin join data.bin.par2 && cmp data.bin orig", 0, "\"data.bin.002\" was rebuilt"},
        {"lost: the check of the manifest", "", ours, lose, "tavrin check data.bin.sha256", 1,
         "data.bin.par2: can rebuild the lost piece"},
        {"lost: the check of the index", "", ours, lose, "tavrin check data.bin.par2", 1,
         "data.bin.par2: can rebuild the lost piece"},
        {"lost: the repair of the manifest", "", ours, lose,
         "tavrin repair data.bin.sha256 && cat data.bin.0[0-9][0-9] | cmp - orig", 0,
         "\"data.bin.002\" was rebuilt"},
        {"damaged: the join", "", ours, kDamage, "tavrin join -o x data.bin.001 && cmp x orig", 0,
         "\"data.bin.002\" was rebuilt"},
        {"damaged: the check", "", ours, kDamage, "tavrin check data.bin.sha256", 1,
         "data.bin.par2: can rebuild the lost piece"},
        {"damaged: the repair of the index", "", ours, kDamage,
         "tavrin repair data.bin.par2 && cat data.bin.0[0-9][0-9] | cmp - orig", 0,
         "kept as \"data.bin.002.damaged\""},
        {"an even split's empty last piece lost: the check", "",
         "tavrin split -b 25000 --numbered --recovery 40% data.bin >/dev/null && mv data.bin orig",
         "rm data.bin.005", "tavrin check data.bin.sha256", 1,
         "data.bin.par2: can rebuild the lost piece"},
        {"an even split's empty last piece lost: the repair", "",
         "tavrin split -b 25000 --numbered --recovery 40% data.bin >/dev/null && mv data.bin orig",
         "rm data.bin.005",
         "tavrin repair data.bin.sha256 && test -f data.bin.005 && ! test -s data.bin.005", 0,
         "\"data.bin.005\" was rebuilt"},
        {"par2's: the join", "par2", par2s, lose, "tavrin join data.bin.001 && cmp data.bin orig",
         0, "\"data.bin.002\" was rebuilt"},
        {"par2's: the check of the list", "par2", par2s, lose, "tavrin check SHA256SUMS", 1,
         "data.bin.par2: can rebuild the lost piece"},
        {"par2's with no list, the last piece lost: the join", "par2",
         "split -b 9000 -d -a3 --numeric-suffixes=1 data.bin data.bin. && mv data.bin orig && "
         "par2 create -q -s1000 -r10 data.bin.par2 data.bin.0* >/dev/null",
         "rm data.bin.012", "tavrin join data.bin.001 && cmp data.bin orig", 0,
         "\"data.bin.012\" was rebuilt"},
        {"par2's named otherwise over GNU split's names, with a list: the join", "par2",
         "split -b 9000 data.bin && mv data.bin orig && sha256sum xa? > SHA256SUMS && "
         "par2 create -q -s1000 -r10 backup.par2 xa? >/dev/null",
         "rm xab", "tavrin join -o out xaa && cmp out orig", 0, "\"xab\" was rebuilt"},
        {"par2's: the repair of the index", "par2", par2s, kDamage,
         "tavrin repair data.bin.par2 && cat data.bin.0[0-9][0-9] | cmp - orig", 0,
         "\"data.bin.002\" was rebuilt"},
    };
}

TEST(NumberedSplitCommandTest, RecoveryFilesBesideRebuildLostPieces) {
    RunCases(RecoveryCases());
}

// Recovery files named for the set that describe another file too are
// none of its: nothing is rebuilt from them, nothing written or touched,
// and naming them says what they are.
TEST(NumberedSplitCommandTest, RecoveryFilesOfOtherFilesAreLeftAlone) {
    // GTEST_SKIP marks the test skipped rather than failed when par2 is absent.
    if (!HasProgram("par2")) GTEST_SKIP() << "par2 is not installed";
    TempDir here, logs;
    WriteFile(here / "data.bin", PatternBytes(100000, 26));
    WriteFile(here / "notes.txt", PatternBytes(40000, 27));
    const auto shell = [&](const std::string& line) {
        ProgramRun run(ProgramRun::ShellLine{line}, here.Path(), logs.Path());
        return run.Wait();
    };
    // The par2 set named data.bin.par2 covers data.bin.002 and notes.txt, a file outside the set.
    // Both are then removed, so the recovery data describes more than the set's own pieces.
    ASSERT_EQ(
        shell("tavrin split -b 30000 --numbered data.bin >/dev/null && mv data.bin orig && "
              "par2 create -q -s4000 -r100 data.bin.par2 data.bin.002 notes.txt >/dev/null && "
              "rm notes.txt data.bin.002")
            .status,
        0);
    // Records each name with its modification time, so the comparison after each run catches any
    // file written, removed or touched.
    const auto state = [&] {
        std::vector<std::string> files;
        for (const std::string& name : NamesIn(here.Path())) {
            files.push_back(
                name + " " +
                std::to_string(fs::last_write_time(here / name).time_since_epoch().count()));
        }
        return files;
    };
    const std::vector<std::string> before = state();
    // Every run ends with status 2 and a message naming the problem. The join of .001 reports only
    // the missing piece, since the index beside it is not the set's.
    const struct {
        const char* run;
        int status;
        const char* says;
    } runs[] = {
        {"tavrin join data.bin.001", 2, "data.bin.002\" is missing"},
        {"tavrin join -o x data.bin.*", 2, "data.bin.par2\" does not describe the pieces given"},
        {"tavrin repair data.bin.sha256", 2, "No recovery data lies beside"},
        {"tavrin repair data.bin.par2", 2, "data.bin.par2 does not describe the pieces of one"},
        {"tavrin check data.bin.par2", 2, "data.bin.par2 does not describe the pieces of one"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        const ProgramResult result = shell(r.run);
        EXPECT_EQ(result.status, r.status) << result.err;
        EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
        // Each run is compared against the state before the first run, not against the state after
        // the previous one.
        EXPECT_EQ(state(), before);
    }
}

// A numbered piece moved elsewhere, named after the set's file: repair
// reads it for the lost blocks, so recovery data far too little for a
// whole piece brings it back under its own name, whichever of the set's
// files names the set; the file it came from stays as it was.
TEST(NumberedSplitCommandTest, RepairReadsTheFilesGivenAfterTheSetForLostBlocks) {
    // 150000 bytes in pieces of 30000 give five pieces. data.bin.003 holds bytes 60000 to 89999,
    // the range checked after the repair.
    const std::string original = PatternBytes(150000, 28);
    // The set is named by its manifest, its first piece and its index in turn, and each must lead
    // repair to the same set.
    for (const char* named : {"data.bin.sha256", "data.bin.001", "data.bin.par2"}) {
        SCOPED_TRACE(named);
        TempDir here, logs;
        WriteFile(here / "data.bin", original);
        const auto shell = [&](const std::string& line) {
            ProgramRun run(ProgramRun::ShellLine{line}, here.Path(), logs.Path());
            return run.Wait();
        };
        // 5% recovery data is too little to rebuild a whole 30000-byte piece. The third piece is
        // moved to x/num3.bin, outside the set's names.
        ASSERT_EQ(shell("tavrin split -b 30000 --numbered --recovery 5% data.bin >/dev/null && "
                        "mv data.bin orig && mkdir x && mv data.bin.003 x/num3.bin")
                      .status,
                  0);
        // Without the moved file, repair fails with status 1.
        const ProgramResult alone = shell(std::string("tavrin repair ") + named);
        EXPECT_EQ(alone.status, 1) << alone.err;
        // Naming x/num3.bin after the set lets repair read the lost blocks from it. data.bin.003
        // comes back, and num3.bin keeps the same bytes.
        const ProgramResult repair = shell(std::string("tavrin repair ") + named + " x/num3.bin");
        EXPECT_EQ(repair.status, 0) << repair.err;
        EXPECT_TRUE(ReadFile(here / "data.bin.003") == original.substr(60000, 30000));
        EXPECT_TRUE(ReadFile(here / "x/num3.bin") == original.substr(60000, 30000));
    }
}

TEST(NumberedSplitCommandTest, TheCrcFileIsTheFileManagersForm) {
    // 77777 bytes is not a multiple of 10000, so the last piece is short, yet the .crc must
    // describe the whole input.
    const std::string original = PatternBytes(77777, 22);
    TempDir here, logs;
    WriteFile(here / "data.bin", original);
    ProgramRun run(ProgramRun::ShellLine{"tavrin split -b 10000 --numbered --crc data.bin"},
                   here.Path(), logs.Path());
    ASSERT_EQ(run.Wait().status, 0);
    // The .crc holds three CR LF lines: the input's name, its size in bytes, and its CRC-32 in
    // hexadecimal as Crc32Hex computes it over the original.
    EXPECT_EQ(ReadFile(here / "data.bin.crc"),
              "filename=data.bin\r\nsize=77777\r\ncrc32=" + Crc32Hex(original) + "\r\n");
}

TEST(NumberedSplitCommandTest, ATakenNameIsRefusedWithNothingWritten) {
    // Each of four names the split would make, pieces and side files alike, is taken in turn.
    for (const char* taken : {"data.bin.003", "data.bin.sha256", "data.bin.crc", "data.bin.par2"}) {
        SCOPED_TRACE(taken);
        TempDir here, logs;
        WriteFile(here / "data.bin", PatternBytes(100000, 23));
        WriteFile(here / taken, "earlier");
        // The listing before the run must match the one after it exactly, so split wrote no piece
        // or side file before noticing the taken name, even when that name comes late in the set,
        // as data.bin.003 does.
        const std::vector<std::string> before = NamesIn(here.Path());
        ProgramRun run(
            ProgramRun::ShellLine{"tavrin split -b 30000 --numbered --crc --recovery 10% data.bin"},
            here.Path(), logs.Path());
        const ProgramResult result = run.Wait();
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The message gives the taken file's full path and, below, what to do about it.
        EXPECT_NE(result.err.find("tavrin: \"" + (here / taken) + "\" is already there"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("move it away, or name another folder"), std::string::npos)
            << result.err;
        EXPECT_EQ(NamesIn(here.Path()), before);
        // The earlier file keeps its content.
        EXPECT_EQ(ReadFile(here / taken), "earlier");
    }
}

TEST(NumberedSplitCommandTest, OptionsAreRefusedWhereTheyDoNotApply) {
    TempDir here, logs;
    WriteFile(here / "data.bin", PatternBytes(1000, 24));
    // --crc without --numbered, and -l together with --numbered, are each refused.
    for (const char* line : {"tavrin split -b 300 --crc data.bin",
                             "tavrin split -l 10 --numbered data.bin"}) {
        SCOPED_TRACE(line);
        ProgramRun run(ProgramRun::ShellLine{line}, here.Path(), logs.Path());
        const ProgramResult result = run.Wait();
        EXPECT_EQ(result.status, 2);
        // rfind at position 0 checks that standard error begins with "tavrin: ".
        EXPECT_EQ(result.err.rfind("tavrin: ", 0), 0u) << result.err;
        // Only data.bin remains, so the refusal came before any piece was written.
        EXPECT_EQ(NamesIn(here.Path()), std::vector<std::string>{"data.bin"});
    }
}

TEST(NumberedSplitCommandTest, MoreThan999PiecesStayInOrderForUsAndForOthers) {
    // 1500 bytes allow 1200 pieces with -n 1200 and one-byte pieces with -b 1, both well past 999.
    const std::string original = PatternBytes(1500, 25);
    struct Way {
        const char* split;
        const char* first;
        const char* last;
    };
    // A file's count is known first: four digits for all. A stream's is
    // not: its numbers widen as they grow, as 7-Zip's volumes do.
    const Way ways[] = {
        {"tavrin split -n 1200 --numbered --no-manifest data.bin", "data.bin.0001",
         "data.bin.1200"},
        {"tavrin split -b 1 --numbered --name data.bin - sub < data.bin", "data.bin.001",
         "data.bin.1501"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.split);
        TempDir here, logs;
        WriteFile(here / "data.bin", original);
        fs::create_directory(here / "sub");
        const auto shell = [&](const std::string& line) {
            ProgramRun run(ProgramRun::ShellLine{line}, here.Path(), logs.Path());
            return run.Wait();
        };
        // The stream way writes into sub and the file way beside data.bin; the folder is chosen by
        // how the split line ends.
        const std::string folder = std::string(way.split).ends_with("sub < data.bin") ? "sub" : ".";
        ASSERT_EQ(shell("mkdir -p sub && " + std::string(way.split) + " >/dev/null").status, 0);
        // With -n 1200 the names have four digits from data.bin.0001 on. The stream's names start
        // with three digits and go past .999 into four, up to data.bin.1501.
        const std::string at = here / folder;
        EXPECT_TRUE(fs::exists(at + "/" + way.first));
        EXPECT_TRUE(fs::exists(at + "/" + way.last));
        const std::string dir = folder + "/";
        // The join runs in a new folder j from the first piece alone, and must find the rest and
        // write data.bin there.
        EXPECT_EQ(shell("mkdir j && cd j && tavrin join ../" + dir + way.first +
                        " && cmp data.bin ../data.bin")
                      .status,
                  0);
        // 7-Zip is tried only where it is installed, and must unpack the same set from its first
        // volume.
        if (HasProgram("7z")) {
            EXPECT_EQ(shell("mkdir x && 7z x -ox " + dir + way.first +
                            " >/dev/null && cmp x/data.bin data.bin")
                          .status,
                      0);
        }
        // Only the file way's names have a single width. In the stream's set, data.bin.1000 would
        // sort before data.bin.101, so a glob would concatenate the pieces out of order.
        if (folder == ".") {
            // One width: the names sort in the order of their numbers.
            EXPECT_EQ(shell("cat data.bin.[0-9]* | cmp - data.bin").status, 0);
        }
    }
}

}  // namespace
}  // namespace tavrin
