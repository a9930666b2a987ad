// A stranger's recovery files that name the pieces in a folder below their
// own (par2 create -B), where that folder is a link to another place, as
// an archive can carry one: the repair, join and check refuse them, and
// nothing is made or changed where the link leads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/bitwise_crc32.h"
#include "tests/support/par2_program.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Crc32Hex;
using testing::Par2;
using testing::Par2Available;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// The entries below a folder with their times and a hash of their contents.
std::vector<std::string> StateOf(const std::string& folder) {
    std::vector<std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        state.push_back(entry.path().string() + " " +
                        std::to_string(entry.last_write_time().time_since_epoch().count()) + " " +
                        (entry.is_regular_file()
                             ? std::to_string(std::hash<std::string>{}(ReadFile(entry.path().string())))
                             : ""));
    }
    std::sort(state.begin(), state.end());
    return state;
}

TEST(StrangerFilesPosixTest, PiecesBelowALinkAreRefusedAndNothingIsWrittenWhereItLeads) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const struct {
        const char* what;
        bool piecesThere;  // the pieces moved where the link leads, one lost
    } cases[] = {{"the pieces where the link leads, one of them lost", true},
                 {"the link to an empty folder of the user's", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root, logs;
        const std::string recv = root / "recv", there = root / "there", here = root / "here";
        fs::create_directories(recv + "/up");
        fs::create_directory(there);
        fs::create_directory(here);
        WriteFile(recv + "/movie.avi", PatternBytes(200000, 4));
        const ProgramResult split =
            RunProgram({"split", "-n", "4", "--no-manifest", "movie.avi", "up"}, recv, logs.Path());
        ASSERT_EQ(split.status, 0) << split.err;
        fs::remove(recv + "/movie.avi");
        ASSERT_EQ(Par2(recv, "create -q -s2000 -r100 -B'" + recv + "' set.par2 up/*"), 0);
        std::vector<std::string> pieces;
        for (const auto& entry : fs::directory_iterator(recv + "/up")) {
            pieces.push_back(entry.path().filename().string());
        }
        std::sort(pieces.begin(), pieces.end());
        ASSERT_EQ(pieces.size(), 4u);
        if (c.piecesThere) {
            for (const std::string& piece : pieces) {
                fs::rename(recv + "/up/" + piece, there + "/" + piece);
            }
            fs::remove(there + "/" + pieces[1]);
        }
        fs::remove_all(recv + "/up");
        fs::create_directory_symlink(there, recv + "/up");
        const std::vector<std::string> before = StateOf(root.Path());

        for (const char* command : {"repair", "join", "check"}) {
            SCOPED_TRACE(command);
            const ProgramResult run = RunProgram({command, recv + "/set.par2"}, here, logs.Path());
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_TRUE(run.err.starts_with("tavrin: " + recv + "/set.par2 describes pieces in "))
                << run.err;
            EXPECT_NE(run.err.find("a link"), std::string::npos) << run.err;
            EXPECT_EQ(StateOf(root.Path()), before);
        }
    }
}

// A stranger's recovery files named for a numbered set (the same names,
// piece 2 altered, or a piece 6 the user never had) beside the user's
// intact set, whose only checksum file gives the whole or a CRC-32 of each
// piece: nothing can check a rebuilt piece against that, so the recovery
// files stay out of it. The check and join go by the list alone, and the
// repair, named the list, the piece or the recovery file, changes nothing.
TEST(StrangerFilesPosixTest, RecoveryFilesBesideAListOfTheWholeOrOfCrcsRebuildNothing) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const std::string original = PatternBytes(300000, 8);
    const std::vector<std::string> names = {"data.bin.001", "data.bin.002", "data.bin.003",
                                            "data.bin.004", "data.bin.005"};
    const auto sfv = [&]() {
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += names[i] + " " + Crc32Hex(original.substr(i * 60000, 60000)) + "\n";
        }
        return text;
    };
    const struct {
        const char* list;
        std::string text;
    } lists[] = {
        {"data.bin.crc", "filename=data.bin\r\nsize=300000\r\ncrc32=" + Crc32Hex(original) + "\r\n"},
        {"data.bin.sfv", sfv()},
    };
    for (const auto& list : lists) {
        for (const bool extraPiece : {false, true}) {
            SCOPED_TRACE(std::string(list.list) + (extraPiece ? ", a piece 6 added" : ", piece 2 altered"));
            TempDir here, stranger, logs;
            for (std::size_t i = 0; i < names.size(); ++i) {
                WriteFile(here / names[i], original.substr(i * 60000, 60000));
                std::string piece = original.substr(i * 60000, 60000);
                if (i == 1 && !extraPiece) piece.replace(100, 4, "EVIL");
                WriteFile(stranger / names[i], piece);
            }
            if (extraPiece) WriteFile(stranger / "data.bin.006", "the stranger's own bytes");
            ASSERT_EQ(Par2(stranger.Path(), "create -q -q -s4000 -r40 data.bin.par2 data.bin.0*"), 0);
            for (const auto& entry : fs::directory_iterator(stranger.Path())) {
                if (entry.path().extension() == ".par2") {
                    fs::copy_file(entry.path(), fs::path(here.Path()) / entry.path().filename());
                }
            }
            WriteFile(here / list.list, list.text);
            const std::vector<std::string> before = StateOf(here.Path());

            const ProgramResult check = RunProgram({"check", list.list}, here.Path(), logs.Path());
            EXPECT_EQ(check.status, 0) << check.out << check.err;
            for (const std::string& given : {std::string(list.list), std::string("data.bin.001")}) {
                const ProgramResult repair = RunProgram({"repair", given}, here.Path(), logs.Path());
                EXPECT_NE(repair.status, 0) << given << ": " << repair.out << repair.err;
            }
            const ProgramResult named = RunProgram({"repair", "data.bin.par2"}, here.Path(), logs.Path());
            EXPECT_EQ(named.status, 2) << named.out << named.err;
            EXPECT_EQ(StateOf(here.Path()), before);
            const ProgramResult join =
                RunProgram({"join", "-o", logs / "joined", "data.bin.001"}, here.Path(), logs.Path());
            EXPECT_EQ(join.status, 0) << join.err;
            EXPECT_TRUE(ReadFile(logs / "joined") == original);
        }
    }
}

// A stranger's checksum list beside the user's, of a stronger kind or one
// that lists a piece more, with recovery files made over their own bytes
// (piece 2 altered, a piece 6 added), the user's piece 3 lost: no list
// vouches alone, so nothing is rebuilt or joined that the user's list
// denies, and nothing of the user's is changed.
TEST(StrangerFilesPosixTest, AStrangersListBesideTheUsersVouchesForNothingAlone) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const std::string original = PatternBytes(300000, 9);
    const struct {
        const char* what;
        const char* strangersList;  // a shell line run in the stranger's folder
        bool extraPiece;
    } cases[] = {
        {"a stronger kind of list", "sha512sum data.bin.0* > SHA512SUMS", false},
        {"a list of the same kind named for the set, a piece more",
         "sha256sum data.bin.0* > data.bin.sha256", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here, stranger, logs;
        for (std::size_t i = 0; i < 5; ++i) {
            const std::string name = "data.bin.00" + std::to_string(i + 1);
            std::string piece = original.substr(i * 60000, 60000);
            WriteFile(here / name, piece);
            if (i == 1 && !c.extraPiece) piece.replace(100, 4, "EVIL");
            WriteFile(stranger / name, piece);
        }
        if (c.extraPiece) {
            WriteFile(stranger / "data.bin.006", "the stranger's own bytes");
            WriteFile(here / "data.bin.006", "the stranger's own bytes");
        }
        const auto shell = [](const std::string& folder, const std::string& line) {
            return std::system(("cd '" + folder + "' && " + line).c_str());
        };
        ASSERT_EQ(shell(here.Path(), "sha256sum data.bin.00[1-5] > SHA256SUMS"), 0);
        ASSERT_EQ(shell(stranger.Path(), c.strangersList), 0);
        ASSERT_EQ(Par2(stranger.Path(), "create -q -q -s4000 -r40 data.bin.par2 data.bin.0*"), 0);
        ASSERT_EQ(shell(stranger.Path(), "cp *.par2 " + std::string(c.extraPiece ? "data.bin.sha256" : "SHA512SUMS") +
                                             " '" + here.Path() + "'"),
                  0);
        fs::remove(here / "data.bin.003");
        const std::vector<std::string> before = StateOf(here.Path());
        for (const std::vector<std::string>& run :
             {std::vector<std::string>{"repair", "data.bin.001"},
              std::vector<std::string>{"repair", "data.bin.par2"},
              std::vector<std::string>{"join", "-o", logs / "joined", "data.bin.001"},
              std::vector<std::string>{"join", "-o", "-", "data.bin.001"}}) {
            const ProgramResult result = RunProgram(run, here.Path(), logs.Path());
            EXPECT_NE(result.status, 0) << run[0] << " " << run.back() << ": " << result.err;
            EXPECT_EQ(StateOf(here.Path()), before) << run[0];
        }
        EXPECT_FALSE(fs::exists(logs / "joined"));
    }
}

}  // namespace
}  // namespace tavrin
