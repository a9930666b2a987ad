// What every command says and how it ends, as a shell sees it: one exit
// status for each kind of end, the same for every command, and every line
// on standard error after the program's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/file_size_limit.h"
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

// Every line on standard error opens with the program's name.
void ExpectEveryLineNamesTheProgram(const std::string& err) {
    for (const std::string& line : LinesOf(err)) {
        EXPECT_EQ(line.rfind("tavrin: ", 0), 0u) << line;
    }
}

// A split of 300,000 bytes in 100 KiB pieces into work/set, with recovery
// data of a percentage unless 0: the paths printed, pieces first, the
// manifest last.
std::vector<std::string> SplitSet(const TempDir& work, int recoveryPercent) {
    fs::create_directory(work / "set");
    WriteFile(work / "set/in.bin", PatternBytes(300000));
    std::vector<std::string> split = {"split", "-b", "100K"};
    if (recoveryPercent > 0)
        split.insert(split.end(), {"--recovery", std::to_string(recoveryPercent) + "%"});
    split.push_back(work / "set/in.bin");
    const ProgramResult result = RunProgram(split, work.Path(), work.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    fs::remove(work / "set/in.bin");
    std::vector<std::string> printed;
    for (const std::string& line : LinesOf(result.out)) {
        if (!line.ends_with(".par2")) printed.push_back(line);
    }
    return printed;
}

// Bytes overwritten with their complement.
void Damage(const std::string& path) {
    std::string bytes = ReadFile(path);
    for (std::size_t i = 100; i < 200; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    WriteFile(path, bytes);
}

// A piece made as large as a stop needs to find the command still at work:
// sparse, so that it costs no disk space.
std::string Enlarged(const std::string& path) {
    fs::resize_file(path, std::uintmax_t{1} << 30);
    return path;
}

// Waits until the process has the file open, the sign that it is at work on
// it. A bound on the waiting, not on the program.
bool WaitUntilOpen(pid_t pid, const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    while (std::chrono::steady_clock::now() < giveUp) {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator(fds, error)) {
            if (fs::read_symlink(fd.path(), error) == path) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The names in a folder with their contents, to tell that nothing changed.
std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const bool file = entry.is_regular_file() && !entry.is_symlink();
        contents.emplace_back(entry.path().string(), file ? ReadFile(entry.path().string()) : "");
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

// What a case prepares in the work folder: the arguments, and for a stop
// the file to wait for.
struct Prepared {
    std::vector<std::string> arguments;
    std::string stopWhenOpen;  // empty: no stop
};

// Every command, a case for each way it can end.
TEST(CommandMessagesTest, EachCommandEndsWithTheStatusOfItsKindOfEnd) {
    const struct {
        const char* what;
        int status;
        std::function<Prepared(const TempDir&)> prepare;
        std::uint64_t fileSizeLimit = 0;
    } cases[] = {
        {"split done", 0,
         [](const TempDir& w) {
             WriteFile(w / "in.bin", PatternBytes(3000));
             return Prepared{{"split", "-b", "1K", "in.bin"}, {}};
         }},
        {"split file error", 1,
         [](const TempDir& w) {
             WriteFile(w / "in.bin", PatternBytes(3000));
             return Prepared{{"split", "-b", "2K", "in.bin"}, {}};
         },
         1500},
        {"split wrong input", 2,
         [](const TempDir&) {
             return Prepared{{"split", "-b", "1K", "missing.bin"}, {}};
         }},
        {"split usage", 2,
         [](const TempDir&) {
             return Prepared{{"split", "-b", "1K"}, {}};
         }},
        {"split stopped", 130,
         [](const TempDir& w) {
             WriteFile(w / "in.bin", "");
             const std::string input = Enlarged(w / "in.bin");
             fs::create_directory(w / "out");
             return Prepared{{"split", "-b", "256M", "--no-manifest", "in.bin", "out"}, input};
         }},

        {"join done", 0,
         [](const TempDir& w) {
             return Prepared{{"join", SplitSet(w, 0).back()}, {}};
         }},
        {"join damaged piece", 1,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 0);
             Damage(set[1]);
             return Prepared{{"join", set.back()}, {}};
         }},
        {"join wrong input", 2,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 0);
             return Prepared{{"join", "-o", set[0], set.back()}, {}};
         }},
        {"join usage", 2,
         [](const TempDir&) {
             return Prepared{{"join", "-o", "out.bin"}, {}};
         }},
        {"join stopped", 130,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 0);
             return Prepared{{"join", set.back()}, Enlarged(set[1])};
         }},

        {"check done", 0,
         [](const TempDir& w) {
             return Prepared{{"check", SplitSet(w, 0).back()}, {}};
         }},
        {"check damaged piece", 1,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 0);
             Damage(set[1]);
             return Prepared{{"check", set.back()}, {}};
         }},
        {"check wrong input", 2,
         [](const TempDir& w) {
             WriteFile(w / "notes.txt", "no manifest");
             return Prepared{{"check", "notes.txt"}, {}};
         }},
        {"check usage", 2,
         [](const TempDir&) {
             return Prepared{{"check"}, {}};
         }},
        {"check stopped", 130,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 0);
             return Prepared{{"check", set.back()}, Enlarged(set[1])};
         }},

        {"repair done", 0,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 40);
             fs::remove(set[1]);
             return Prepared{{"repair", set.back()}, {}};
         }},
        {"repair too little recovery data", 1,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 1);
             fs::remove(set[1]);
             return Prepared{{"repair", set.back()}, {}};
         }},
        {"repair wrong input", 2,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 0);
             fs::remove(set[1]);
             return Prepared{{"repair", set.back()}, {}};
         }},
        {"repair usage", 2,
         [](const TempDir&) {
             return Prepared{{"repair", "-x"}, {}};
         }},
        {"repair stopped", 130,
         [](const TempDir& w) {
             const std::vector<std::string> set = SplitSet(w, 40);
             return Prepared{{"repair", set.back()}, Enlarged(set[1])};
         }},

        {"unknown command", 2,
         [](const TempDir&) {
             return Prepared{{"jion", "x"}, {}};
         }},
        {"unknown option", 2,
         [](const TempDir&) {
             return Prepared{{"--bogus"}, {}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        TempDir logs;
        const Prepared prepared = c.prepare(work);
        ProgramResult result;
        if (!prepared.stopWhenOpen.empty()) {
            ProgramRun run(prepared.arguments, work.Path(), logs.Path());
            EXPECT_TRUE(WaitUntilOpen(run.Pid(), prepared.stopWhenOpen));
            ::kill(run.Pid(), SIGINT);
            result = run.Wait();
            // Stopped by the program, not ended by the signal: it says so.
            EXPECT_TRUE(result.err.find("stopped") != std::string::npos ||
                        result.err.find("incomplete") != std::string::npos)
                << result.err;
        } else if (c.fileSizeLimit > 0) {
            const testing::FileSizeLimit limit(c.fileSizeLimit);
            ASSERT_TRUE(limit.ok());
            result = RunProgram(prepared.arguments, work.Path(), logs.Path());
        } else {
            result = RunProgram(prepared.arguments, work.Path(), logs.Path());
        }
        EXPECT_EQ(result.status, c.status) << result.err;
        // Only a success may be silent; what fails says why (a check in its
        // lines on standard output).
        if (c.status != 0) {
            EXPECT_NE(result.err + result.out, "");
        }
        ExpectEveryLineNamesTheProgram(result.err);
    }
}

// The output is checked for what it is before anything is said of a file
// of its name: an output that the join would read is never pointed to -f.
TEST(CommandMessagesTest, AJoinsOutputIsRefusedForWhatItIsAndNamesWhatToDo) {
    TempDir work;
    TempDir logs;
    const std::vector<std::string> set = SplitSet(work, 0);
    const std::string manifest = set.back();
    WriteFile(work / "in.bin", "bytes");
    WriteFile(work / "afile", "a file");
    fs::create_directory(work / "adir");
    fs::create_symlink(set[0], work / "link");
    const std::string reads = " one of the files the join reads; name another output with -o\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"join", "-o", "in.bin", "in.bin"},
         "tavrin: the output \"" + work / "in.bin" + "\" is" + reads},
        {{"join", "-f", "-o", "in.bin", "in.bin"},
         "tavrin: the output \"" + work / "in.bin" + "\" is" + reads},
        {{"join", "-o", manifest, manifest}, "tavrin: the output \"" + manifest + "\" is" + reads},
        {{"join", "-o", "link", manifest},
         "tavrin: the output \"" + work / "link" + "\" is \"" + set[0] + "\"," + reads},
        {{"join", "-o", "nosuchdir/out", "in.bin"},
         "tavrin: cannot make \"" + work / "nosuchdir/out" + "\": the folder \"" +
             work / "nosuchdir" +
             "\" does not exist; create it first, or name an output in "
             "another\n"},
        {{"join", "-o", "afile/out", "in.bin"},
         "tavrin: cannot make \"" + work / "afile/out" + "\": \"" + work / "afile" +
             "\" is not a folder; name an output in a folder\n"},
        {{"join", "-o", "adir", "in.bin"},
         "tavrin: \"" + work / "adir" + "\" is a folder; name a file to join into, as \"" +
             work / "adir/NAME" + "\"\n"},
        {{"join", "-o", "", "in.bin"},
         "tavrin: -o: OUTPUT is empty; name the file to join into, or - for standard output\n"},
        {{"join", "-o", "afile", "in.bin"},
         "tavrin: \"" + work / "afile" + "\" already exists; use -f to replace it\n"},
    };
    const std::vector<std::pair<std::string, std::string>> before = Contents(work.Path());
    for (const auto& c : cases) {
        const ProgramResult result = RunProgram(c.arguments, work.Path(), logs.Path());
        EXPECT_EQ(result.status, 2) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Contents(work.Path()), before);
    EXPECT_EQ(ReadFile(work / "in.bin"), "bytes");

    // Standard output landing in a file the join reads.
    const int fd = ::open((work / "in.bin").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ProgramRun run({"join", "-o", "-", "in.bin"}, work.Path(), logs.Path(), fd);
    ::close(fd);
    const ProgramResult stream = run.Wait();
    EXPECT_EQ(stream.status, 2);
    EXPECT_EQ(stream.err, "tavrin: standard output is \"" + work / "in.bin" +
                              "\", one of the files the join reads; send it to another file\n");
    EXPECT_EQ(ReadFile(work / "in.bin"), "bytes");
}

// A piece renamed, given after the set's manifest: its blocks are found
// there, so that recovery data too little for a whole piece is enough.
TEST(CommandMessagesTest, RepairReadsTheFilesGivenAfterTheSetForLostBlocks) {
    TempDir work;
    TempDir logs;
    const std::vector<std::string> set = SplitSet(work, 1);
    const std::string piece = ReadFile(set[1]);
    fs::create_directory(work / "moved");
    fs::rename(set[1], work / "moved/elsewhere.bin");

    const ProgramResult alone = RunProgram({"repair", set.back()}, work.Path(), logs.Path());
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_FALSE(fs::exists(set[1]));

    const ProgramResult repair =
        RunProgram({"repair", set.back(), "moved/elsewhere.bin"}, work.Path(), logs.Path());
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_EQ(repair.out, set[1] + "\n");
    EXPECT_EQ(repair.err, "tavrin: Piece \"" + fs::path(set[1]).filename().string() +
                              "\" was rebuilt from the recovery data.\n");
    EXPECT_TRUE(ReadFile(set[1]) == piece);
    EXPECT_TRUE(ReadFile(work / "moved/elsewhere.bin") == piece);
    EXPECT_EQ(RunProgram({"check", set.back()}, work.Path(), logs.Path()).status, 0);
}

// What repair cannot work on is named, with what to do instead.
TEST(CommandMessagesTest, RepairRefusalsNameTheFileAndSayWhatToDo) {
    TempDir work;
    TempDir logs;
    const std::vector<std::string> set = SplitSet(work, 0);
    fs::remove(set[1]);
    WriteFile(work / "notes.txt", "notes");
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"repair", "notes.txt"},
         "tavrin: \"" + work / "notes.txt" +
             "\" is no manifest, piece or recovery file of a split; name the split's "
             "<stem>.sha256, one of its pieces or one of its recovery files.\n"},
        {{"repair", set.back()},
         "tavrin: No recovery data lies beside " + set.back() +
             ", so nothing can be rebuilt; recovery data is made with the split (--recovery), "
             "or by par2 create while the pieces are whole.\n"},
        // A file to read that is not there is named, not taken for a lost piece.
        {{"repair", set.back(), "nosuch.bin"},
         "tavrin: \"" + work / "nosuch.bin" +
             "\" does not exist; after the set's file, name the files to read lost blocks from\n"},
        {{"repair", set.back(), work.Path()},
         "tavrin: \"" + work.Path() +
             "\" is not a regular file; after the set's file, name the files to read lost blocks "
             "from\n"},
    };
    const std::vector<std::pair<std::string, std::string>> before = Contents(work.Path());
    for (const auto& c : cases) {
        const ProgramResult result = RunProgram(c.arguments, work.Path(), logs.Path());
        EXPECT_EQ(result.status, 2) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Contents(work.Path()), before);
}

}  // namespace
}  // namespace tavrin
