// A split or a join killed outright (SIGKILL: nothing of ours runs after
// it) leaves no file under a piece's or the output's name that is not
// whole, and nothing else behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::ProgramResult;
using testing::ProgramRun;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr std::uintmax_t kPieceSize = std::uintmax_t{4} << 20;

// True once the process has a file open in folder other than those given.
bool WritesInto(pid_t pid, const std::string& folder, const std::vector<std::string>& inputs) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (error || target.rfind(folder + "/", 0) != 0) continue;
        bool input = false;
        for (const std::string& path : inputs) input = input || target == path;
        if (!input) return true;
    }
    return false;
}

TEST(KilledTest, ASplitKilledLeavesOnlyWholePieces) {
    TempDir dir, logs;
    testing::WriteFile(dir / "big.bin", "");
    fs::resize_file(testing::FsPath(dir / "big.bin"), 64 * kPieceSize);  // no need for real bytes
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ProgramRun split({"split", "-b", "4M", "big.bin"}, dir.Path(), logs.Path(), out[1]);
    ::close(out[1]);
    // Killed as soon as it says its first piece is whole: the next is being written.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
    }
    ::kill(split.Pid(), SIGKILL);
    const ProgramResult result = split.Wait();
    ::close(out[0]);
    ASSERT_EQ(result.status, 128 + SIGKILL);

    int pieces = 0;
    for (const std::string& name : dir.Entries()) {
        if (name == "big.bin") continue;
        EXPECT_NE(name.find("-big.bin-0-"), std::string::npos)
            << name;  // no temporary, no manifest
        EXPECT_EQ(name.find(".sha256"), std::string::npos) << name;
        EXPECT_EQ(fs::file_size(testing::FsPath(dir / name)), kPieceSize) << name;
        ++pieces;
    }
    EXPECT_GE(pieces, 1);
    EXPECT_LT(pieces, 64);  // killed part-way, or this proves nothing
}

TEST(KilledTest, AJoinKilledLeavesNoOutputAndNoTemporary) {
    TempDir dir, logs;
    testing::WriteFile(dir / "big.bin", "");
    fs::resize_file(testing::FsPath(dir / "big.bin"), 64 * kPieceSize);
    ProgramRun join({"join", "-o", "out.bin", "big.bin"}, dir.Path(), logs.Path());
    // Killed once it writes the joined file, wherever that is.
    const auto start = std::chrono::steady_clock::now();
    while (!WritesInto(join.Pid(), dir.Path(), {dir / "big.bin"})) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    ::kill(join.Pid(), SIGKILL);
    const ProgramResult result = join.Wait();
    ASSERT_EQ(result.status, 128 + SIGKILL) << "the join ended before it was killed";
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.bin"});
}

}  // namespace
}  // namespace tavrin
