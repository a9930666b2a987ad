// The command line as a shell runs it: the built program, no display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "program_run.h"
#include "temp_dir.h"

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

class CommandLineTest : public ::testing::Test {
  protected:
    // Runs the program in the work folder.
    ProgramResult Run(const std::vector<std::string>& arguments) {
        return RunProgram(arguments, work_.Path(), logs_.Path());
    }

    // The paths printed, each of which must be a file, joined in order.
    std::string Joined(const std::vector<std::string>& paths) {
        std::string bytes;
        for (const std::string& path : paths) bytes += ReadFile(path);
        return bytes;
    }

    TempDir work_;
    TempDir logs_;
};

// What a split prints: its pieces, then its manifest "<stem>.sha256" in the
// same folder, last. Returns the pieces.
std::vector<std::string> PiecesPrinted(const std::string& out) {
    std::vector<std::string> lines = LinesOf(out);
    if (lines.empty() || !lines.back().ends_with(".sha256")) {
        ADD_FAILURE() << "no manifest printed last: " << out;
        return lines;
    }
    const std::string manifest = lines.back();
    lines.pop_back();
    const std::string stem = manifest.substr(0, manifest.size() - 7);
    const std::size_t slash = stem.rfind('/');
    for (const std::string& piece : lines) {
        EXPECT_NE(piece.find(stem.substr(slash + 1)), std::string::npos) << piece;
        EXPECT_EQ(piece.substr(0, slash), stem.substr(0, slash)) << piece;
    }
    return lines;
}

// The pieces named on standard output, in the order printed: all in the
// folder, numbered 1, 2, ... with one stem, and nothing else in the folder
// but their manifest and the files given.
void ExpectPieces(const std::vector<std::string>& printed, const std::string& folder,
                  const std::string& base, const std::string& extension,
                  std::vector<std::string> others) {
    const std::regex shape(std::regex_replace(base, std::regex(R"(\.)"), R"(\.)") + "-0-[A-O]{3}" +
                           std::regex_replace(extension, std::regex(R"(\.)"), R"(\.)"));
    std::vector<std::string> names = others;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::string prefix = folder + "/" + std::to_string(i + 1) + "-";
        ASSERT_EQ(printed[i].rfind(prefix, 0), 0u) << printed[i];
        EXPECT_TRUE(std::regex_match(printed[i].substr(prefix.size()), shape)) << printed[i];
        EXPECT_EQ(printed[i].substr(prefix.size()), printed[0].substr(folder.size() + 3));
        names.push_back(printed[i].substr(folder.size() + 1));
    }
    if (!printed.empty()) {
        const std::string tail = printed[0].substr(folder.size() + 3);
        names.push_back(tail.substr(0, tail.size() - extension.size()) + ".sha256");
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, names);
}

TEST_F(CommandLineTest, SplitsBySizeBesideABareInputAndJoinsBack) {
    const std::string original = PatternBytes(300000);
    WriteFile(work_ / "in.bin", original);

    // A bare name: the pieces go into the current folder, never the root.
    const ProgramResult split = Run({"split", "-b", "100K", "in.bin"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, "");
    const std::vector<std::string> pieces = PiecesPrinted(split.out);
    ASSERT_EQ(pieces.size(), 3u) << split.out;
    ExpectPieces(pieces, work_.Path(), "in.bin", "", {"in.bin"});
    EXPECT_EQ(ReadFile(pieces[0]).size(), 102400u);
    EXPECT_EQ(Joined(pieces), original);

    // Given last first; pieces of one split go in number order by themselves.
    const ProgramResult join = Run({"join", "-o", "out.bin", pieces[2], pieces[1], pieces[0]});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.err, "");
    EXPECT_EQ(join.out, work_ / "out.bin" + "\n");
    EXPECT_EQ(ReadFile(work_ / "out.bin"), original);
}

TEST_F(CommandLineTest, SizeUnitsAreTimes1024) {
    const std::string original = PatternBytes(3 * 1048576 + 5);
    WriteFile(work_ / "in.bin", original);
    const struct {
        const char* size;
        std::size_t pieces;
    } cases[] = {{"1M", 4}, {"1m", 4}, {"1024k", 4}, {"1048576", 4}, {"2097152", 2}};
    for (const auto& c : cases) {
        TempDir out;
        const ProgramResult split = Run({"split", "-b", c.size, "in.bin", out.Path()});
        EXPECT_EQ(split.status, 0) << c.size << split.err;
        const std::vector<std::string> pieces = PiecesPrinted(split.out);
        ASSERT_EQ(pieces.size(), c.pieces) << c.size;
        EXPECT_EQ(Joined(pieces), original) << c.size;
    }
}

TEST_F(CommandLineTest, SplitsByLinesKeepingTheExtension) {
    WriteFile(work_ / "notes.txt", "a\nb\nc\nd\ne\n");
    const struct {
        const char* lines;
        std::vector<std::string> pieces;
    } cases[] = {
        {"2", {"a\r\nb\r\n", "c\r\nd\r\n", "e\r\n"}},
        {"0", {"a\r\n", "b\r\n", "c\r\n", "d\r\n", "e\r\n"}},
        {"-5", {"a\r\nb\r\nc\r\nd\r\ne\r\n"}},
    };
    for (const auto& c : cases) {
        TempDir out;
        const ProgramResult split = Run({"split", "-l", c.lines, "notes.txt", out.Path()});
        EXPECT_EQ(split.status, 0) << c.lines << split.err;
        EXPECT_EQ(split.err, "");
        const std::vector<std::string> pieces = PiecesPrinted(split.out);
        ExpectPieces(pieces, out.Path(), "notes.txt", ".txt", {});
        std::vector<std::string> contents;
        for (const std::string& piece : pieces) contents.push_back(ReadFile(piece));
        EXPECT_EQ(contents, c.pieces) << c.lines;
    }
}

TEST_F(CommandLineTest, JoinsGlobOrderInNumberOrderUnlessAsGiven) {
    const std::string original = PatternBytes(13 * 1000 - 1);
    WriteFile(work_ / "in.bin", original);
    const ProgramResult split = Run({"split", "-b", "1000", "in.bin"});
    ASSERT_EQ(split.status, 0) << split.err;
    std::vector<std::string> textOrder = PiecesPrinted(split.out);
    ASSERT_EQ(textOrder.size(), 13u);
    std::sort(textOrder.begin(), textOrder.end());  // 1, 10, 11, 12, 13, 2, ...
    ASSERT_NE(textOrder, PiecesPrinted(split.out));

    std::vector<std::string> join = {"join", "-o", "out.bin"};
    join.insert(join.end(), textOrder.begin(), textOrder.end());
    ASSERT_EQ(Run(join).status, 0);
    EXPECT_EQ(ReadFile(work_ / "out.bin"), original);

    join.insert(join.begin() + 1, "--as-given");
    ASSERT_EQ(Run(join).status, 0);
    EXPECT_EQ(ReadFile(work_ / "out.bin"), Joined(textOrder));
}

TEST_F(CommandLineTest, EachNoticeExitsWith2AndWritesNothing) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    WriteFile(work_ / "in.txt", "a\nb\n");
    const struct {
        std::vector<std::string> arguments;
        const char* notice;
    } cases[] = {
        {{"split", "-b", "100", "missing.bin"}, "Enter input filename."},
        {{"split", "-b", "100", "in.bin", "nodir"}, "Directory does not exists nodir"},
        {{"split", "-b", "100", "in.bin", ""}, "Directory does not exists "},
        {{"split", "-b", "", "in.bin"}, "Enter split size."},
        {{"split", "-b", "K", "in.bin"}, "Enter split size."},
        {{"split", "-b", "12x", "in.bin"}, "Enter numeric value for split size."},
        {{"split", "-b", "1KB", "in.bin"}, "Enter numeric value for split size."},
        {{"split", "-b", "-5", "in.bin"}, "Enter numeric value for split size."},
        {{"split", "-b", "1001", "in.bin"}, "Split size should be less than Input File size."},
        {{"split", "-b", "1K", "in.bin"}, "Split size should be less than Input File size."},
        {{"split", "-b", "0", "in.bin"}, "Split size should be greater than zero."},
        {{"split", "-l", "5", "missing.txt"}, "File does not exists missing.txt"},
        {{"split", "-l", "5", "in.txt", "nodir/"}, "Directory does not exists nodir/"},
        {{"join", "-o", "nodir/out.bin", "in.bin"}, "Can not determine output file/dir."},
        {{"join", "-o", "", "in.bin"}, "Can not determine output file/dir."},
        {{"join", "-o", "in.bin", "in.bin"}, "Output file cannot be one of the files to join."},
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.notice;
        EXPECT_EQ(result.err, std::string(c.notice) + "\n");
        EXPECT_EQ(result.out, "") << c.notice;
        EXPECT_EQ(work_.Entries(), (std::vector<std::string>{"in.bin", "in.txt"})) << c.notice;
    }
}

TEST_F(CommandLineTest, AFileErrorExitsWith1AsTheErrorBoxShowsIt) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    const ProgramResult missing = Run({"join", "-o", "out.bin", "in.bin", "missing.bin"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "Cannot open file \"" + work_ / "missing.bin" + "\". No such file or directory.\n");
    EXPECT_EQ(missing.out, "");  // the output is not complete
    EXPECT_EQ(ReadFile(work_ / "out.bin"), ReadFile(work_ / "in.bin"));  // what was written stays

    const ProgramResult tooLarge = Run({"split", "-b", "99999999999", "in.bin"});
    EXPECT_EQ(tooLarge.status, 1);
    EXPECT_EQ(tooLarge.err, "'99999999999' is not a valid integer value.\n");
}

TEST_F(CommandLineTest, JoinsAManifestIntoTheOriginalsNameAndChecksIt) {
    const std::string original = PatternBytes(250000);
    TempDir parts;
    WriteFile(parts / "in.bin", original);
    const std::vector<std::string> split =
        LinesOf(Run({"split", "-b", "100K", parts / "in.bin"}).out);
    ASSERT_EQ(split.size(), 4u);  // three pieces and the manifest
    const std::string manifest = split.back();

    // The manifest, or any one piece beside it: the original's name in the
    // current folder, never in place of a file there; -o to choose.
    ProgramResult join = Run({"join", manifest});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.out, work_ / "in.bin" + "\n");
    EXPECT_EQ(ReadFile(work_ / "in.bin"), original);
    join = Run({"join", split[1]});
    EXPECT_EQ(join.status, 2);
    EXPECT_EQ(join.err,
              "Output file \"" + work_ / "in.bin" + "\" already exists; name another with -o.\n");
    join = Run({"join", "-o", "copy.bin", split[1]});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(ReadFile(work_ / "copy.bin"), original);

    ProgramResult check = Run({"check", manifest});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, split[0] + ": OK\n" + split[1] + ": OK\n" + split[2] + ": OK\n");

    // A damaged piece and a missing one.
    std::string bytes = ReadFile(split[1]);
    bytes[5] = static_cast<char>(bytes[5] ^ 1);
    WriteFile(split[1], bytes);
    std::filesystem::remove(split[2]);
    check = Run({"check", manifest});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, split[0] + ": OK\n" + split[1] + ": damaged\n" + split[2] + ": missing\n");
    join = Run({"join", "-o", "again.bin", manifest});
    EXPECT_EQ(join.status, 2);
    EXPECT_EQ(join.err, "Piece \"" + split[2].substr(parts.Path().size() + 1) + "\" is missing.\n");
    EXPECT_FALSE(std::filesystem::exists(work_ / "again.bin"));
    join = Run({"join", "-o", "again.bin", split[0], split[1]});
    EXPECT_EQ(join.status, 2);
    WriteFile(split[2], "");
    join = Run({"join", "-o", "again.bin", manifest});
    EXPECT_EQ(join.status, 1);
    EXPECT_EQ(join.err, "Piece \"" + split[1] + "\" is damaged: its checksum differs from " +
                            manifest + ".\n");
    EXPECT_EQ(join.out, "");

    // Not a manifest; and a join of no manifest needs -o.
    EXPECT_EQ(Run({"check", parts / "in.bin"}).status, 2);
    EXPECT_EQ(Run({"join", parts / "in.bin"}).status, 2);
}

TEST_F(CommandLineTest, WrongUsageGivesAReasonAndTheUsage) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    const std::vector<std::vector<std::string>> cases = {
        {"frob"},
        {"--bogus"},
        {"-q"},
        {"split", "in.bin"},
        {"split", "-b"},
        {"split", "-b", "1", "-l", "2", "in.bin"},
        {"split", "-b", "1", "in.bin", "dir", "extra"},
        {"split", "-l", "ten", "in.bin"},
        {"split", "-l", "2147483648", "in.bin"},
        {"split", "-x", "1", "in.bin"},
        {"join", "in.bin"},
        {"join", "-o", "out.bin"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const ProgramResult result = Run(arguments);
        const std::vector<std::string> lines = LinesOf(result.err);
        EXPECT_EQ(result.status, 2) << arguments[0];
        ASSERT_GE(lines.size(), 2u) << result.err;
        EXPECT_EQ(lines[0].rfind("tavrin: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("Usage: tavrin", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(work_.Entries(), std::vector<std::string>{"in.bin"});
    }
}

TEST_F(CommandLineTest, HelpShowsAnExampleOfEachCommandAndVersionTheTitle) {
    for (const char* flag : {"--help", "-h"}) {
        const ProgramResult help = Run({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        for (const char* example :
             {"  tavrin split -b ", "  tavrin split -l ", "  tavrin join -o "}) {
            EXPECT_NE(help.out.find(example), std::string::npos) << example;
        }
    }
    const ProgramResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Tavrin File Splitter & Joiner. v1.0\n");
}

// The control for every test here: without arguments the program opens the
// window, which cannot start in this environment.
TEST_F(CommandLineTest, NoArgumentsOpensTheWindowWhichNeedsADisplay) {
    const ProgramResult window = Run({});
    EXPECT_NE(window.status, 0);
    EXPECT_NE(window.err.find("platform plugin"), std::string::npos) << window.err;
}

// A reader that has gone away (`tavrin split ... | head -1`) makes printing
// a path fail; that is a write error, not the end of the program by SIGPIPE.
TEST_F(CommandLineTest, AClosedPipeIsAWriteError) {
    WriteFile(work_ / "in.bin", PatternBytes(3000));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    ProgramRun run({"split", "-b", "1000", "in.bin"}, work_.Path(), logs_.Path(), ends[1]);
    ::close(ends[1]);
    const ProgramResult result = run.Wait();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Cannot write to standard output. Broken pipe.\n");
    // The first piece was complete before its path was printed; no more came.
    EXPECT_EQ(work_.Entries().size(), 2u);
}

// Ctrl+C in the middle of a large split: the split stops at its next chunk,
// closes its files and exits 130; the pieces printed are whole. The input is
// sparse, so that it costs no disk space however large.
TEST_F(CommandLineTest, InterruptStopsALargeSplitWithItsPiecesIntact) {
    constexpr std::int64_t kInputSize = std::int64_t{8} << 30;
    constexpr std::size_t kPiece = 1048576;
    TempDir out;
    WriteFile(work_ / "sparse.bin", "");
    std::filesystem::resize_file(work_ / "sparse.bin", kInputSize);
    ProgramRun run({"split", "-b", "1M", "sparse.bin", out.Path()}, work_.Path(), logs_.Path());
    // Waits for the third piece, so that two are surely complete. A bound on
    // the waiting, not on the program: a split that never gets there fails
    // below.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.Entries().size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(::kill(run.Pid(), SIGINT), 0);
    const ProgramResult result = run.Wait();

    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> printed = LinesOf(result.out);
    const std::vector<std::string> entries = out.Entries();
    ASSERT_GE(printed.size(), 2u);
    EXPECT_LT(printed.size(), static_cast<std::size_t>(kInputSize / kPiece));
    // Every printed piece is whole; at most one more, the one in progress, stays short.
    EXPECT_LE(entries.size(), printed.size() + 1);
    for (const std::string& piece : printed) {
        const std::string bytes = ReadFile(piece);
        EXPECT_EQ(bytes.size(), kPiece) << piece;
        EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos) << piece;
    }
    for (const std::string& name : entries) {
        struct stat info {};
        ASSERT_EQ(::stat((out / name).c_str(), &info), 0);
        EXPECT_LE(info.st_size, static_cast<off_t>(kPiece)) << name;
    }
}

}  // namespace
}  // namespace tavrin
