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
#include "tests/support/par2_program.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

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

}  // namespace
}  // namespace tavrin
