/*
 * Tests RequestSplitByLines end to end. Each case writes an input file into one temporary folder,
 * splits it into a second folder with a recording progress sink and notifier, then reads the
 * pieces back in piece-number order and compares their contents, names, progress positions and
 * notices. Scratch bundles the two folders and the recorders, so every case starts empty.
 * ExpectFinished and ExpectStoppedByError check the two ways a run can end. The error tests count
 * open descriptors before and after the run, to catch a file left open when an exception escapes.
 */
#include "split_by_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "file_errors.h"
#include "file_size_limit.h"
#include "file_streams.h"
#include "pieces_in_order.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

using testing::FileSizeLimit;
using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// Tied to the reader's buffer size, so a case can place a CR as the very last byte of one read
// block and its LF as the first byte of the next.
constexpr std::size_t kBlock = kCopyBufferSize;

// Varied bytes without any line break in them.
std::string TextBytes(std::size_t size, unsigned seed = 1) {
    // Replacing CR and LF by letters keeps the length exact, so the block-boundary arithmetic
    // built on kBlock stays right.
    std::string text = PatternBytes(size, seed);
    std::replace(text.begin(), text.end(), '\r', 'r');
    std::replace(text.begin(), text.end(), '\n', 'n');
    return text;
}

// The lines as a piece holds them: each followed by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    // The last line also gets CR LF, because every piece ends its final line with a break.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string EscapeDots(const std::string& text) {
    // Only dots are escaped, so any name passed here must hold no other regex metacharacter.
    return std::regex_replace(text, std::regex(R"(\.)"), R"(\.)");
}

std::size_t OpenDescriptorCount() {
    // The iterator's own descriptor is counted in both readings, so only the difference between
    // two counts is meaningful.
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// An input in one folder, the pieces in another, and the window's stand-ins.
struct Scratch {
    // Default path, for tests that write s.input themselves without Run, so Pieces still has a
    // name to check against.
    Scratch() { input = in / "in.txt"; }

    void Run(const std::string& contents, std::int32_t linesPerFile,
             const std::string& inputName = "in.txt") {
        // Reassigned so that Pieces derives the expected piece names from the file that was
        // actually split.
        input = in / inputName;
        WriteFile(input, contents);
        RequestSplitByLines({input, out.Path(), linesPerFile}, progress, notifier);
    }

    // The pieces' contents in piece-number order; checks that every piece
    // is named after this input.
    std::vector<std::string> Pieces() const {
        const std::string name = std::filesystem::path(input).filename().string();
        // The extension runs from the last dot to the end, or is empty without a dot: "a.b.c"
        // gives ".c", "data." gives "." and ".profile" gives the whole ".profile".
        const std::string extension =
            name.find('.') == std::string::npos ? std::string() : name.substr(name.rfind('.'));
        // For "in.txt" this accepts a name such as "1-in.txt-0-ABC.txt": a number, the full input
        // name, "-0-", three letters from A to O, then the extension again.
        const std::regex shape("[0-9]+-" + EscapeDots(name) + "-0-[A-O]{3}" +
                               EscapeDots(extension));
        std::vector<std::string> pieces;
        for (const std::string& path : PiecesInOrder(out.Path())) {
            const std::string entry = std::filesystem::path(path).filename().string();
            // ADD_FAILURE does not stop the test, so every bad name is reported and all contents
            // are still collected.
            if (!std::regex_match(entry, shape)) ADD_FAILURE() << "not a piece name: " << entry;
            pieces.push_back(ReadFile(path));
        }
        return pieces;
    }

    TempDir in;
    TempDir out;
    std::string input;
    RecordingProgress progress;
    RecordingNotifier notifier;
};

void ExpectFinished(const Scratch& s) {
    // A finished run gives exactly one "Done." notice and one Show call, and ends with the bar
    // hidden and its position back at 0.
    EXPECT_EQ(s.notifier.messages, std::vector<std::string>{"Done."});
    EXPECT_EQ(s.progress.showCalls, 1);
    EXPECT_FALSE(s.progress.visible);
    EXPECT_EQ(s.progress.position, 0);
}

// After an error: no notice, the bar still showing, no file left open.
void ExpectStoppedByError(const Scratch& s, std::size_t descriptorsBefore) {
    EXPECT_TRUE(s.notifier.messages.empty());
    EXPECT_EQ(s.progress.showCalls, 1);
    // After an exception the tests expect the bar still visible, with no reset.
    EXPECT_TRUE(s.progress.visible);
    // Equal counts mean every input and piece file opened during the run was closed again on the
    // error path.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST(SplitByLinesTest, LinesPerFileDecidesHowTheLinesAreGrouped) {
    struct Case {
        int lineCount;
        std::int32_t linesPerFile;
        std::vector<int> piecesLines;
    };
    // 25 lines at 10 per piece give 10, 10 and 5, so the last piece takes the remainder. The int32
    // extremes check that the lines-per-file limit is taken at face value at both ends.
    const Case cases[] = {
        {25, 10, {10, 10, 5}},
        {20, 10, {10, 10}},  // no empty third piece
        {5, 1, {1, 1, 1, 1, 1}},
        {5, 5, {5}},
        {5, INT32_MAX, {5}},
        {3, 0, {1, 1, 1}},  // 0: a piece per line
        {4, -5, {4}},       // below 0: everything in one piece
        {4, INT32_MIN, {4}},
        {1, 10, {1}},
        {1, 0, {1}},
        {1, -1, {1}},
        {0, 10, {}},
        {0, 0, {}},
        {0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineCount) + " lines at " + std::to_string(c.linesPerFile));
        std::vector<std::string> lines;
        std::string contents;
        for (int i = 0; i < c.lineCount; ++i) {
            lines.push_back("line " + std::to_string(i));
            // The input uses LF only, while the pieces must hold CR LF, so the pieces never equal
            // slices of the input bytes.
            contents += lines.back() + "\n";
        }
        Scratch s;
        s.Run(contents, c.linesPerFile);

        std::vector<std::string> expected;
        auto next = lines.begin();
        for (int n : c.piecesLines) {
            // This takes the next n lines. The piecesLines of a case must add up to lineCount, or
            // the iterator would run past the end.
            expected.push_back(CrLfLines({next, next + n}));
            next += n;
        }
        EXPECT_EQ(s.Pieces(), expected);
        ExpectFinished(s);
    }
}

TEST(SplitByLinesTest, EveryKindOfLineBreakBecomesCrLf) {
    struct Case {
        std::string contents;
        std::vector<std::string> lines;
    };
    // CR, LF and CR LF are each one break, and a CR directly followed by LF counts once. An LF
    // followed by a CR is two breaks.
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},  // last line without a break
        {"a", {"a"}},
        {"a\n", {"a"}},  // a break at the end starts no further line
        {"a\r", {"a"}},
        {"a\r\n", {"a"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\r\r\n\n", {"", "", ""}},  // CR, CR LF, LF
        {"\n\r", {"", ""}},          // LF CR is two breaks
        {"a\n\nb", {"a", "", "b"}},
        {"x\r\n\ry", {"x", "", "y"}},
        {"\x80\xff \xe9\t", {"\x80\xff \xe9\t"}},  // bytes, not characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.contents));
        Scratch s;
        // With one line per piece, every line boundary shows up as a piece boundary.
        s.Run(c.contents, 1);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(line + "\r\n");
        EXPECT_EQ(s.Pieces(), expected);
        ExpectFinished(s);
    }
}

TEST(SplitByLinesTest, NulBytesAreCopiedLikeAnyOtherByte) {
    Scratch s;
    // The explicit length 11 keeps the embedded NULs, and -1 puts everything in one piece. The
    // output is 15 bytes: the two LFs each gain a CR (+2), and the unbroken last line gains CR LF
    // (+2).
    s.Run(std::string("ab\0cd\n\0\nef\0", 11), -1);
    EXPECT_EQ(s.Pieces(), std::vector<std::string>{std::string("ab\0cd\r\n\0\r\nef\0\r\n", 15)});
    ExpectFinished(s);
}

TEST(SplitByLinesTest, LinesAndBreaksAcrossReadBlocks) {
    struct Case {
        const char* label;
        std::string contents;
        std::vector<std::string> lines;
    };
    // A CR after almostBlock is the last byte of the first block, and an LF after block is the
    // first byte of the second block.
    const std::string almostBlock = TextBytes(kBlock - 1);
    const std::string block = TextBytes(kBlock);
    // 3 * kBlock + 17 bytes span four reads with no break at all, and seed 2 makes its bytes
    // differ from the shorter lines.
    const std::string longLine = TextBytes(3 * kBlock + 17, 2);
    const Case cases[] = {
        {"CR ends a block, LF starts the next", almostBlock + "\r\nnext\n", {almostBlock, "next"}},
        {"CR ends a block, text follows", almostBlock + "\rB", {almostBlock, "B"}},
        {"CR ends a block, CR LF follows", almostBlock + "\r\r\n", {almostBlock, ""}},
        {"CR ends a block and the file", almostBlock + "\r", {almostBlock}},
        {"LF starts a block", block + "\nz", {block, "z"}},
        {"line over several blocks", longLine + "\r\nshort", {longLine, "short"}},
        {"only a long line, no break", longLine, {longLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        s.Run(c.contents, 1);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(line + "\r\n");
        const std::vector<std::string> pieces = s.Pieces();
        // Comparing with == keeps strings of several kilobytes out of the failure message, and
        // only the piece count is printed.
        EXPECT_TRUE(pieces == expected) << pieces.size() << " pieces";
        // The counting pass must agree with the cutting pass on the last line.
        EXPECT_EQ(s.progress.positions.back(), 100);
        ExpectFinished(s);
    }
}

TEST(SplitByLinesTest, ManyLinesOfMixedBreaksArriveInOrder) {
    // About 1.8 MB: many read blocks, and pieces far larger than the write buffer.
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    std::vector<std::string> lines;
    std::string contents;
    for (int i = 0; i < 20000; ++i) {
        // Line lengths follow i * 37 % 181, so they range from 0 to 180 bytes. The breaks cycle
        // through CR LF, LF and CR, and the last line has none.
        lines.push_back(TextBytes(static_cast<std::size_t>(i * 37 % 181), i));
        contents += lines.back();
        if (i + 1 < 20000) contents += breaks[i % 3];
    }
    Scratch s;
    // At 7000 lines per piece, 20000 lines give pieces of 7000, 7000 and 6000 lines.
    s.Run(contents, 7000);
    const std::vector<std::string> pieces = s.Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(pieces[0] == CrLfLines({lines.begin(), lines.begin() + 7000}));
    EXPECT_TRUE(pieces[1] == CrLfLines({lines.begin() + 7000, lines.begin() + 14000}));
    EXPECT_TRUE(pieces[2] == CrLfLines({lines.begin() + 14000, lines.end()}));
    // 101 positions means each percent from 0 to 100 was set exactly once.
    EXPECT_EQ(s.progress.positions.size(), 101u);
    EXPECT_EQ(s.progress.positions.back(), 100);
    ExpectFinished(s);
}

TEST(SplitByLinesTest, InputOfNothingButBreaks) {
    // Every byte a break: the densest input for counting lines.
    for (const std::string lineBreak : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(lineBreak));
        std::string contents;
        // 100000 breaks make 100000 empty lines. A run of CR LF pairs must count one line per
        // pair, not two.
        for (int i = 0; i < 100000; ++i) contents += lineBreak;
        Scratch s;
        s.Run(contents, 60000);
        std::string crLfs;
        for (int i = 0; i < 60000; ++i) crLfs += "\r\n";
        const std::vector<std::string> pieces = s.Pieces();
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_TRUE(pieces[0] == crLfs);
        // The second piece holds the remaining 40000 empty lines, and 40000 CR LF pairs are 80000
        // bytes.
        EXPECT_TRUE(pieces[1] == crLfs.substr(0, 80000));
        EXPECT_EQ(s.progress.positions.back(), 100);
        ExpectFinished(s);
    }
}

TEST(SplitByLinesTest, PiecesKeepTheLastExtensionOfTheInput) {
    // A leading dot still counts as an extension, so ".profile" is both the name and the extension
    // of its piece.
    const std::pair<std::string, std::string> cases[] = {
        {"notes.txt", R"(1-notes\.txt-0-[A-O]{3}\.txt)"},
        {"notes", R"(1-notes-0-[A-O]{3})"},
        {"a.b.c", R"(1-a\.b\.c-0-[A-O]{3}\.c)"},
        {"data.", R"(1-data\.-0-[A-O]{3}\.)"},
        {".profile", R"(1-\.profile-0-[A-O]{3}\.profile)"},
    };
    for (const auto& [inputName, shape] : cases) {
        SCOPED_TRACE(inputName);
        Scratch s;
        s.Run("one line\n", 10, inputName);
        const std::vector<std::string> names = s.out.Entries();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(std::regex_match(names[0], std::regex(shape))) << names[0];
        EXPECT_EQ(ReadFile(s.out / names[0]), "one line\r\n");
    }
}

TEST(SplitByLinesTest, PiecesGoInsideTheOutputDirectoryWithOrWithoutTrailingSlash) {
    // Each ending must put the pieces inside the folder, not next to it as siblings whose names
    // start with "pieces".
    for (const char* ending : {"", "/"}) {
        SCOPED_TRACE(std::string("ending \"") + ending + "\"");
        TempDir in;
        const std::string pieces = in / "pieces";
        std::filesystem::create_directory(pieces);
        WriteFile(in / "in.txt", "1\n2\n3\n");
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestSplitByLines({in / "in.txt", pieces + ending, 2}, progress, notifier);
        // The input folder must still hold only the input and the pieces folder.
        EXPECT_EQ(in.Entries(), (std::vector<std::string>{"in.txt", "pieces"}));
        const std::vector<std::string> paths = PiecesInOrder(pieces);
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(ReadFile(paths[0]), "1\r\n2\r\n");
        EXPECT_EQ(ReadFile(paths[1]), "3\r\n");
    }
}

TEST(SplitByLinesTest, ChecksEndTheRequestWithTheirNotice) {
    TempDir in;
    TempDir out;
    WriteFile(in / "ten.txt", "0123456789\n");
    std::filesystem::create_directory(in / "folder");
    const std::string ten = in / "ten.txt";
    // The input is checked before the folder, and a failed check gives its notice with the path
    // appended. An empty path leaves only the trailing space. A folder given as input counts as a
    // missing file, and a file given as output counts as a missing directory.
    const struct {
        const char* label;
        std::string input;
        std::string outputDir;
        std::string notice;
    } cases[] = {
        {"missing input", in / "none.txt", out.Path(), "File does not exists " + in / "none.txt"},
        {"input is a folder", in / "folder", out.Path(), "File does not exists " + in / "folder"},
        {"no input", "", out.Path(), "File does not exists "},
        {"input checked first", in / "none.txt", out / "none",
         "File does not exists " + in / "none.txt"},
        {"missing folder", ten, out / "none", "Directory does not exists " + out / "none"},
        {"folder is a file", ten, ten, "Directory does not exists " + ten},
        {"no folder", ten, "", "Directory does not exists "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestSplitByLines({c.input, c.outputDir, 10}, progress, notifier);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{c.notice});
        // A failed check returns before Show, so no bar appears and no position is ever set.
        EXPECT_EQ(progress.showCalls, 0);
        EXPECT_TRUE(progress.positions.empty());
        EXPECT_TRUE(out.Entries().empty());
        EXPECT_EQ(in.Entries(), (std::vector<std::string>{"folder", "ten.txt"}));
    }
}

TEST(SplitByLinesTest, InputThatCannotBeOpenedWritesNothing) {
    // The check takes wildcards; opening takes the name literally.
    Scratch s;
    WriteFile(s.in / "data.txt", "a\nb\n");
    // The "?" matches data.txt in the existence check, but opening uses the literal name, so the
    // open fails.
    const std::string pattern = s.in / "dat?.txt";
    const std::size_t descriptors = OpenDescriptorCount();
    try {
        // Failures after the checks are not turned into notices: the exception leaves
        // RequestSplitByLines.
        RequestSplitByLines({pattern, s.out.Path(), 1}, s.progress, s.notifier);
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + pattern + "\". No such file or directory");
    }
    EXPECT_TRUE(s.out.Entries().empty());
    ExpectStoppedByError(s, descriptors);
}

TEST(SplitByLinesTest, FailedReadWritesNothing) {
    // A regular file whose reading fails (nothing is mapped at address 0), also for root.
    const std::string input = "/proc/self/mem";
    // The test is skipped where /proc is missing.
    if (!std::filesystem::is_regular_file(input)) GTEST_SKIP() << "no " << input;
    Scratch s;
    const std::size_t descriptors = OpenDescriptorCount();
    try {
        RequestSplitByLines({input, s.out.Path(), 1}, s.progress, s.notifier);
        FAIL() << "no error";
    } catch (const StreamReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_TRUE(s.out.Entries().empty());
    ExpectStoppedByError(s, descriptors);
}

TEST(SplitByLinesTest, PieceThatCannotBeCreatedStopsAfterTheEarlierOnes) {
    // "9-" + name + "-0-ABC" is exactly 255 bytes; piece 10's name is one too long.
    const std::string name(247, 'n');
    Scratch s;
    s.input = s.in / name;
    // Eleven lines at one per piece give 11 pieces. Piece 10's name has 256 bytes and fails, after
    // pieces 1 to 9 are written.
    WriteFile(s.input, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    const std::size_t descriptors = OpenDescriptorCount();
    try {
        RequestSplitByLines({s.input, s.out.Path(), 1}, s.progress, s.notifier);
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        const std::string text = e.what();
        // rfind with position 0 is a starts-with test. The three letters vary, so only the prefix
        // and the suffix are compared.
        EXPECT_EQ(text.rfind("Cannot create file \"" + s.out.Path() + "/10-" + name + "-0-", 0), 0u)
            << text;
        const std::string reason = "\". File name too long";
        EXPECT_EQ(text.substr(text.size() - reason.size()), reason) << text;
    }
    const std::vector<std::string> pieces = s.Pieces();
    ASSERT_EQ(pieces.size(), 9u);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k], std::to_string(k) + "\r\n");
    }
    ExpectStoppedByError(s, descriptors);
    EXPECT_EQ(s.progress.positions.back(), 90);  // line 9 of 0 to 10
}

TEST(SplitByLinesTest, FailedWriteKeepsWhatWasWritten) {
    // With CR LF each line is 4001 bytes, so two lines per piece make 8002 bytes, more than the
    // 6000-byte limit.
    const std::string line = TextBytes(3999);
    Scratch s;
    WriteFile(s.input, line + "\n" + line + "\n" + line + "\n");
    const std::size_t descriptors = OpenDescriptorCount();
    std::string error;
    {
        // The limit lasts only for this block, so it no longer applies when Pieces reads the files
        // and the descriptors are counted.
        const FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.ok());
        try {
            RequestSplitByLines({s.input, s.out.Path(), 2}, s.progress, s.notifier);
        } catch (const StreamWriteError& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, "Stream write error");
    const std::vector<std::string> pieces = s.Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    // Only the first 6000 bytes of the first piece reach the disk, and no second piece is begun.
    EXPECT_EQ(pieces[0], (line + "\r\n" + line + "\r\n").substr(0, 6000));
    ExpectStoppedByError(s, descriptors);
}

TEST(SplitByLinesTest, ProgressRunsFromZeroToHundredHalvesToEven) {
    struct Case {
        int lineCount;
        std::vector<int> positions;
    };
    std::vector<int> everyPercent(101);
    for (int p = 0; p <= 100; ++p) everyPercent[p] = p;
    // The position for line index j is j * 100 / (lineCount - 1), rounded half to even, and each
    // value is set once. For example, 3 lines give 0, 50 and 100, and 0 lines set no position at
    // all.
    const Case cases[] = {
        {0, {}},
        {1, {100}},  // nothing to divide by: already done
        {2, {0, 100}},
        {3, {0, 50, 100}},
        {9, {0, 12, 25, 38, 50, 62, 75, 88, 100}},  // 12.5, 37.5, 62.5, 87.5
        {201, everyPercent},  // j / 2: 0.5 stays 0, 1.5 goes to 2; each value once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineCount) + " lines");
        std::string contents;
        for (int i = 0; i < c.lineCount; ++i) contents += "x\n";
        Scratch s;
        s.Run(contents, 10);
        EXPECT_EQ(s.progress.positions, c.positions);
        ExpectFinished(s);
    }
}

// Records each position together with how many pieces existed at that moment.
class PieceCountingProgress : public ProgressSink {
  public:
    explicit PieceCountingProgress(const TempDir& out) : out_(out) {}
    void Show() override {}
    // Each call stores how many pieces existed at that moment. With one line per piece, that count
    // is the index of the line about to be written.
    void SetPosition(int position) override { calls.emplace_back(position, out_.Entries().size()); }
    void ResetAndHide() override {}

    std::vector<std::pair<int, std::size_t>> calls;

  private:
    // Held by reference, so the TempDir must outlive this object.
    const TempDir& out_;
};

TEST(SplitByLinesTest, EachPositionIsSetAtTheFirstLineThatReachesIt) {
    // One line per piece, so the pieces present when a position is set tell the line.
    constexpr int kLines = 1237;
    std::string contents;
    for (int i = 0; i < kLines; ++i) contents += std::to_string(i) + "\n";
    Scratch s;
    WriteFile(s.input, contents);
    PieceCountingProgress progress(s.out);
    RequestSplitByLines({s.input, s.out.Path(), 1}, progress, s.notifier);

    const auto percentAt = [](std::size_t line) {
        // This mirrors the expected formula: the line index over the 1236 gaps between 1237 lines,
        // times 100.
        return RoundHalfEven(static_cast<double>(line) / (kLines - 1) * 100);
    };
    ASSERT_EQ(progress.calls.size(), 101u);
    for (const auto& [position, line] : progress.calls) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(position, percentAt(line));
        if (line > 0) {
            // The line before gives a different percent, so the position was set at the first line
            // that reaches it and not later.
            EXPECT_NE(percentAt(line - 1), position);
        }
    }
    // All 1237 lines got their own piece, so progress tracking left the output unchanged.
    EXPECT_EQ(s.out.Entries().size(), static_cast<std::size_t>(kLines));
}

}  // namespace
}  // namespace tavrin
