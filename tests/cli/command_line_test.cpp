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

// The fixture gives each test a work folder, which is the program's current directory. It also
// gives a separate logs folder, kept apart from the work folder, whose entries several tests
// compare exactly.
class CommandLineTest : public ::testing::Test {
  protected:
    // Runs the program in the work folder.
    ProgramResult Run(const std::vector<std::string>& arguments) {
        // Starts the built program with these arguments in the work folder and returns its exit
        // status and captured output.
        return RunProgram(arguments, work_.Path(), logs_.Path());
    }

    // The paths printed, each of which must be a file, joined in order.
    std::string Joined(const std::vector<std::string>& paths) {
        // The files are concatenated in the order given, so pieces passed in the wrong order give
        // bytes that differ from the original.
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
    // Takes the manifest off the printed lines and checks each piece against its stem. For
    // example, a manifest of "/w/in.bin-0-KDF.sha256" goes with a piece of "/w/1-in.bin-0-KDF".
    std::vector<std::string> lines = LinesOf(out);
    // A missing manifest is recorded as a failure, but the lines are still returned so the
    // caller's own checks go on.
    if (lines.empty() || !lines.back().ends_with(".sha256")) {
        ADD_FAILURE() << "no manifest printed last: " << out;
        return lines;
    }
    const std::string manifest = lines.back();
    lines.pop_back();
    // 7 is the length of ".sha256", so "/w/in.bin-0-KDF.sha256" gives the stem "/w/in.bin-0-KDF".
    const std::string stem = manifest.substr(0, manifest.size() - 7);
    // Printed paths are absolute, so a slash is found. The name after it must occur in each
    // piece's name, and the part before it must be each piece's folder.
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
    // Builds the expected name after "<n>-" with dots escaped. With base "notes.txt" and extension
    // ".txt" it becomes notes\.txt-0-[A-O]{3}\.txt.
    const std::regex shape(std::regex_replace(base, std::regex(R"(\.)"), R"(\.)") + "-0-[A-O]{3}" +
                           std::regex_replace(extension, std::regex(R"(\.)"), R"(\.)"));
    std::vector<std::string> names = others;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // Piece i must start with "<folder>/<i+1>-", so the printed order has to be number order.
        const std::string prefix = folder + "/" + std::to_string(i + 1) + "-";
        // ASSERT leaves this function on a wrong prefix, because the substr calls below rely on
        // it.
        ASSERT_EQ(printed[i].rfind(prefix, 0), 0u) << printed[i];
        EXPECT_TRUE(std::regex_match(printed[i].substr(prefix.size()), shape)) << printed[i];
        // folder.size() + 3 skips the "/1-" of the first piece, so every piece's tail must equal
        // the first one's; the pieces differ only in their number.
        EXPECT_EQ(printed[i].substr(prefix.size()), printed[0].substr(folder.size() + 3));
        names.push_back(printed[i].substr(folder.size() + 1));
    }
    if (!printed.empty()) {
        // The manifest's name is the tail without the extension, plus ".sha256":
        // "notes.txt-0-ABC.txt" gives "notes.txt-0-ABC.sha256".
        const std::string tail = printed[0].substr(folder.size() + 3);
        names.push_back(tail.substr(0, tail.size() - extension.size()) + ".sha256");
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> entries;
    // The folder's listing must match exactly, which shows that the split left no other file in
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    // Both lists are sorted, because directory_iterator gives entries in no set order.
    EXPECT_EQ(entries, names);
}

TEST_F(CommandLineTest, SplitsBySizeBesideABareInputAndJoinsBack) {
    // "100K" is 102400 bytes, so 300000 bytes make pieces of 102400, 102400 and 95200 bytes.
    const std::string original = PatternBytes(300000);
    WriteFile(work_ / "in.bin", original);

    // A bare name: the pieces go into the current folder, never the root.
    const ProgramResult split = Run({"split", "-b", "100K", "in.bin"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, "");
    const std::vector<std::string> pieces = PiecesPrinted(split.out);
    ASSERT_EQ(pieces.size(), 3u) << split.out;
    // The pieces share the input's folder, so in.bin is among the expected entries.
    ExpectPieces(pieces, work_.Path(), "in.bin", "", {"in.bin"});
    EXPECT_EQ(ReadFile(pieces[0]).size(), 102400u);
    EXPECT_EQ(Joined(pieces), original);

    // Given last first; pieces of one split go in number order by themselves.
    const ProgramResult join = Run({"join", "-o", "out.bin", pieces[2], pieces[1], pieces[0]});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.err, "");
    // Join prints its output as an absolute path, with "out.bin" resolved against the work folder.
    EXPECT_EQ(join.out, work_ / "out.bin" + "\n");
    EXPECT_EQ(ReadFile(work_ / "out.bin"), original);
}

TEST_F(CommandLineTest, SizeUnitsArePowersOf1024Or1000) {
    // The input is 3145733 bytes. 1M pieces make 3 full ones plus 5 bytes, which is 4 pieces. 1MB
    // gives 4 because 3.15 rounds up. 1.5M (1572864) makes 2 full plus 5 bytes, which is 3. 3MiB
    // makes 1 full plus 5 bytes, which is 2.
    const std::string original = PatternBytes(3 * 1048576 + 5);
    WriteFile(work_ / "in.bin", original);
    const struct {
        const char* size;
        std::size_t pieces;
    } cases[] = {{"1M", 4},      {"1m", 4},  {"1024k", 4}, {"1048576", 4},
                 {"2097152", 2}, {"1MB", 4}, {"1.5M", 3},  {"3MiB", 2}};
    for (const auto& c : cases) {
        // Each case gets a fresh output folder, passed as the second operand, so the pieces of
        // different cases never mix.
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
    // The input ends its lines in "\n", yet with no --line-endings given every piece ends its
    // lines in "\r\n". "0" gives one line per piece, and "-5" puts all five lines into one piece.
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
        // The extension ".txt" is kept at the end of each piece's name, after the three letters.
        ExpectPieces(pieces, out.Path(), "notes.txt", ".txt", {});
        std::vector<std::string> contents;
        for (const std::string& piece : pieces) contents.push_back(ReadFile(piece));
        EXPECT_EQ(contents, c.pieces) << c.lines;
    }
}

TEST_F(CommandLineTest, SplitsIntoANumberOfPiecesAndJoinsBack) {
    const std::string original = PatternBytes(1000003);
    WriteFile(work_ / "in.bin", original);
    TempDir out;
    const ProgramResult split = Run({"split", "-n", "7", "in.bin", out.Path()});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, "");
    const std::vector<std::string> pieces = PiecesPrinted(split.out);
    ASSERT_EQ(pieces.size(), 7u) << split.out;
    ExpectPieces(pieces, out.Path(), "in.bin", "", {});
    EXPECT_EQ(ReadFile(pieces[0]).size(), 142858u);  // 1,000,003 = 7 x 142,857 + 4
    // The 4 leftover bytes make the first piece one byte larger, while the last piece has the base
    // size of 142857.
    EXPECT_EQ(ReadFile(pieces[6]).size(), 142857u);

    // Pieces given in a scrambled order still join into the original, because the order comes from
    // the numbers in their names.
    const ProgramResult join = Run({"join", "-o", "out.bin", pieces[6], pieces[0], pieces[3],
                                    pieces[1], pieces[5], pieces[2], pieces[4]});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(ReadFile(work_ / "out.bin"), original);
}

// --no-manifest: only the pieces, printed and written, and they join back.
TEST_F(CommandLineTest, WithoutTheManifestOnlyThePiecesAreWrittenAndJoinBack) {
    const std::string original = PatternBytes(250000);
    // The text already ends its lines in "\r\n", so a line split writes its bytes unchanged and
    // the join can equal it.
    const std::string text = "a\r\nb\r\nc\r\nd\r\ne\r\n";
    WriteFile(work_ / "in.bin", original);
    WriteFile(work_ / "in.txt", text);
    const struct {
        std::vector<std::string> how;
        const char* input;
        // A reference to original or text, both of which outlive the loop.
        const std::string& contents;
        std::size_t pieces;
    } cases[] = {
        {{"-b", "100K"}, "in.bin", original, 3},
        {{"-n", "4"}, "in.bin", original, 4},
        {{"-l", "2"}, "in.txt", text, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how.front());
        TempDir out;
        std::vector<std::string> split = {"split", "--no-manifest"};
        split.insert(split.end(), c.how.begin(), c.how.end());
        split.insert(split.end(), {c.input, out.Path()});
        const ProgramResult result = Run(split);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Without a manifest every printed line is a piece, so LinesOf is used here; PiecesPrinted
        // would fail for lack of a manifest line.
        const std::vector<std::string> pieces = LinesOf(result.out);
        ASSERT_EQ(pieces.size(), c.pieces) << result.out;
        // The folder holds as many files as pieces, so no manifest was written.
        EXPECT_EQ(out.Entries().size(), c.pieces);

        std::vector<std::string> join = {"join", "-o", out / "joined"};
        join.insert(join.end(), pieces.begin(), pieces.end());
        const ProgramResult joined = Run(join);
        EXPECT_EQ(joined.status, 0) << joined.err;
        // EXPECT_TRUE over == keeps a mismatch of up to 250000 bytes from being printed in full.
        EXPECT_TRUE(ReadFile(out / "joined") == c.contents);
    }
}

TEST_F(CommandLineTest, SplitsByLinesUnderTheFirstLine) {
    WriteFile(work_ / "table.csv", "id,name\r\n1,a\r\n2,b\r\n3,c\r\n");
    // --header repeats the first line at the top of each piece. -l 2 counts only the lines under
    // it, so the pieces hold "1,a" and "2,b", then "3,c".
    const ProgramResult split = Run({"split", "-l", "2", "--header", "table.csv"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, "");
    const std::vector<std::string> pieces = PiecesPrinted(split.out);
    ExpectPieces(pieces, work_.Path(), "table.csv", ".csv", {"table.csv"});
    std::vector<std::string> contents;
    for (const std::string& piece : pieces) contents.push_back(ReadFile(piece));
    EXPECT_EQ(contents,
              (std::vector<std::string>{"id,name\r\n1,a\r\n2,b\r\n", "id,name\r\n3,c\r\n"}));
}

TEST_F(CommandLineTest, JoinsGlobOrderInNumberOrderUnlessAsGiven) {
    // 12999 bytes in pieces of 1000 make 13 pieces, enough for text order to differ from number
    // order.
    const std::string original = PatternBytes(13 * 1000 - 1);
    WriteFile(work_ / "in.bin", original);
    const ProgramResult split = Run({"split", "-b", "1000", "in.bin"});
    ASSERT_EQ(split.status, 0) << split.err;
    std::vector<std::string> textOrder = PiecesPrinted(split.out);
    ASSERT_EQ(textOrder.size(), 13u);
    std::sort(textOrder.begin(), textOrder.end());  // 1, 10, 11, 12, 13, 2, ...
    // This guards that the sort really changed the order; otherwise the join below would prove
    // nothing.
    ASSERT_NE(textOrder, PiecesPrinted(split.out));

    std::vector<std::string> join = {"join", "-o", "out.bin"};
    join.insert(join.end(), textOrder.begin(), textOrder.end());
    // Pieces given in text order still restore the original, because their names give the number
    // order.
    ASSERT_EQ(Run(join).status, 0);
    EXPECT_EQ(ReadFile(work_ / "out.bin"), original);

    // Both inserts go at position 1, so the command becomes "join -f --as-given -o out.bin ...".
    join.insert(join.begin() + 1, "--as-given");
    join.insert(join.begin() + 1, "-f");  // out.bin is there now
    // Their manifest beside them fixes their order.
    const std::string manifest = LinesOf(split.out).back();
    // While the manifest is present, --as-given is refused with status 2 and out.bin keeps its
    // bytes.
    const ProgramResult refused = Run(join);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "tavrin: The pieces of " + manifest +
                               " are joined in its order; they cannot be joined as given.\n");
    EXPECT_EQ(ReadFile(work_ / "out.bin"), original);
    // With the manifest removed, the same command joins in the text order given and warns that
    // nothing was verified. The result equals the pieces concatenated in that order, not the
    // original.
    std::filesystem::remove(manifest);
    const ProgramResult asGiven = Run(join);
    ASSERT_EQ(asGiven.status, 0);
    EXPECT_EQ(asGiven.err,
              "tavrin: No manifest lies beside the pieces: they were joined without being "
              "verified.\n");
    EXPECT_EQ(ReadFile(work_ / "out.bin"), Joined(textOrder));
}

// The example of the documentation, as a shell runs it: the pattern gives
// 1, 10, 11, 12, 2, ... and every piece is joined, in number order.
TEST_F(CommandLineTest, DocumentedJoinExampleJoinsAllTwelvePieces) {
    std::string original;
    for (int n = 1; n <= 12; ++n) {
        const std::string piece = PatternBytes(100000 + static_cast<std::size_t>(n), n);
        WriteFile(work_ / (std::to_string(n) + "-movie.avi-0-KDF"), piece);
        original += piece;
    }
    // Runs through a shell so that the glob is expanded there, in text order. Each piece is made
    // from its own size and n, so a wrong order or a dropped piece changes the bytes.
    ProgramRun run(ProgramRun::ShellLine{"tavrin join -o movie.avi *-movie.avi-0-KDF"},
                   work_.Path(), logs_.Path());
    const ProgramResult join = run.Wait();
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.out, work_ / "movie.avi" + "\n");
    EXPECT_TRUE(ReadFile(work_ / "movie.avi") == original);
}

TEST_F(CommandLineTest, AnExistingOutputIsReplacedOnlyWithForce) {
    WriteFile(work_ / "in.bin", "new");
    WriteFile(work_ / "out.bin", "old");
    // Without -f the join is refused with status 2, and the existing file keeps its old bytes.
    const ProgramResult refused = Run({"join", "-o", "out.bin", "in.bin"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "tavrin: \"" + work_ / "out.bin" + "\" already exists; use -f to replace it\n");
    EXPECT_EQ(ReadFile(work_ / "out.bin"), "old");
    for (const char* force : {"-f", "--force"}) {
        WriteFile(work_ / "out.bin", "old");
        const ProgramResult replaced = Run({"join", force, "-o", "out.bin", "in.bin"});
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(ReadFile(work_ / "out.bin"), "new");
    }
    // After both forced replacements the folder holds only the two files, with nothing left over
    // from the replacing.
    EXPECT_EQ(work_.Entries(), (std::vector<std::string>{"in.bin", "out.bin"}));
}

TEST_F(CommandLineTest, PiecesWithOneMissingJoinOnlyAsGiven) {
    // Pieces 1, 2 and 4 of the stem "s-0-ABC" each hold their own number as content; piece 3 is
    // absent.
    for (const char* n : {"1", "2", "4"}) WriteFile(work_ / (std::string(n) + "-s-0-ABC"), n);
    const ProgramResult refused = Run({"join", "-o", "out", "4-s-0-ABC", "2-s-0-ABC", "1-s-0-ABC"});
    EXPECT_EQ(refused.status, 2);
    // The missing piece is named by its absolute path, and no output file is made.
    EXPECT_EQ(refused.err, "tavrin: Piece \"" + work_ / "3-s-0-ABC" + "\" is missing.\n");
    EXPECT_FALSE(std::filesystem::exists(work_ / "out"));
    const ProgramResult asGiven =
        Run({"join", "--as-given", "-o", "out", "4-s-0-ABC", "2-s-0-ABC", "1-s-0-ABC"});
    EXPECT_EQ(asGiven.status, 0) << asGiven.err;
    // --as-given joins in the order typed, 4, 2 and 1, which gives "421".
    EXPECT_EQ(ReadFile(work_ / "out"), "421");
}

// Each case is refused before anything is written. Each gives status 2, exactly one line on
// standard error, nothing on standard output, and only the two inputs in the folder afterwards.
// The last case shows that a gap in the numbers is found even without a manifest.
TEST_F(CommandLineTest, EachNoticeExitsWith2AndWritesNothing) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    WriteFile(work_ / "in.txt", "a\nb\n");
    const struct {
        std::vector<std::string> arguments;
        std::string notice;
    } cases[] = {
        {{"join", "-o", "nodir/out.bin", "in.bin"},
         "tavrin: cannot make \"" + work_ / "nodir/out.bin" + "\": the folder \"" +
             work_ / "nodir" + "\" does not exist; create it first, or name an output in another"},
        {{"join", "-o", "", "in.bin"},
         "tavrin: -o: OUTPUT is empty; name the file to join into, or - for standard output"},
        {{"join", "-f", "-o", "in.bin", "in.bin"},
         "tavrin: the output \"" + work_ / "in.bin" +
             "\" is one of the files the join reads; name another output with -o"},
        {{"join", "-o", "out.bin", "1-in.bin-0-ABC", "3-in.bin-0-ABC"},
         "tavrin: Piece \"" + work_ / "2-in.bin-0-ABC" + "\" is missing."},
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.notice;
        EXPECT_EQ(result.err, c.notice + "\n");
        EXPECT_EQ(result.out, "") << c.notice;
        // Checked for each case, so a refusal that left a partial output would show up in the
        // entries.
        EXPECT_EQ(work_.Entries(), (std::vector<std::string>{"in.bin", "in.txt"})) << c.notice;
    }
}

// A file that cannot be opened during a join gives status 1, not the 2 of a refusal, with the
// system's error text after the path.
TEST_F(CommandLineTest, AFileErrorExitsWith1AsTheErrorBoxShowsIt) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    const ProgramResult missing = Run({"join", "-o", "out.bin", "in.bin", "missing.bin"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tavrin: Cannot open file \"" + work_ / "missing.bin" +
                               "\". No such file or directory.\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(work_.Entries(), std::vector<std::string>{"in.bin"});  // no output, not even a part
}

TEST_F(CommandLineTest, JoinsAManifestIntoTheOriginalsNameAndChecksIt) {
    const std::string original = PatternBytes(250000);
    TempDir parts;
    WriteFile(parts / "in.bin", original);
    const std::vector<std::string> split =
        LinesOf(Run({"split", "-b", "100K", parts / "in.bin"}).out);
    ASSERT_EQ(split.size(), 4u);  // three pieces and the manifest
    // The manifest is the last line printed. split[0] to split[2] are the pieces in the separate
    // parts folder, while the joins run in work_.
    const std::string manifest = split.back();

    // The manifest, or any one piece beside it: the original's name in the
    // current folder, never in place of a file there, even forced; -o to
    // choose.
    ProgramResult join = Run({"join", manifest});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.out, work_ / "in.bin" + "\n");
    EXPECT_EQ(ReadFile(work_ / "in.bin"), original);
    // -f does not apply here: a join that names no output never replaces a file, and status 2 asks
    // for -o instead.
    join = Run({"join", "-f", split[1]});
    EXPECT_EQ(join.status, 2);
    EXPECT_EQ(join.err,
              "tavrin: \"" + work_ / "in.bin" + "\" already exists; name the output with -o\n");
    join = Run({"join", "-o", "copy.bin", split[1]});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(ReadFile(work_ / "copy.bin"), original);

    ProgramResult check = Run({"check", manifest});
    EXPECT_EQ(check.status, 0) << check.err;
    // check prints one line per piece in piece order, and exits 0 when every piece matches.
    EXPECT_EQ(check.out, split[0] + ": OK\n" + split[1] + ": OK\n" + split[2] + ": OK\n");

    // A damaged piece and a missing one.
    std::string bytes = ReadFile(split[1]);
    // Flipping one bit of byte 5 keeps the piece's size but changes its checksum.
    bytes[5] = static_cast<char>(bytes[5] ^ 1);
    WriteFile(split[1], bytes);
    std::filesystem::remove(split[2]);
    check = Run({"check", manifest});
    // A damaged or missing piece makes check exit 1, and every piece is still reported.
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, split[0] + ": OK\n" + split[1] + ": damaged\n" + split[2] + ": missing\n");
    join = Run({"join", "-o", "again.bin", manifest});
    EXPECT_EQ(join.status, 2);
    EXPECT_EQ(join.err,
              "tavrin: Piece \"" + split[2].substr(parts.Path().size() + 1) + "\" is missing.\n");
    EXPECT_FALSE(std::filesystem::exists(work_ / "again.bin"));
    // The manifest beside the given pieces still applies, so the absence of piece 3 refuses the
    // join.
    join = Run({"join", "-o", "again.bin", split[0], split[1]});
    EXPECT_EQ(join.status, 2);
    // An empty third piece gets the join past the missing check. The damage to piece 2 is then
    // found and reported with status 1, naming the manifest.
    WriteFile(split[2], "");
    join = Run({"join", "-o", "again.bin", manifest});
    EXPECT_EQ(join.status, 1);
    EXPECT_EQ(join.err, "tavrin: Piece \"" + split[1] +
                            "\" is damaged: its checksum differs from " + manifest + ".\n");
    EXPECT_EQ(join.out, "");

    // Not a manifest; and a join of no manifest needs -o.
    EXPECT_EQ(Run({"check", parts / "in.bin"}).status, 2);
    EXPECT_EQ(Run({"join", parts / "in.bin"}).status, 2);
}

TEST_F(CommandLineTest, WrongUsageGivesAReasonAndTheUsage) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    // The cases are conflicting modes, options the chosen mode does not take, standard input with
    // -n, bad values, an unknown option, an extra operand, and joins lacking -o or inputs.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"-q"},
        {"split", "in.bin"},
        {"split", "-b"},
        {"split", "-b", "1", "-l", "2", "in.bin"},
        {"split", "-n", "2", "-b", "1", "in.bin"},
        {"split", "-n", "2", "--header", "in.bin"},
        {"split", "-b", "1", "in.bin", "dir", "extra"},
        {"split", "-l", "ten", "in.bin"},
        {"split", "-l", "2147483648", "in.bin"},
        {"split", "-x", "1", "in.bin"},
        {"split", "-n", "4", "-"},
        {"split", "--name", "x", "-b", "1", "in.bin"},
        {"split", "-l", "1", "--line-endings", "lf", "in.bin"},
        {"split", "-b", "1", "--line-endings", "keep", "in.bin"},
        {"join", "in.bin"},
        {"join", "-o", "out.bin"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const ProgramResult result = Run(arguments);
        const std::vector<std::string> lines = LinesOf(result.err);
        EXPECT_EQ(result.status, 2) << arguments[0];
        ASSERT_GE(lines.size(), 2u) << result.err;
        EXPECT_EQ(lines[0].rfind("tavrin: ", 0), 0u) << lines[0];
        // Every line after the program's name: the reason, how the command
        // is used, where to read more.
        for (const std::string& line : lines) EXPECT_EQ(line.rfind("tavrin: ", 0), 0u) << line;
        // The second line is always the usage, so the reason takes exactly the first line.
        EXPECT_EQ(lines[1].rfind("tavrin: usage: tavrin", 0), 0u) << result.err;
        EXPECT_EQ(lines.back(), "tavrin: see tavrin --help for more");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(work_.Entries(), std::vector<std::string>{"in.bin"});
    }
}

// Both flags print the help on standard output with status 0. The help is searched for an example
// of each way to split and of join.
TEST_F(CommandLineTest, HelpShowsAnExampleOfEachCommandAndVersionTheTitle) {
    for (const char* flag : {"--help", "-h"}) {
        const ProgramResult help = Run({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        for (const char* example : {"  tavrin split -b ", "  tavrin split -n ",
                                    "  tavrin split -l ", "--header", "  tavrin join -o "}) {
            EXPECT_NE(help.out.find(example), std::string::npos) << example;
        }
    }
    const ProgramResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // --version prints only the title line, on standard output.
    EXPECT_EQ(version.out, "Tavrin File Splitter & Joiner. v1.0\n");
}

// The control for every test here: without arguments the program would open
// the window, and there is no display for it.
TEST_F(CommandLineTest, NoArgumentsWithoutADisplaySaysSoInOneLine) {
    const ProgramResult window = Run({});
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err,
              "tavrin: no display to open the window on; see tavrin --help for the commands\n");
    EXPECT_EQ(window.out, "");
}

// A reader that has gone away (`tavrin split ... | head -1`) makes printing
// a path fail; that is a write error, not the end of the program by SIGPIPE.
TEST_F(CommandLineTest, AClosedPipeIsAWriteError) {
    WriteFile(work_ / "in.bin", PatternBytes(3000));
    // The reading end is closed before the program starts, so its first print of a path to
    // ends[1], its standard output, fails with a broken pipe.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // The test's copy of the writing end is closed once the program has it, leaving the program
    // the only holder of the pipe.
    ProgramRun run({"split", "-b", "1000", "in.bin"}, work_.Path(), logs_.Path(), ends[1]);
    ::close(ends[1]);
    const ProgramResult result = run.Wait();
    // Status 1, as for other write errors. One whole piece was written, because the split stopped
    // at the failed print of its path.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "tavrin: Cannot write to standard output. Broken pipe.\n"
              "tavrin: the split is incomplete: 1 whole piece was written.\n");
    // The first piece was complete before its path was printed; no more came.
    EXPECT_EQ(work_.Entries().size(), 2u);
}

// Ctrl+C, SIGTERM or SIGHUP in the middle of a large split: the split stops
// at its next chunk, removes the piece it was writing and exits 128 + the
// signal, saying how many whole pieces it wrote; every piece left is whole.
// The input is sparse, so that it costs no disk space however large.
TEST_F(CommandLineTest, AStopLeavesOnlyWholePiecesAndSaysSo) {
    // 8 GiB in 1 MiB pieces is 8192 pieces, far more than can be written before the signal
    // arrives.
    constexpr std::int64_t kInputSize = std::int64_t{8} << 30;
    constexpr std::size_t kPiece = 1048576;
    WriteFile(work_ / "sparse.bin", "");
    // resize_file extends the empty file, so the input is read back as zeros.
    std::filesystem::resize_file(work_ / "sparse.bin", kInputSize);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir out;
        ProgramRun run({"split", "-b", "1M", "sparse.bin", out.Path()}, work_.Path(), logs_.Path());
        // Waits for the third piece, so that two are surely complete. A bound
        // on the waiting, not on the program: a split that never gets there
        // fails below.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (out.Entries().size() < 3 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The signal goes straight to the program's pid, with no shell in between.
        ASSERT_EQ(::kill(run.Pid(), signal), 0);
        const ProgramResult result = run.Wait();

        // The program exits with 128 + signal, the status a shell shows for death by that signal.
        // It still prints its message, so the output can be checked.
        EXPECT_EQ(result.status, 128 + signal) << result.err;
        const std::vector<std::string> printed = LinesOf(result.out);
        ASSERT_GE(printed.size(), 2u);
        // Fewer than 8192 paths were printed, so the split stopped before the end.
        EXPECT_LT(printed.size(), static_cast<std::size_t>(kInputSize / kPiece));
        EXPECT_EQ(result.err, "tavrin: the split is incomplete: " + std::to_string(printed.size()) +
                                  " whole pieces were written.\n");
        // Only the printed pieces remain; the piece being written when the signal came is gone.
        EXPECT_EQ(out.Entries().size(), printed.size());
        for (const std::string& piece : printed) {
            struct stat info {};
            ASSERT_EQ(::stat(piece.c_str(), &info), 0) << piece;
            // Each remaining piece is a full 1 MiB; a shorter file would be a partial piece left
            // behind.
            EXPECT_EQ(info.st_size, static_cast<off_t>(kPiece)) << piece;
        }
    }
}

// A write that fails part-way (a full disk; here a file-size limit, which the
// program inherits): the piece it could not finish is gone, the whole ones
// stay, and the last line says so.
TEST_F(CommandLineTest, AFullDiskLeavesOnlyWholePiecesAndSaysSo) {
    TempDir out;
    // With one line per piece, "short\r\n" is 7 bytes, which fits under the limit of 6000, while
    // the line of 7000 'x' does not.
    WriteFile(work_ / "in.txt", "short\n" + std::string(7000, 'x') + "\nlast\n");
    ProgramResult result;
    {
        // The limit is scoped to this one run. The program started inside the scope inherits it.
        const testing::FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.ok());
        result = Run({"split", "-l", "1", "in.txt", out.Path()});
    }
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> printed = LinesOf(result.out);
    ASSERT_EQ(printed.size(), 1u) << result.out;
    EXPECT_EQ(ReadFile(printed[0]), "short\r\n");
    EXPECT_EQ(out.Entries(), std::vector<std::string>{printed[0].substr(out.Path().size() + 1)});
    // The second piece's path is the first's with its number changed: substr(size + 2) skips the
    // folder, the slash and the "1".
    const std::string second = out / ("2" + printed[0].substr(out.Path().size() + 2));
    EXPECT_EQ(result.err, "tavrin: Stream write error. Cannot write to file \"" + second +
                              "\". File too large.\n"
                              "tavrin: the split is incomplete: 1 whole piece was written.\n");
}

}  // namespace
}  // namespace tavrin
