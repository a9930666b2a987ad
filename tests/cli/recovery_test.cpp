// Recovery data from the command line: a split that adds it, and joins,
// checks and repairs that use it; Debian's par2 reads ours, and we read its.
// The par2 cases are skipped where par2 is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ops/checksums/md5.h"
#include "tests/cli/program_run.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/par2_program.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Par2;
using testing::Par2Available;
using testing::LinesOf;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr std::size_t kPieceSize = 250000;

// Bytes overwritten with their complement.
void Damage(const std::string& path, std::size_t offset, std::size_t count) {
    std::string bytes = ReadFile(path);
    for (std::size_t i = offset; i < offset + count; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    WriteFile(path, bytes);
}

// The names in a folder with their contents, to tell that nothing changed.
std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        contents.emplace_back(entry.path().string(),
                              entry.is_regular_file() ? ReadFile(entry.path().string()) : "");
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

// movie.avi split with recovery data into four pieces of 250,000 bytes
// (100 blocks of 2,500 each) and 120 recovery blocks (30 %), as received:
// root/recv holds the pieces, the recovery files and the manifest; root/here
// is the current folder of a join.
struct Received {
    explicit Received(const std::vector<std::string>& split = {"split", "-n", "4", "--recovery",
                                                               "30%", "movie.avi"}) {
        fs::create_directory(root / "recv");
        fs::create_directory(root / "here");
        WriteFile(root / "recv/movie.avi", original);
        fs::permissions(root / "recv/movie.avi", fs::perms(0640));
        result = RunProgram(split, root / "recv", logs.Path());
        fs::remove(root / "recv/movie.avi");
        for (const std::string& line : LinesOf(result.out)) {
            if (line.ends_with(".sha256")) {
                manifest = line;
            } else if (line.ends_with(".par2")) {
                recovery.push_back(line);
            } else {
                pieces.push_back(line);
            }
        }
    }

    // Runs the program in here.
    ProgramResult Run(const std::vector<std::string>& arguments) const {
        return RunProgram(arguments, root / "here", logs.Path());
    }
    std::string Name(std::size_t piece) const { return fs::path(pieces[piece]).filename(); }
    std::string Original(std::size_t piece) const {
        return original.substr(piece * kPieceSize, kPieceSize);
    }

    const std::string original = PatternBytes(4 * kPieceSize, 5);
    TempDir root, logs;
    ProgramResult result;
    std::vector<std::string> pieces;    // 1- to 4-movie.avi-0-XYZ
    std::vector<std::string> recovery;  // the index first, then the volumes
    std::string manifest;
};

TEST(RecoveryCommandLineTest, ASplitWritesRecoveryFilesThatPar2RepairsWith) {
    const testing::ScopedUmask umask(022);
    Received r;
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_EQ(r.result.err, "tavrin: The recovery data can rebuild 1 lost piece.\n");
    // The pieces, the recovery files, the manifest last.
    const std::vector<std::string> lines = LinesOf(r.result.out);
    ASSERT_EQ(r.pieces.size(), 4u);
    ASSERT_GE(r.recovery.size(), 2u);
    EXPECT_EQ(lines.back(), r.manifest);
    EXPECT_EQ(lines[4], r.manifest.substr(0, r.manifest.size() - 7) + ".par2");
    for (const std::string& file : r.recovery) {
        EXPECT_LE(fs::file_size(file), kPieceSize) << file;
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640)) << file;
    }
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const std::string recv = r.root / "recv";
    EXPECT_EQ(Par2(recv, "verify '" + r.recovery.front() + "'"), 0);
    // A piece deleted, another damaged in its middle: par2 rebuilds both.
    fs::remove(r.pieces[1]);
    Damage(r.pieces[2], 120000, 2000);
    EXPECT_EQ(Par2(recv, "repair '" + r.recovery.front() + "'"), 0);
    EXPECT_TRUE(ReadFile(r.pieces[1]) == r.Original(1));
    EXPECT_TRUE(ReadFile(r.pieces[2]) == r.Original(2));
}

TEST(RecoveryCommandLineTest, RecoveryThatCannotBeMadeIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;  // its first line
    };
    std::vector<Case> cases = {
        {{"split", "-b", "20", "--recovery", "10%", "movie.avi"},
         "tavrin: Too many pieces for recovery data: at most 32768."},
        {{"split", "-n", "40000", "--recovery", "10", "movie.avi"},
         "tavrin: Too many pieces for recovery data: at most 32768."},
        // As many lost pieces as the split gives, or more.
        {{"split", "-n", "4", "--recovery", "4", "movie.avi"},
         "tavrin: --recovery 4: the split gives 4 pieces, so the recovery data can rebuild 1 to 3 "
         "lost pieces; give at most 3, or a percentage, as 10%"},
        {{"split", "-b", "300000", "--recovery", "9", "movie.avi"},
         "tavrin: --recovery 9: the split gives 4 pieces, so the recovery data can rebuild 1 to 3 "
         "lost pieces; give at most 3, or a percentage, as 10%"},
        {{"split", "-n", "2", "--recovery", "2", "movie.avi"},
         "tavrin: --recovery 2: the split gives 2 pieces, so the recovery data can rebuild 1 "
         "lost piece; give 1, or a percentage, as 10%"},
        {{"split", "-b", "1000000", "--recovery", "1", "movie.avi"},
         "tavrin: --recovery 1: the split gives 1 piece, and no lost piece can be rebuilt from "
         "the others; give a percentage, as --recovery 10%, or split into more pieces"},
        {{"split", "-l", "4", "--recovery", "10%", "movie.avi"}, "tavrin: -l excludes --recovery"},
    };
    // Neither form; "" was once taken as no recovery data.
    for (const std::string value : {"", "0", "101%", "0%", "ten", "%", "2.5", "10 %"}) {
        cases.push_back({{"split", "-n", "4", "--recovery", value, "movie.avi"},
                         "tavrin: --recovery: \"" + value +
                             "\" is neither N, the lost pieces the recovery data rebuilds (1 or "
                             "more, as 2), nor P%, a percentage of INPUT from 1 to 100 (as 10%)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2] + " " + c.arguments[4]);
        const Received r(c.arguments);
        EXPECT_EQ(r.result.status, 2);
        EXPECT_EQ(r.result.err.substr(0, r.result.err.find('\n')), c.err);
        EXPECT_EQ(r.result.out, "");
        EXPECT_TRUE(fs::is_empty(r.root / "recv"));
    }
}

// The largest pieces, as many as asked, deleted: the recovery data asked
// for that many lost pieces rebuilds them all, whether the pieces are of
// one size or the last is short.
TEST(RecoveryCommandLineTest, RecoveryForNLostPiecesRebuildsTheNLargest) {
    const struct {
        const char* how;  // -b or -n
        const char* size;
        std::size_t pieces;
        int lost;
    } cases[] = {
        {"-n", "4", 4, 1},
        {"-n", "7", 7, 2},  // the first one byte longer than the rest
        {"-b", "300000", 4, 3},
        {"-b", "110000", 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.size + ", " + std::to_string(c.lost) + " lost");
        Received r({"split", c.how, c.size, "--recovery", std::to_string(c.lost), "movie.avi"});
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        EXPECT_EQ(r.result.err, "tavrin: The recovery data can rebuild " + std::to_string(c.lost) +
                                    (c.lost == 1 ? " lost piece.\n" : " lost pieces.\n"));
        ASSERT_EQ(r.pieces.size(), c.pieces);
        std::vector<std::size_t> bySize(c.pieces);
        for (std::size_t k = 0; k < c.pieces; ++k) bySize[k] = k;
        std::stable_sort(bySize.begin(), bySize.end(), [&r](std::size_t a, std::size_t b) {
            return fs::file_size(r.pieces[a]) > fs::file_size(r.pieces[b]);
        });
        bySize.resize(static_cast<std::size_t>(c.lost));
        std::sort(bySize.begin(), bySize.end());
        std::string said;
        for (const std::size_t k : bySize) {
            fs::remove(r.pieces[k]);
            said += "tavrin: Piece \"" + r.Name(k) + "\" was rebuilt from the recovery data.\n";
        }
        const ProgramResult join = r.Run({"join", r.manifest});
        EXPECT_EQ(join.status, 0) << join.err;
        EXPECT_EQ(join.err, said);
        EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
    }
}

// Pieces of 32 KiB carry recovery files of their size; pieces too small to
// carry any get the fewest files, an index and one volume, and the split
// says so. par2 verifies either, and the largest piece lost is rebuilt.
TEST(RecoveryCommandLineTest, SmallPiecesGetRecoveryFilesPar2Verifies) {
    const struct {
        const char* size;
        std::size_t pieceSize;
        std::size_t inputSize;
        std::size_t pieces;
        bool fits;
    } cases[] = {
        {"32K", 32768, 62 * 32768 - 5000, 62, true},
        {"4K", 4096, 400000, 98, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir, logs;
        const std::string original = PatternBytes(c.inputSize, 9);
        WriteFile(dir / "data.bin", original);
        const ProgramResult split = RunProgram(
            {"split", "-b", c.size, "--recovery", "5%", "data.bin"}, dir.Path(), logs.Path());
        ASSERT_EQ(split.status, 0) << split.err;
        std::vector<std::string> pieces, recovery;
        for (const std::string& line : LinesOf(split.out)) {
            if (line.ends_with(".par2")) recovery.push_back(line);
            if (line.find("-data.bin-") != std::string::npos) pieces.push_back(line);
        }
        ASSERT_EQ(pieces.size(), c.pieces);
        const std::vector<std::string> said = LinesOf(split.err);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0].rfind("tavrin: The recovery data can rebuild ", 0), 0u) << split.err;
        if (c.fits) {
            EXPECT_EQ(said.size(), 1u) << split.err;
            ASSERT_GE(recovery.size(), 2u);
            for (const std::string& file : recovery) EXPECT_LE(fs::file_size(file), c.pieceSize);
        } else {
            EXPECT_EQ(recovery.size(), 2u);
            ASSERT_EQ(said.size(), 2u) << split.err;
            EXPECT_EQ(said[1].rfind("tavrin: The pieces are too small to carry recovery files of their "
                                    "size: the recovery data is an index and one volume of up "
                                    "to ",
                                    0),
                      0u)
                << said[1];
        }
        if (Par2Available()) {
            EXPECT_EQ(Par2(dir.Path(), "verify '" + recovery.front() + "'"), 0);
        }
        fs::remove(pieces.front());
        const ProgramResult repair =
            RunProgram({"repair", recovery.front()}, dir.Path(), logs.Path());
        EXPECT_EQ(repair.status, 0) << repair.err;
        EXPECT_TRUE(ReadFile(pieces.front()) == original.substr(0, c.pieceSize));
    }
}

// On a terminal the progress line counts the input once, to its size, and
// the recovery data after it as a stage of its own, to its own total.
TEST(RecoveryCommandLineTest, TheProgressLineCountsTheInputOnceThenTheRecoveryData) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "script is not installed";
    }
    TempDir dir, logs;
    WriteFile(dir / "movie.avi", PatternBytes(4 * kPieceSize, 2));
    // script gives the program a terminal, whose output lands in its stdout.
    testing::ProgramRun run(
        testing::ProgramRun::ShellLine{
            "script -qec 'tavrin split -b 250000 --recovery 30% movie.avi >/dev/null' /dev/null"},
        dir.Path(), logs.Path());
    const ProgramResult result = run.Wait();
    ASSERT_EQ(result.status, 0) << result.err;
    std::string line = result.out;
    std::replace(line.begin(), line.end(), '\r', '\n');
    EXPECT_NE(line.find("\ntavrin: 100%  976.56 KB of 976.56 KB"), std::string::npos) << line;
    EXPECT_NE(line.find("\ntavrin: recovery data: 100%  "), std::string::npos) << line;
    EXPECT_EQ(line.find("of 1.91 MB"), std::string::npos) << line;
}

// What happens to the pieces before the join, check or repair.
struct Harm {
    const char* what;
    std::function<void(const Received&)> apply;
    std::vector<std::size_t> lost;  // the pieces the recovery data rebuilds
};

const Harm kHarms[] = {
    {"a piece deleted", [](const Received& r) { fs::remove(r.pieces[1]); }, {1}},
    {"a piece damaged in its middle",
     [](const Received& r) { Damage(r.pieces[2], 125000, 3000); },
     {2}},
    {"one deleted, another damaged",
     [](const Received& r) {
         fs::remove(r.pieces[3]);
         Damage(r.pieces[0], 240000, 10);
     },
     {0, 3}},
};

TEST(RecoveryCommandLineTest, AJoinRebuildsALostPieceAndSaysSo) {
    for (const Harm& harm : kHarms) {
        for (const bool fromPieces : {false, true}) {
            SCOPED_TRACE(std::string(harm.what) + (fromPieces ? ", from the pieces" : ""));
            Received r;
            harm.apply(r);
            std::vector<std::string> arguments = {"join", r.manifest};
            if (fromPieces) {
                // The pieces that are there, as a shell pattern lists them.
                arguments = {"join", "-o", "movie.avi"};
                for (const std::string& piece : r.pieces) {
                    if (fs::exists(piece)) arguments.push_back(piece);
                }
            }
            const ProgramResult join = r.Run(arguments);
            EXPECT_EQ(join.status, 0) << join.err;
            std::string said;
            for (const std::size_t k : harm.lost) {
                said += "tavrin: Piece \"" + r.Name(k) + "\" was rebuilt from the recovery data.\n";
            }
            EXPECT_EQ(join.err, said);
            EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
        }
    }
}

TEST(RecoveryCommandLineTest, CheckSaysAndRepairRebuildsInPlaceKeepingTheDamagedPiece) {
    for (const Harm& harm : kHarms) {
        SCOPED_TRACE(harm.what);
        Received r;
        harm.apply(r);
        std::vector<std::string> damaged(4);
        for (std::size_t k = 0; k < 4; ++k) {
            if (fs::exists(r.pieces[k])) damaged[k] = ReadFile(r.pieces[k]);
        }
        std::string lines;
        for (std::size_t k = 0; k < 4; ++k) {
            const bool lost = std::count(harm.lost.begin(), harm.lost.end(), k) != 0;
            lines += r.pieces[k] + ": " +
                     (!lost                     ? "OK"
                      : fs::exists(r.pieces[k]) ? "damaged"
                                                : "missing") +
                     "\n";
        }
        // What the recovery data can do for all of them, last.
        lines +=
            r.recovery.front() + ": can rebuild " +
            (harm.lost.size() == 1 ? std::string("the lost piece")
                                   : "the " + std::to_string(harm.lost.size()) + " lost pieces") +
            "\n";
        const ProgramResult check = r.Run({"check", r.manifest});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.out, lines);

        const ProgramResult repair = r.Run({"repair", r.manifest});
        EXPECT_EQ(repair.status, 0) << repair.err;
        std::string out, err;
        for (const std::size_t k : harm.lost) {
            out += r.pieces[k] + "\n";
            err += "tavrin: Piece \"" + r.Name(k) + "\" was rebuilt from the recovery data.\n";
            if (!damaged[k].empty()) {
                err += "tavrin: The damaged piece is kept as \"" + r.Name(k) + ".damaged\".\n";
                EXPECT_TRUE(ReadFile(r.pieces[k] + ".damaged") == damaged[k]);
            }
        }
        EXPECT_EQ(repair.out, out);
        EXPECT_EQ(repair.err, err);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(ReadFile(r.pieces[k]) == r.Original(k));
        const ProgramResult again = r.Run({"repair", r.manifest});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, "tavrin: Every piece is intact: nothing was rebuilt.\n");
    }
}

TEST(RecoveryCommandLineTest, ADamagedPieceIsNeverKeptOverAFileOfItsName) {
    Received r;
    Damage(r.pieces[1], 1000, 1);
    WriteFile(r.pieces[1] + ".damaged", "mine");
    const auto before = Contents(r.root.Path());
    const ProgramResult repair = r.Run({"repair", r.pieces[0]});
    EXPECT_EQ(repair.status, 2);
    EXPECT_EQ(repair.err, "tavrin: \"" + r.pieces[1] +
                              ".damaged\" already exists: the damaged piece would be kept under "
                              "that name. Move it away first.\n");
    EXPECT_EQ(Contents(r.root.Path()), before);
}

// Two pieces' worth lost, one piece's worth of recovery data: every command
// says how many recovery blocks are lacking, and nothing is written.
TEST(RecoveryCommandLineTest, MoreLostThanTheDataCanRebuildIsAClearErrorAndNothingIsWritten) {
    const std::string lacking =
        "the recovery data cannot rebuild it: 80 recovery blocks are lacking";
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "damaged");
        Received r;
        for (const std::size_t k : {1, 2}) {
            if (deleted) {
                fs::remove(r.pieces[k]);
            } else {
                Damage(r.pieces[k], 0, kPieceSize);
            }
        }
        const std::string first = deleted ? "tavrin: Piece \"" + r.Name(1) + "\" is missing. "
                                          : "tavrin: Piece \"" + r.pieces[1] + "\" is damaged. ";
        const auto before = Contents(r.root.Path());
        const ProgramResult join = r.Run({"join", r.manifest});
        // Known before the join when a piece is missing, found by it when
        // damaged: the same error either way.
        EXPECT_EQ(join.status, 1);
        EXPECT_EQ(join.err, first + "T" + lacking.substr(1) + ".\n");
        const ProgramResult repair = r.Run({"repair", r.manifest});
        EXPECT_EQ(repair.status, 1);
        EXPECT_EQ(repair.err, first + "T" + lacking.substr(1) + ".\n");
        EXPECT_EQ(Contents(r.root.Path()), before);

        const ProgramResult check = r.Run({"check", r.manifest});
        EXPECT_EQ(check.status, 1);
        const std::string state = deleted ? ": missing\n" : ": damaged\n";
        EXPECT_EQ(check.out, r.pieces[0] + ": OK\n" + r.pieces[1] + state + r.pieces[2] + state +
                                 r.pieces[3] + ": OK\n" + r.recovery.front() +
                                 ": cannot rebuild the 2 lost pieces: 80 recovery blocks are "
                                 "lacking\n");
    }
}

TEST(RecoveryCommandLineTest, OurRepairAndJoinUseTheRecoveryFilesPar2Made) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    Received r;
    // par2's own files in place of ours, with our block size and count.
    const std::string index = r.recovery.front();
    for (const std::string& file : r.recovery) fs::remove(file);
    std::string names;
    for (const std::string& piece : r.pieces) names += " '" + piece + "'";
    ASSERT_EQ(Par2(r.root / "recv", "create -q -s2500 -c120 '" + index + "'" + names), 0);
    fs::remove(r.pieces[0]);
    Damage(r.pieces[3], 100000, 5000);
    const ProgramResult join = r.Run({"join", index});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
    const ProgramResult repair = r.Run({"repair", r.manifest});
    EXPECT_EQ(repair.status, 0) << repair.err;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(ReadFile(r.pieces[k]) == r.Original(k));
}

// A split made without its manifest: the recovery data is the contract.
TEST(RecoveryCommandLineTest, WithNoManifestTheRecoveryDataIsTheContract) {
    Received r({"split", "-n", "4", "--recovery", "30%", "--no-manifest", "movie.avi"});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(r.manifest.empty());  // none written
    fs::remove(r.pieces[1]);
    const std::string index = r.recovery.front();
    const ProgramResult check = r.Run({"check", index});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, r.pieces[0] + ": OK\n" + r.pieces[1] + ": missing\n" + r.pieces[2] +
                             ": OK\n" + r.pieces[3] + ": OK\n" + index +
                             ": can rebuild the lost piece\n");
    // Into the name the stem was made from.
    const ProgramResult join = r.Run({"join", index});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.err,
              "tavrin: Piece \"" + r.Name(1) + "\" was rebuilt from the recovery data.\n");
    EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
    // A piece damaged meanwhile is found against the recovery data's MD5.
    fs::remove(r.root / "here/movie.avi");
    Damage(r.pieces[3], 200000, 1);
    const ProgramResult repair = r.Run({"repair", r.recovery.back()});
    EXPECT_EQ(repair.status, 0) << repair.err;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(ReadFile(r.pieces[k]) == r.Original(k));
}

// Each occurrence of from in the recovery files made to, as someone else's
// recovery data might name its files: the packets stay intact.
void Rename(const std::vector<std::string>& files, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    const std::string magic("PAR2\0PKT", 8);
    for (const std::string& file : files) {
        std::string bytes = ReadFile(file);
        for (std::size_t at = bytes.find(from); at != std::string::npos;
             at = bytes.find(from, at + 1)) {
            const std::size_t packet = bytes.rfind(magic, at);
            std::size_t length = 0;
            for (int i = 7; i >= 0; --i) {
                length = length << 8 | static_cast<unsigned char>(bytes[packet + 8 + i]);
            }
            bytes.replace(at, to.size(), to);
            const Md5Digest digest = Md5Of(bytes.data() + packet + 32, length - 32);
            bytes.replace(packet + 16, 16, reinterpret_cast<const char*>(digest.data()), 16);
        }
        WriteFile(file, bytes);
    }
}

// Makes every recovery file name a piece by a path that leaves the folder,
// as someone else's recovery data might.
void NameOutsideTheFolder(const Received& r, const std::string& name) {
    Rename(r.recovery, name, "../" + name.substr(3));
}

TEST(RecoveryCommandLineTest, RecoveryDataNamingAPlaceChangesNothingOutsideItsFolder) {
    Received r;
    NameOutsideTheFolder(r, r.Name(1));
    fs::remove(r.pieces[1]);
    const auto before = Contents(r.root.Path());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"repair", r.manifest},
          {"join", r.manifest},
          {"join", r.recovery.front()},
          {"repair", r.recovery.front()},
          {"check", r.manifest}}) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        const ProgramResult run = r.Run(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("name a file outside their folder: \"../"), std::string::npos)
            << run.err;
        EXPECT_EQ(Contents(r.root.Path()), before);
    }
}

// The names in a folder with their times and contents, to tell that
// nothing was written, renamed or touched.
std::vector<std::string> StateOf(const std::string& folder) {
    std::vector<std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        state.push_back(entry.path().string() + " " +
                        std::to_string(entry.last_write_time().time_since_epoch().count()) + " " +
                        (entry.is_regular_file() ? ReadFile(entry.path().string()) : ""));
    }
    std::sort(state.begin(), state.end());
    return state;
}

// 5 % of recovery data: 20 recovery blocks, where a piece has 100.
const std::vector<std::string> kSmallRecovery = {"split",      "-n", "4",
                                                 "--recovery", "5%", "movie.avi"};

// A piece renamed beside the others, or a copy of it given with the set:
// its blocks are taken from there, so that recovery data too small to
// rebuild a piece is enough. The renamed file is left as it is.
TEST(RecoveryCommandLineTest, ARenamedPieceIsFoundByOurJoinAndRepairAndByPar2) {
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "a copy given with the manifest" : "renamed beside the others");
        Received r(kSmallRecovery);
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        ASSERT_EQ(r.result.err,
                  "tavrin: The recovery data can rebuild no whole lost piece, only damage of up "
                  "to 20 blocks of 2500 bytes.\n");
        const std::string renamed =
            given ? r.root / "here/copy of piece 3" : r.root / "recv/piece3.renamed";
        fs::rename(r.pieces[2], renamed);
        const auto written = fs::last_write_time(renamed);
        std::vector<std::string> join = {"join", r.manifest};
        if (given) join.push_back(renamed);
        const ProgramResult joined = r.Run(join);
        EXPECT_EQ(joined.status, 0) << joined.err;
        EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
        if (given) continue;
        const ProgramResult repair = r.Run({"repair", r.manifest});
        EXPECT_EQ(repair.status, 0) << repair.err;
        EXPECT_EQ(repair.out, r.pieces[2] + "\n");
        EXPECT_TRUE(ReadFile(r.pieces[2]) == r.Original(2));
        EXPECT_TRUE(ReadFile(renamed) == r.Original(2));
        EXPECT_EQ(fs::last_write_time(renamed), written);

        if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
        fs::remove(r.pieces[2]);
        EXPECT_EQ(Par2(r.root / "recv", "repair '" + r.recovery.front() + "' piece3.renamed"), 0);
        EXPECT_TRUE(ReadFile(r.pieces[2]) == r.Original(2));
    }
}

// Data moved within the pieces: found where it is by the rolling search,
// so that the few recovery blocks are spent on what is found nowhere.
TEST(RecoveryCommandLineTest, DataMovedWithinThePiecesIsRepairedByOursAndByPar2) {
    const Harm moved[] = {
        {"three pieces with 100 bytes inserted at their start",
         [](const Received& r) {
             for (const std::size_t k : {0, 1, 2}) {
                 WriteFile(r.pieces[k],
                           PatternBytes(100, 70 + static_cast<unsigned>(k)) + r.Original(k));
             }
         },
         {0, 1, 2}},
        {"a piece cut short at the front",
         [](const Received& r) { WriteFile(r.pieces[1], r.Original(1).substr(700)); },
         {1}},
    };
    for (const Harm& harm : moved) {
        for (const bool ours : {true, false}) {
            SCOPED_TRACE(std::string(harm.what) + (ours ? ", ours" : ", par2"));
            Received r(kSmallRecovery);
            harm.apply(r);
            if (!ours) {
                if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
                EXPECT_NE(Par2(r.root / "recv", "verify '" + r.recovery.front() + "'"), 0);
                EXPECT_EQ(Par2(r.root / "recv", "repair '" + r.recovery.front() + "'"), 0);
            } else {
                const ProgramResult check = r.Run({"check", r.manifest});
                EXPECT_EQ(check.status, 1);
                EXPECT_TRUE(check.out.ends_with(
                    r.recovery.front() + ": can rebuild " +
                    (harm.lost.size() == 1 ? std::string("the lost piece") : "the 3 lost pieces") +
                    "\n"))
                    << check.out;
                const ProgramResult repair = r.Run({"repair", r.manifest});
                EXPECT_EQ(repair.status, 0) << repair.err;
                for (const std::size_t k : harm.lost) {
                    EXPECT_TRUE(fs::exists(r.pieces[k] + ".damaged")) << k;
                }
            }
            for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(ReadFile(r.pieces[k]) == r.Original(k));
        }
    }
}

// Someone's "par2 create -r30 movie.par2 *-<stem>" beside a split made
// without recovery data serves its manifest; recovery files of other files
// there (the user's own, or the pieces mixed with one of them) are left
// alone: nothing of theirs is written, renamed or repaired.
TEST(RecoveryCommandLineTest, RecoveryFilesNamedOtherwiseServeTheManifestOnlyWhenOfItsPieces) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const struct {
        const char* what;
        const char* create;  // par2 create, besides dotfiles.par2
        bool used;
    } cases[] = {
        {"of the pieces", "create -q -r30 movie.par2 *-movie.avi-*", true},
        {"of nothing but the user's files", "", false},
        {"of the pieces and one of the user's files",
         "create -q -r30 mixed.par2 *-movie.avi-* .profile", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Received r({"split", "-n", "4", "movie.avi"});
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        ASSERT_TRUE(r.recovery.empty());
        const std::string recv = r.root / "recv";
        WriteFile(recv + "/.bashrc", PatternBytes(30000, 21));
        WriteFile(recv + "/.profile", PatternBytes(20000, 22));
        ASSERT_EQ(Par2(recv, "create -q -r10 dotfiles.par2 .bashrc .profile"), 0);
        if (*c.create) {
            ASSERT_EQ(Par2(recv, c.create), 0);
        }
        WriteFile(recv + "/.bashrc", "damaged, and not ours to mend");
        fs::remove(r.pieces[1]);
        const std::vector<std::string> before = StateOf(recv);

        // Named from its own folder, too.
        const ProgramResult check =
            RunProgram({"check", fs::path(r.manifest).filename().string()}, recv, r.logs.Path());
        const ProgramResult join = r.Run({"join", r.manifest});
        const ProgramResult repair = r.Run({"repair", r.manifest});
        std::vector<std::string> after = StateOf(recv);
        EXPECT_EQ(check.status, 1) << check.err;
        EXPECT_EQ(check.out.ends_with(": can rebuild the lost piece\n"), c.used) << check.out;
        if (c.used) {
            EXPECT_EQ(join.status, 0) << join.err;
            EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
            EXPECT_EQ(repair.status, 0) << repair.err;
            EXPECT_EQ(repair.out, r.pieces[1] + "\n");
            EXPECT_TRUE(ReadFile(r.pieces[1]) == r.Original(1));
            std::erase_if(after, [&](const std::string& s) { return s.starts_with(r.pieces[1]); });
        } else {
            EXPECT_EQ(join.status, 2);
            EXPECT_EQ(join.err, "tavrin: Piece \"" + r.Name(1) + "\" is missing.\n");
            EXPECT_EQ(repair.status, 2);
            EXPECT_TRUE(repair.err.starts_with("tavrin: No recovery data lies beside " +
                                               r.manifest + ", so nothing can be rebuilt"))
                << repair.err;
        }
        EXPECT_EQ(after, before);
    }
}

// par2 create -B: recovery files above the folder of the pieces (and their
// manifest), naming them "up/<piece>". Made to name them "../<piece>" or
// "/u/<piece>" instead, they are refused and nothing anywhere is touched.
TEST(RecoveryCommandLineTest, RecoveryFilesAboveThePiecesServeThemButNeverAPlaceOutside) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    for (const std::string place : {"up/", "../", "/u/"}) {
        SCOPED_TRACE(place);
        Received r({"split", "-n", "4", "movie.avi"});
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        const std::string recv = r.root / "recv";
        fs::create_directory(recv + "/up");
        for (std::string& piece : r.pieces) {
            const std::string moved = recv + "/up/" + fs::path(piece).filename().string();
            fs::rename(piece, moved);
            piece = moved;
        }
        const std::string manifest = recv + "/up/" + fs::path(r.manifest).filename().string();
        fs::rename(r.manifest, manifest);
        ASSERT_EQ(Par2(recv, "create -q -r30 -B'" + recv + "' set.par2 up/*-movie.avi-*"), 0);
        std::vector<std::string> recovery;
        for (const auto& entry : fs::directory_iterator(recv)) {
            if (entry.path().extension() == ".par2") recovery.push_back(entry.path().string());
        }
        for (std::size_t k = 0; k < 4; ++k) Rename(recovery, "up/" + r.Name(k), place + r.Name(k));
        fs::remove(r.pieces[1]);
        // Where "../" would lead, a file of the piece's name.
        WriteFile(r.root / r.Name(1), "mine");
        const std::vector<std::string> before = StateOf(r.root.Path());

        const ProgramResult join = r.Run({"join", recv + "/set.par2"});
        const ProgramResult repair = r.Run({"repair", recv + "/set.par2"});
        if (place == "up/") {
            EXPECT_EQ(join.status, 0) << join.err;
            EXPECT_TRUE(ReadFile(r.root / "here/movie.avi") == r.original);
            EXPECT_EQ(repair.status, 0) << repair.err;
            EXPECT_EQ(repair.out, r.pieces[1] + "\n");
            EXPECT_TRUE(ReadFile(r.pieces[1]) == r.Original(1));
            continue;
        }
        for (const ProgramResult& run : {join, repair}) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("name a file outside their folder: \"" + place),
                      std::string::npos)
                << run.err;
        }
        EXPECT_EQ(StateOf(r.root.Path()), before);
    }
}

}  // namespace
}  // namespace tavrin
