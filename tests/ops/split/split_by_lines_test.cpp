#include "ops/split/split_by_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "tests/ops/split/split_by_lines_scratch.h"
#include "tests/support/open_files.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Failure;
using testing::NativePath;
using testing::OpenFileCheck;
using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::ReadFile;
using testing::ReasonFor;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

TEST(SplitByLinesTest, LinesPerFileDecidesHowTheLinesAreGrouped) {
    struct Case {
        int lineCount;
        std::int32_t linesPerFile;
        std::vector<int> piecesLines;
    };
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
            contents += lines.back() + "\n";
        }
        Scratch s;
        s.Run(contents, c.linesPerFile);

        std::vector<std::string> expected;
        auto next = lines.begin();
        for (int n : c.piecesLines) {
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
        s.Run(c.contents, 1);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(line + "\r\n");
        EXPECT_EQ(s.Pieces(), expected);
        ExpectFinished(s);
    }
}

TEST(SplitByLinesTest, NulBytesAreCopiedLikeAnyOtherByte) {
    Scratch s;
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
    const std::string almostBlock = TextBytes(kBlock - 1);
    const std::string block = TextBytes(kBlock);
    // Longer than a read block and than the blocks pieces are written from.
    const std::string longLine = TextBytes(5 * std::max(kBlock, kPieceWriteSize) + 17, 2);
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
        EXPECT_TRUE(pieces == expected) << pieces.size() << " pieces";
        EXPECT_EQ(s.progress.positions.back(), 100);
        ExpectFinished(s);
    }
}

// Kept endings: each line as the input ended it, a last one without a
// break too, so that the pieces one after another are the input again;
// a CR that ends a read block waits for the next to say whether an LF
// follows.
TEST(SplitByLinesTest, KeptEndingsStayAsTheInputHadThem) {
    struct Case {
        const char* label;
        std::string contents;
        std::vector<std::string> lines;
    };
    const std::string almostBlock = TextBytes(kBlock - 1);
    const std::string block = TextBytes(kBlock);
    const Case cases[] = {
        {"every kind", "a\r\nb\nc\rd", {"a\r\n", "b\n", "c\r", "d"}},
        {"CR at the end", "a\r", {"a\r"}},
        {"CR, CR LF, LF", "\r\r\n\n", {"\r", "\r\n", "\n"}},
        {"LF CR", "\n\r", {"\n", "\r"}},
        {"CR ends a block, LF starts the next",
         almostBlock + "\r\nnext\n",
         {almostBlock + "\r\n", "next\n"}},
        {"CR ends a block, text follows", almostBlock + "\rB", {almostBlock + "\r", "B"}},
        {"CR ends a block, CR LF follows", almostBlock + "\r\r\n", {almostBlock + "\r", "\r\n"}},
        {"CR ends a block and the file", almostBlock + "\r", {almostBlock + "\r"}},
        {"LF starts a block", block + "\nz", {block + "\n", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::int32_t linesPerFile : {1, -1}) {
            Scratch s;
            s.lineEndings = LineEndings::Keep;
            s.Run(c.contents, linesPerFile);
            std::vector<std::string> expected = c.lines;
            if (linesPerFile < 0) expected = {c.contents};
            EXPECT_TRUE(s.Pieces() == expected) << s.Pieces().size() << " pieces";
            ExpectFinished(s);
        }
    }
}

TEST(SplitByLinesTest, ManyLinesOfMixedBreaksArriveInOrder) {
    // About 1.8 MB: many read blocks, and pieces far larger than the write buffer.
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    std::vector<std::string> lines;
    std::string contents;
    for (int i = 0; i < 20000; ++i) {
        lines.push_back(TextBytes(static_cast<std::size_t>(i * 37 % 181), i));
        contents += lines.back();
        if (i + 1 < 20000) contents += breaks[i % 3];
    }
    Scratch s;
    s.Run(contents, 7000);
    const std::vector<std::string> pieces = s.Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(pieces[0] == CrLfLines({lines.begin(), lines.begin() + 7000}));
    EXPECT_TRUE(pieces[1] == CrLfLines({lines.begin() + 7000, lines.begin() + 14000}));
    EXPECT_TRUE(pieces[2] == CrLfLines({lines.begin() + 14000, lines.end()}));
    // Rising from 0 to 100 by the bytes read, each position once.
    const std::vector<int>& positions = s.progress.positions;
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_TRUE(std::adjacent_find(positions.begin(), positions.end(), std::greater_equal<int>()) ==
                positions.end());
    ExpectFinished(s);
}

TEST(SplitByLinesTest, InputOfNothingButBreaks) {
    // Every byte a break: the densest input for counting lines.
    for (const std::string lineBreak : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(lineBreak));
        std::string contents;
        for (int i = 0; i < 100000; ++i) contents += lineBreak;
        Scratch s;
        s.Run(contents, 60000);
        std::string crLfs;
        for (int i = 0; i < 60000; ++i) crLfs += "\r\n";
        const std::vector<std::string> pieces = s.Pieces();
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_TRUE(pieces[0] == crLfs);
        EXPECT_TRUE(pieces[1] == crLfs.substr(0, 80000));
        EXPECT_EQ(s.progress.positions.back(), 100);
        ExpectFinished(s);
    }
}

// The first line repeated, told plainly: cut the text into lines, put the
// first at the top of every piece and group the rest as without it; each
// line ends in CR LF, or as it ended when the endings are kept.
std::vector<std::string> PiecesWithFirstLine(const std::string& text, std::int32_t linesPerFile,
                                             LineEndings endings) {
    const bool keep = endings == LineEndings::Keep;
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        const bool crLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        lines.push_back(line + (!keep ? "\r\n" : crLf ? "\r\n" : std::string(1, text[i])));
        line.clear();
        if (crLf) ++i;
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
        lines.push_back(line + (keep ? "" : "\r\n"));
    }
    if (lines.empty()) return {};
    const std::string first = lines[0];
    if (lines.size() == 1) return {first};
    const std::size_t per = linesPerFile > 0    ? static_cast<std::size_t>(linesPerFile)
                            : linesPerFile == 0 ? 1
                                                : lines.size();
    std::vector<std::string> pieces;
    for (std::size_t i = 1; i < lines.size(); i += per) {
        std::string piece = first;
        for (std::size_t j = i; j < std::min(lines.size(), i + per); ++j) piece += lines[j];
        pieces.push_back(piece);
    }
    return pieces;
}

TEST(SplitByLinesTest, FirstLineRepeatedOpensEveryPiece) {
    const std::string longFirst = TextBytes(kBlock + 100);  // over two read blocks
    const std::pair<const char*, std::string> inputs[] = {
        {"LF", "id,name\n1,a\n2,b\n3,c\n4,d\n5,e\n"},
        {"CR LF", "id,name\r\n1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e"},
        {"CR", "id,name\r1,a\r2,b\r3,c\r4,d\r5,e\r"},
        {"mixed", "id\r\n1\n2\r3\r\n"},
        {"first line only", "id,name\n"},
        {"first line only, no break", "id,name"},
        {"empty first line", "\n1\n2\n3\n"},
        {"empty", ""},
        {"long first line", longFirst + "\r\n1\n2\n3"},
    };
    for (const auto& [label, contents] : inputs) {
        for (const LineEndings endings : {LineEndings::CrLf, LineEndings::Keep}) {
            for (const std::int32_t linesPerFile : {-3, 0, 1, 2, 5}) {
                SCOPED_TRACE(std::string(label) + " at " + std::to_string(linesPerFile) +
                             (endings == LineEndings::Keep ? ", endings kept" : ""));
                Scratch s;
                s.lineEndings = endings;
                s.Run(contents, linesPerFile, "table.csv", true);
                const std::vector<std::string> pieces = s.Pieces();
                EXPECT_TRUE(pieces == PiecesWithFirstLine(contents, linesPerFile, endings))
                    << pieces.size() << " pieces";
                ExpectFinished(s);
            }
        }
    }
}

TEST(SplitByLinesTest, PiecesKeepTheLastExtensionOfTheInput) {
    const std::pair<std::string, std::string> cases[] = {
        {"notes.txt", R"(1-notes\.txt-0-[A-O]{3}\.txt)"},
        {"notes", R"(1-notes-0-[A-O]{3})"},
        {"a.b.c", R"(1-a\.b\.c-0-[A-O]{3}\.c)"},
        {".profile", R"(1-\.profile-0-[A-O]{3}\.profile)"},
    };
    for (const auto& [inputName, shape] : cases) {
        SCOPED_TRACE(inputName);
        Scratch s;
        s.Run("one line\n", 10, inputName);
        std::vector<std::string> names = s.out.Entries();
        // The piece and its manifest.
        ASSERT_EQ(names.size(), 2u);
        if (names[0].ends_with(".sha256")) std::swap(names[0], names[1]);
        EXPECT_TRUE(std::regex_match(names[0], std::regex(shape))) << names[0];
        EXPECT_EQ(ReadFile(s.out / names[0]), "one line\r\n");
    }
}

TEST(SplitByLinesTest, PiecesGoInsideTheOutputDirectoryWithOrWithoutTrailingSlash) {
    for (const char* ending : {"", "/"}) {
        SCOPED_TRACE(std::string("ending \"") + ending + "\"");
        TempDir in;
        const std::string pieces = in / "pieces";
        std::filesystem::create_directory(pieces);
        WriteFile(in / "in.txt", "1\n2\n3\n");
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestSplitByLines({in / "in.txt", pieces + NativePath(ending), 2}, progress, notifier);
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
    const std::string pattern = s.in / "dat?.txt";
    const OpenFileCheck files;
    try {
        RequestSplitByLines({pattern, s.out.Path(), 1}, s.progress, s.notifier);
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + pattern + "\". " + ReasonFor(Failure::WildcardName));
    }
    EXPECT_TRUE(s.out.Entries().empty());
    ExpectStoppedByError(s, files);
}

// Short lines of exactly the given size in bytes (an even number).
std::string ShortLines(std::size_t size) {
    const std::string line = std::string(63, 'x') + "\n";
    std::string text;
    text.reserve(size);
    while (text.size() + line.size() <= size) text += line;
    while (text.size() < size) text += "x\n";
    return text;
}

TEST(SplitByLinesTest, ProgressIsTheShareOfBytesReadHalvesToEven) {
    // Set after every block read, once the last piece is written to 100.
    struct Case {
        const char* label;
        std::string contents;
        std::vector<int> positions;
    };
    std::vector<int> everyPercent(101);
    for (int p = 0; p <= 100; ++p) everyPercent[p] = p;
    const Case cases[] = {
        {"empty", "", {0, 100}},
        {"one line", "x\n", {0, 100}},
        {"less than a block", ShortLines(kBlock - 2), {0, 100}},
        {"two blocks", ShortLines(2 * kBlock), {0, 50, 100}},
        {"three blocks", ShortLines(3 * kBlock), {0, 33, 67, 100}},
        // 12.5, 37.5, 62.5 and 87.5 go to the even neighbour.
        {"eight blocks", ShortLines(8 * kBlock), {0, 12, 25, 38, 50, 62, 75, 88, 100}},
        // k / 2: 0.5 stays 0, 1.5 goes to 2; each value once; 99.5 is not
        // yet 100, as a piece is still to be written.
        {"200 blocks", ShortLines(200 * kBlock), everyPercent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        s.Run(c.contents, 1000000);
        EXPECT_EQ(s.progress.positions, c.positions);
        ExpectFinished(s);
    }
}

// Records each position together with how many pieces had their names at
// that moment (a piece being written has none yet, or a temporary one).
class PieceCountingProgress : public ProgressSink {
  public:
    explicit PieceCountingProgress(const TempDir& out) : out_(out) {}
    void Show() override {}
    void SetPosition(int position) override {
        std::size_t named = 0;
        for (const std::string& name : out_.Entries())
            named += name.starts_with(".tavrin-") ? 0 : 1;
        calls.emplace_back(position, named);
    }
    void ResetAndHide() override {}

    std::vector<std::pair<int, std::size_t>> calls;

  private:
    const TempDir& out_;
};

TEST(SplitByLinesTest, ProgressFollowsTheBytesNotTheLines) {
    // Half the bytes are one long line, the other half lines of 64 bytes,
    // one line a piece: the bar is at 50 with one piece written, not with
    // half of them.
    const std::string longLine = TextBytes(2 * kBlock - 1) + "\n";
    const std::string shortLine = TextBytes(63) + "\n";
    std::string contents = longLine;
    while (contents.size() < 4 * kBlock) contents += shortLine;
    Scratch s;
    WriteFile(s.input, contents);
    PieceCountingProgress progress(s.out);
    RequestSplitByLines({s.input, s.out.Path(), 1}, progress, s.notifier);
    const std::size_t shortLines = 2 * kBlock / 64;
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, std::size_t>>{
                                  {0, 0},
                                  {25, 0},  // the long line's piece, still being written
                                  {50, 1},
                                  {75, 1 + shortLines / 2},
                                  {100, 1 + shortLines},
                              }));
    EXPECT_EQ(s.notifier.messages, std::vector<std::string>{"Done."});
}

// The rule in its plainest form: CR LF, LF and CR each end a line, a break
// at the very end starts no further line; the lines go linesPerFile to a
// piece (0: one; below 0: all), each followed by CR LF, or by its own break
// (none for a last line without one) when the endings are kept.
std::vector<std::string> ModelPieces(const std::string& text, std::int32_t linesPerFile,
                                     LineEndings endings = LineEndings::CrLf) {
    std::vector<std::string> lines;
    std::string line;
    bool lineOpen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            const bool crLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            const std::string own = crLf ? "\r\n" : std::string(1, text[i]);
            lines.push_back(line + (endings == LineEndings::Keep ? own : "\r\n"));
            line.clear();
            lineOpen = false;
            if (crLf) ++i;
        } else {
            line += text[i];
            lineOpen = true;
        }
    }
    if (lineOpen) lines.push_back(line + (endings == LineEndings::Keep ? "" : "\r\n"));
    const std::size_t perPiece = linesPerFile > 0    ? static_cast<std::size_t>(linesPerFile)
                                 : linesPerFile == 0 ? 1
                                                     : lines.size();
    std::vector<std::string> pieces;
    for (std::size_t first = 0; first < lines.size(); first += perPiece) {
        std::string piece;
        for (std::size_t k = first; k < std::min(first + perPiece, lines.size()); ++k) {
            piece += lines[k];
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// Random text: every kind of break, NULs and bytes above 127, and lines
// from empty to longer than a block, or only short ones.
std::string RandomText(std::size_t size, unsigned seed, bool shortLinesOnly) {
    std::mt19937 random(seed);
    const char* const breaks[] = {"\n", "\r\n", "\r"};
    std::string text;
    while (text.size() < size) {
        const unsigned kind = shortLinesOnly ? 0 : random() % 100;
        const std::size_t length = kind < 60   ? random() % 80
                                   : kind < 95 ? random() % 1000
                                   : kind < 99 ? random() % (2 * kBlock)
                                               : 0;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned pick = random() % 40;
            text += pick == 0   ? '\0'
                    : pick == 1 ? char(0x80 + random() % 128)
                                : char('a' + pick % 26);
        }
        text += breaks[random() % 3];
    }
    text.resize(size);
    return text;
}

TEST(SplitByLinesTest, PiecesMatchAPlainModelOnRandomText) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // The last two fill several of the blocks pieces are written from:
        // many small pieces in one, one piece over several.
        const std::size_t blocks = seed > 6 ? 10 : 3;
        std::string text =
            RandomText(blocks * kBlock + seed * 1001, seed, /*shortLinesOnly=*/seed > 4);
        if (seed % 4 < 2) {
            // Breaks across the block ends: CR | LF, CR | text, LF | LF, CR LF | CR.
            text.replace(kBlock - 1, 2, seed % 2 ? "\r\n" : "\rq");
            text.replace(2 * kBlock - 1, 2, seed % 3 ? "\n\n" : "\r\n");
            text.replace(3 * kBlock - 2, 3, "\r\n\r");
        }  // else the block ends fall where they fall, mostly inside lines
        if (seed % 2 == 0) text.back() = '\n';  // the last line ends in a break, or not
        for (const std::int32_t linesPerFile : {1, 2, 7, 100, 100000, 0, -1}) {
            // Thousands of pieces of short lines would add nothing but time.
            const bool shortLinesOnly = seed > 4;
            if (shortLinesOnly && linesPerFile >= 0 && linesPerFile < 100) continue;
            // A third of the seeds keep the lines' own endings.
            const LineEndings endings = seed % 3 == 1 ? LineEndings::Keep : LineEndings::CrLf;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(linesPerFile) +
                         " lines per file");
            Scratch s;
            // With a manifest the pieces are written from the hasher's blocks,
            // without it from one block of the writer's own.
            s.writeManifest = seed % 2 == 0;
            s.lineEndings = endings;
            s.Run(text, linesPerFile);
            const std::vector<std::string> pieces = s.Pieces();
            const std::vector<std::string> expected = ModelPieces(text, linesPerFile, endings);
            const std::vector<std::string> entries = s.out.Entries();
            EXPECT_EQ(
                std::count_if(entries.begin(), entries.end(),
                              [](const std::string& name) { return name.ends_with(".sha256"); }),
                s.writeManifest && !expected.empty() ? 1 : 0);
            ASSERT_EQ(pieces.size(), expected.size());
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                ASSERT_TRUE(pieces[k] == expected[k]) << "piece " << k + 1;
            }
            ExpectFinished(s);
        }
    }
}

}  // namespace
}  // namespace tavrin
