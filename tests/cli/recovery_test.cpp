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
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::LinesOf;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr std::size_t kPieceSize = 250000;

bool Par2Available() {
    return std::system("command -v par2 >/dev/null 2>&1") == 0;
}

// Runs par2 in the folder; its exit status.
int Par2(const std::string& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir + "' && par2 " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    const struct {
        std::vector<std::string> arguments;
        std::string err;  // its first line
    } cases[] = {
        {{"split", "-b", "20", "--recovery", "10", "movie.avi"},
         "tavrin: Too many pieces for recovery data: at most 32768."},
        {{"split", "-n", "40000", "--recovery", "10", "movie.avi"},
         "tavrin: Too many pieces for recovery data: at most 32768."},
        {{"split", "-n", "4", "--recovery", "0", "movie.avi"},
         "tavrin: --recovery: PERCENT must be a whole number from 1 to 100 (10 or 10%), not "
         "\"0\""},
        {{"split", "-n", "4", "--recovery", "101%", "movie.avi"},
         "tavrin: --recovery: PERCENT must be a whole number from 1 to 100 (10 or 10%), not "
         "\"101%\""},
        {{"split", "-n", "4", "--recovery", "ten", "movie.avi"},
         "tavrin: --recovery: PERCENT must be a whole number from 1 to 100 (10 or 10%), not "
         "\"ten\""},
        {{"split", "-l", "4", "--recovery", "10", "movie.avi"}, "tavrin: -l excludes --recovery"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2] + " " + c.arguments[4]);
        const Received r(c.arguments);
        EXPECT_EQ(r.result.status, 2);
        EXPECT_EQ(LinesOf(r.result.err).front(), c.err);
        EXPECT_EQ(r.result.out, "");
        EXPECT_TRUE(fs::is_empty(r.root / "recv"));
    }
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

// Makes every recovery file name a piece by a path that leaves the folder,
// as someone else's recovery data might: the packets stay intact.
void NameOutsideTheFolder(const Received& r, const std::string& name) {
    const std::string crafted = "../" + name.substr(3);
    const std::string magic("PAR2\0PKT", 8);
    for (const std::string& file : r.recovery) {
        std::string bytes = ReadFile(file);
        for (std::size_t at = bytes.find(name); at != std::string::npos;
             at = bytes.find(name, at + 1)) {
            const std::size_t packet = bytes.rfind(magic, at);
            std::size_t length = 0;
            for (int i = 7; i >= 0; --i) {
                length = length << 8 | static_cast<unsigned char>(bytes[packet + 8 + i]);
            }
            bytes.replace(at, crafted.size(), crafted);
            const Md5Digest digest = Md5Of(bytes.data() + packet + 32, length - 32);
            bytes.replace(packet + 16, 16, reinterpret_cast<const char*>(digest.data()), 16);
        }
        WriteFile(file, bytes);
    }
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

}  // namespace
}  // namespace tavrin
